/*
 * Builds the home screen's objects and ties them to two components: the controller, which gets the
 * buttons' actions and pointers to the objects it shows, hides or fills, and the advertisement
 * manager, which exists when the services carry an SDK. The parts that are shown from the start
 * are laid out first, the message boxes after them, inactive. Buttons and back keys call methods
 * on those components, so what a press does is decided there and not here. The earning panel and
 * the balance label are shared: both components end up with pointers to the same two objects.
 */
#include "menus/scene_home.h"

#include "ads/ad_manager.h"
#include "lang/language.h"
#include "menus/home_controller.h"
#include "screen/screen_kit.h"

using engine::Object;
using lang::tr;
using kit::at;
using kit::off;
using kit::size;

namespace {

const engine::Color icon_fill = engine::rgb(0x3949AB);

// A wide button with a glyph at its left.
Object& menu_button(engine::Scene& s, const std::string& name, const std::string& text, const std::string& icon, float y,
                    std::function<void()> action, kit::Style style, float height) {
    // The x is fixed at 540, the middle of the layout, so callers choose just the row and the
    // height.
    Object& b = kit::button(s, name, nullptr, text, at(540, y), size(780, height), std::move(action), style);
    // The glyph hangs under the button and is placed from its middle. At 84 wide and 300 to the
    // left it spans -342 to -258, inside the button's left edge at -390. Smaller depths lie in
    // front, so -0.01 lifts it just off the button's face.
    kit::sprite(s, name + "_glyph", &b, icon, off(-300, -4), size(84, 84)).depth = -0.01f;
    // The text stays clear of the glyph on either side.
    if (Object* label = b.find_child(name + "_text")) label->text()->fit = size(500, 0).x;
    return b;
}

// A modal that starts closed; opening it is a matter of setting active. The depths given by the
// callers decide which box covers which when two are open: -50 for names and earning, -55 resume,
// -60 the advertisement's messages, -70 loading, -90 quitting.
Object& message_box(engine::Scene& s, const std::string& name, engine::Vec2 card_size, float depth) {
    Object& m = kit::modal(s, name, card_size, depth);
    m.active = false;
    return m;
}

}  // namespace

void build_home_scene(engine::Scene& s, const MenuServices& services) {
    kit::background(s);
    // The advertisement manager comes first, so that its start (the SDK) runs
    // before the home screen's start asks it for the banner.
    AdManager* ads = services.ads ? &s.create("AdManager").add_component<AdManager>(*services.ads) : nullptr;
    // The callbacks below capture this reference. It refers to the component itself and not to a
    // local of this function, so it still holds when a button is pressed later, as long as the
    // component lives as long as its buttons.
    HomeController& home = s.create("HomeController").add_component<HomeController>();

    // The name in the four seat colours.
    const char* letters[] = {"L", "U", "D", "O"};
    // The letters stand at x 315, 465, 615 and 765, which is even about 540. Seat ids start at 1,
    // hence i + 1 for the colour, and the tilt alternates between 4 and -4.
    for (int i = 0; i < 4; ++i) {
        Object& l = kit::label(s, std::string("title_") + letters[i], nullptr, letters[i], at(315 + 150.0f * i, 300), 200,
                               kit::color::seat(i + 1), true);
        l.text()->outline = true;
        l.rotation = (i % 2 == 0 ? 4.0f : -4.0f);
    }
    kit::label(s, "tagline", nullptr, tr("Roll  \u2022  Race  \u2022  Capture"), at(540, 440), 40, engine::rgb(0xC5CAE9));

    // The balance, top right.
    Object& balance = kit::chip(s, "balance_chip", nullptr, at(838, 96), size(356, 104), engine::rgb(0x0B1236, 200));
    kit::sprite(s, "balance_coin", &balance, "coin", off(-124, 0), size(80, 80)).depth = -0.01f;
    // Created empty, since the stored balance is not read here. The pointer goes to the controller
    // now and to the advertisement manager at the end, so both work on one label.
    Object& total = kit::label(s, "total_point_text", &balance, "", off(36, -2), 46, kit::color::white, true);
    home.total_point_text = &total;
    // Installing, top left, where the browser offers it.
    Object& install = kit::button(s, "install", nullptr, tr("Install"), at(190, 96), size(300, 104), [&home] { home.install(); },
                                  kit::Style::Secondary);
    // Inactive from the start, so the corner stays empty where no install offer comes.
    install.active = false;
    home.install_button = &install;

    // A glimpse of the board, 330 a side, turned by 8 degrees: its picture is
    // painted so, in a square of 374 (the turned board's bounds), and drawn
    // at its own size.
    kit::sprite(s, "board_glimpse", nullptr, "board_glimpse", at(540, 670), size(374, 374)).depth = 10;

    // The ways to play, then the names and the statistics.
    menu_button(s, "single_player", tr("Play vs Computer"), "icon_robot", 935, [&home] { home.single_player(); },
                kit::Style::Primary, 130);
    // The rows step by 148 from 935 to 1527. With buttons 130 high that leaves a gap of 18, so a
    // change of height or of one row has to be carried through the others.
    menu_button(s, "twoplayer", tr("Pass & Play"), "icon_users", 1083, [&home] { home.twoplayer(); }, kit::Style::Seat4, 130);
    menu_button(s, "play_online", tr("Play Online"), "icon_globe", 1231, [&home] { home.play_online(); }, kit::Style::Seat2,
                130);
    menu_button(s, "open_player_name_panel", tr("Enter Names"), "icon_edit", 1379, [&home] { home.open_player_name_panel(); },
                kit::Style::Seat3, 130);
    menu_button(s, "statistics", tr("Statistics"), "icon_stats", 1527, [&home] { home.statistics(); }, kit::Style::Seat1, 130);

    // Settings, help and share; below them the banner's strip stays free.
    kit::icon_button(s, "Settings", nullptr, "icon_settings", at(320, 1680), 120, [&home] { home.Settings(); }, icon_fill);
    kit::icon_button(s, "help", nullptr, "icon_help", at(540, 1680), 120, [&home] { home.help(); }, icon_fill);
    kit::icon_button(s, "share", nullptr, "icon_share", at(760, 1680), 120, [&home] { home.share(); }, icon_fill);

    // The names of the local match.
    const engine::Vec2 names_size = size(900, 880);
    Object& names = message_box(s, "player_name_panel", names_size, -50);
    // The parts of the box hang under the modal's card, found by its name, and off() places them
    // from the card's middle with y growing downwards: the title at -340, the buttons at 310,
    // within the card's half height of 440.
    Object* names_card = names.find_child("card");
    kit::label(s, "names_title", names_card, tr("Player Names"), off(0, -340), 64, kit::color::ink, true);
    kit::label(s, "player1_caption", names_card, tr("Player 1"), off(-380, -210), 34, kit::color::muted, false, 0,
               engine::Align::Left);
    Object& p1 = kit::text_field(s, "player1", names_card, off(0, -130), size(760, 120), tr("Enter a name"), 16);
    kit::label(s, "player2_caption", names_card, tr("Player 2"), off(-380, 0), 34, kit::color::muted, false, 0,
               engine::Align::Left);
    Object& p2 = kit::text_field(s, "player2", names_card, off(0, 80), size(760, 120), tr("Enter a name"), 16);
    kit::button(s, "cancel", names_card, tr("Cancel"), off(-200, 310), size(340, 130), [&home] { home.cancel(); },
                kit::Style::Secondary);
    kit::button(s, "Ok", names_card, tr("OK"), off(200, 310), size(340, 130), [&home] { home.Ok(); });
    // The back key takes the same way out as the Cancel button, so leaving the box by either
    // cannot differ.
    kit::on_back(names, [&home] { home.cancel(); });
    home.player_name_panel = &names;
    // The controller works with the text inputs themselves, so the component is looked up on the
    // field's object once, here.
    home.player1 = p1.get_component<engine::TextInput>();
    home.player2 = p2.get_component<engine::TextInput>();

    // The offer of a rewarded advertisement when the balance is too low.
    const engine::Vec2 earn_size = size(900, 940);
    Object& earning = message_box(s, "earning_panel", earn_size, -50);
    Object* earn_card = earning.find_child("card");
    kit::sprite(s, "earning_coin", earn_card, "coin", off(0, -280), size(200, 200)).depth = -0.01f;
    kit::label(s, "earning_title", earn_card, tr("Low Balance"), off(0, -110), 64, kit::color::ink, true);
    // Both amounts come from the constants the game itself uses, so the sentence follows when one
    // is changed; with kMatchStake at 100 it asks for at least 100 $. The placeholders must
    // survive translation for the numbers to appear.
    kit::label(s, "earning_text", earn_card,
               lang::fill(tr("A match against the computer needs at least {stake} $. Watch a short video and earn {reward} $."),
                          {{"stake", lang::number(HomeController::kMatchStake)}, {"reward", lang::number(AdManager::kRewardDollars)}}), off(0, 40), 38,
               kit::color::muted, false, 760);
    Object& earn = kit::button(s, "earn_dollar", earn_card, tr("Watch & Earn"), off(0, 300), size(660, 150),
                               [&home] { home.earn_dollar(); });
    kit::sprite(s, "earn_dollar_glyph", &earn, "icon_video", off(-250, -4), size(80, 80)).depth = -0.01f;
    // The card's size is passed on so that the cross can sit in its corner, which is why it is
    // kept in a variable shared with the box.
    kit::corner_close(s, "close_earning_panel", earn_card, earn_size, [&home] { home.close_earning_panel(); });
    kit::on_back(earning, [&home] { home.close_earning_panel(); });
    home.earning_panel = &earning;

    // The offer to resume an unfinished match: where it stood, who played and
    // whose turn it was (filled by the home screen when a save is there).
    const engine::Vec2 resume_size = size(920, 1340);
    Object& resume = message_box(s, "resume_panel", resume_size, -55);
    Object* resume_card = resume.find_child("card");
    kit::label(s, "resume_title", resume_card, tr("Unfinished Match"), off(0, -560), 64, kit::color::ink, true);
    // This has to equal the width of the board picture created next, since the controller gets the
    // number and not the sprite's size. Change the two together.
    home.resume_board_px = 560;
    Object& mini = kit::sprite(s, "resume_board", resume_card, "board", off(0, -180), size(560, 560));
    mini.depth = -0.01f;
    home.resume_board = &mini;
    static constexpr const char* pawn_pictures[] = {"pawn_red", "pawn_green", "pawn_yellow", "pawn_blue"};
    // Player ids run from 1 and the array rows from 0: pawn 0 of player 3 is named
    // resume_pawn_3_0, shows pawn_yellow and is kept in resume_pawns[2][0].
    for (int p = 1; p <= 4; ++p)
        for (int k = 0; k < 4; ++k) {
            // All sixteen pawns start on the middle of the small board, the same offset as the
            // picture; their real places depend on the save.
            Object& pawn = kit::sprite(s, "resume_pawn_" + std::to_string(p) + "_" + std::to_string(k), resume_card,
                                       pawn_pictures[p - 1], off(0, -180), size(34, 34));
            // In front of the board picture, which lies at -0.01; with equal depths the pawns
            // could be hidden by it.
            pawn.depth = -0.02f;
            home.resume_pawns[p - 1][k] = &pawn;
        }
    home.resume_players = &kit::label(s, "resume_players", resume_card, "", off(0, 210), 36, kit::color::muted, false, 820);
    home.resume_turn = &kit::label(s, "resume_turn", resume_card, "", off(0, 320), 40, kit::color::ink, true, 820);
    kit::button(s, "resume", resume_card, tr("Resume"), off(0, 450), size(700, 150), [&home] { home.resume(); });
    kit::button(s, "new_match", resume_card, tr("New match"), off(0, 590), size(700, 110),
                [&home] { home.new_match(); }, kit::Style::Secondary);
    // Back is tied to putting the offer off and not to new_match(), which drops the saved match: a
    // stray press must not cost the player the game.
    kit::on_back(resume, [&home] { home.put_off_resume(); });
    home.resume_panel = &resume;

    // The quit confirmation stands in front of everything, overlays included.
    Object& exit_panel = message_box(s, "exit_panel", size(860, 560), -90);
    Object* exit_card = exit_panel.find_child("card");
    kit::label(s, "exit_message", exit_card, tr("Do you want to quit the game?"), off(0, -90), 48, kit::color::ink, true, 740);
    kit::button(s, "yes_exit", exit_card, tr("Yes"), off(-200, 150), size(340, 130), [&home] { home.yes_exit(); },
                kit::Style::Danger);
    kit::button(s, "no", exit_card, tr("No"), off(200, 150), size(340, 130), [&home] { home.no(); }, kit::Style::Secondary);
    // Back counts as No, so pressing it repeatedly does not quit the game.
    kit::on_back(exit_panel, [&home] { home.no(); });
    home.exit_panel = &exit_panel;

    // Without an advertisement manager the three boxes below have no one to open them, and their
    // callbacks would have no object to call. The earning panel is built before this point because
    // the controller holds it in either case.
    if (!ads) return;

    // What the advertisement manager shows around the rewarded advertisement.
    Object& message_panel = message_box(s, "message_panel", size(900, 700), -60);
    Object* message_card = message_panel.find_child("card");
    Object& message = kit::label(s, "message", message_card, "", off(0, -80), 40, kit::color::ink, true, 780);
    // The pointer is captured by value: ads is a local variable here, and a reference to it would
    // dangle once the scene is built.
    kit::button(s, "ok_message_panel", message_card, tr("OK"), off(0, 220), size(400, 130), [ads] { ads->ok_message_panel(); });
    kit::on_back(message_panel, [ads] { ads->ok_message_panel(); });

    const engine::Vec2 fail_size = size(900, 700);
    Object& connection_fail = message_box(s, "connection_fail", fail_size, -60);
    Object* fail_card = connection_fail.find_child("card");
    kit::label(s, "connection_fail_title", fail_card, tr("No Connection"), off(0, -200), 60, kit::color::ink, true);
    kit::label(s, "connection_fail_text", fail_card, tr("Check your internet connection and try again."), off(0, -50), 38,
               kit::color::muted, false, 760);
    kit::button(s, "ok", fail_card, tr("Retry"), off(0, 200), size(400, 130), [ads] { ads->ok(); });
    // The cross and the back key both give up through connection_ok(), while Retry goes through
    // ok(); the two names are easy to mix up.
    kit::corner_close(s, "connection_ok", fail_card, fail_size, [ads] { ads->connection_ok(); });
    kit::on_back(connection_fail, [ads] { ads->connection_ok(); });

    Object& loading = message_box(s, "loading_bar", size(560, 260), -70);
    kit::label(s, "loading_text", loading.find_child("card"), tr("Loading..."), off(0, 0), 52, kit::color::ink, true);
    kit::on_back(loading, {});   // the advertisement is on its way; it closes by itself

    // Handed over last, when all the boxes exist. The last two are the very objects the home
    // controller was given above.
    ads->loading_bar = &loading;
    ads->message_panel = &message_panel;
    ads->message = &message;
    ads->connection_fail = &connection_fail;
    ads->earning_panel = &earning;
    ads->total_point_text = &total;
}
