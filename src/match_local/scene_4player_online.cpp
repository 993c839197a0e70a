/*
 * Builds one local match in a scene: the board with its cells and pawns, then the sound object and
 * the controller, then the menu and the panels, and last the controller's pointers to them. The
 * order matters, because the button handlers capture the controller by reference and so need it to
 * exist, while the controller gets its pointers only once the objects are built. Control runs both
 * ways from then on: buttons call the controller, and the controller reaches the objects through
 * its fields. A new panel therefore needs both its handlers and its field at the end.
 */
#include "match_local/scene_4player_online.h"

#include "board/array_layout.h"
#include "board/match_board.h"
#include "lang/language.h"
#include "screen/screen_kit.h"

using engine::Object;
using lang::tr;

namespace {

// Adds the colour class and numbers the pawn. my_id is the pawn's column within its row, 0 to 3,
// and not a player id, which runs from 1 to 4.
template <typename Colour>
Colour& add_pawn(Object& o, int my_id) {
    Colour& p = o.add_component<Colour>();
    p.my_id = my_id;
    return p;
}

// The whole phrase is translated with {seat} as a placeholder, so a language can put the letter
// where its grammar wants it.
std::string seat_name(int player_id) {
    return lang::fill(lang::tr("Player {seat}"), {{"seat", GameManager_For_4Player::seat_letter(player_id)}});
}

}  // namespace

// The references taken here point to objects that belong to the scene, so the handlers and the
// stored pointers stay usable after this function returns, for as long as the scene keeps those
// objects.
void build_4player_online_scene(engine::Scene& s, const LocalMatchServices& services,
                                const std::vector<int>& sound_sources) {
    board::MatchBoard m = board::build_match_board(s);
    m.stake_text->name = "bet_show_text";

    // Cells and the path holder.
    auto& holder = m.path_holder->add_component<Parent_Path_Object>();
    // The points are pushed in the order of common_cells, so index i of the path is cell i of the
    // board; reordering either one changes the path.
    for (Object* c : m.common_cells) holder.common_path_points.push_back(&c->add_component<PathPoint>());
    // The order of this table is the link between the rows of home_cells and the colours: 0 red, 1
    // green, 2 yellow, 3 blue. It has to match the switch over the pawn rows below, or pawns and
    // home columns would belong to different colours.
    std::vector<PathPoint*>* columns[4] = {&holder.red_path_points, &holder.green_path_points,
                                           &holder.yellow_path_points, &holder.blue_path_points};
    for (int p = 0; p < 4; ++p)
        for (Object* c : m.home_cells[p]) columns[p]->push_back(&c->add_component<PathPoint>());

    // Pawns: the colour class of a pawn object is the scene's (by row); its seat is the set-up's.
    auto& layout = m.pieces->add_component<board::ArrayLayout<ParentPlayerPieces_For_4Player>>();
    // Row and column are the same in m.pawns and in the layout, so a pawn found at [r][c] in one
    // is the pawn at [r][c] in the other.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            Object& o = *m.pawns[r][c];
            ParentPlayerPieces_For_4Player* p = nullptr;
            switch (r) {
                case 0: p = &add_pawn<RedPlayerPieces_For_4Player>(o, c); break;
                case 1: p = &add_pawn<GreenPlayerPieces_For_4Player>(o, c); break;
                case 2: p = &add_pawn<YellowPlayerPieces_For_4Player>(o, c); break;
                // Only row 3 gets here, since r stops at 3; p is therefore set in each case before
                // it goes into the layout.
                default: p = &add_pawn<BluePlayerPieces_For_4Player>(o, c); break;
            }
            layout.parentPlayerPieces[r].parentPlayerPiece[c] = p;
        }
    }

    // The seat panels show who sits where: the letters of the end-of-match
    // texts, by player id, from the configured colour on.
    for (int j = 0; j < 4; ++j) {
        // Counts round the four seats from the configured one. With my_player_id 3, j = 0, 1, 2, 3
        // gives ids 3, 4, 1, 2, so panel 0 shows the configured colour. It relies on my_player_id
        // being at least 1: with 0, the first id would be 0.
        const int id = (GameManager_For_4Player::my_player_id - 1 + j) % 4 + 1;
        m.user_names[j]->set_text(seat_name(id));
        // Ids 1 to 4 take the even pictures: avatar_0, avatar_2, avatar_4 and avatar_6.
        m.profile_pic[j]->set_sprite("avatar_" + std::to_string(2 * (id - 1)));
    }

    s.create("sfx").add_component<SFXManager>(sound_sources);

    Object& controller = s.create("GameManager");
    // The handlers below hold this reference, so the controller has to be added before any of them
    // is made.
    auto& gm = controller.add_component<GameManager_For_4Player>(services);

    // The in-match menu: a button at the left of the top strip and its list.
    Object& menu_button = kit::icon_button(s, "show_menu", nullptr, "icon_menu", kit::at(100, 100), 110,
                                           [&gm] { gm.show_menu(); }, engine::rgb(0x2B3A86));
    menu_button.depth = -6;
    Object& menu = kit::card(s, "menu", nullptr, kit::at(250, 330), kit::size(420, 300));
    menu.depth = -7;
    kit::button(s, "show_settings_panel", &menu, tr("Settings"), kit::off(0, -70), kit::size(340, 110),
                [&gm] { gm.show_settings_panel(); }, kit::Style::Secondary);
    kit::button(s, "show_exit_panel", &menu, tr("Exit"), kit::off(0, 70), kit::size(340, 110),
                [&gm] { gm.show_exit_panel(); }, kit::Style::Danger);
    kit::on_back(menu, [&gm] { gm.show_menu(); });   // open, so this closes it
    menu.active = false;

    // Sound settings.
    Object& settings_panel = kit::modal(s, "settings_panel", kit::size(860, 620), -55);
    // The contents hang on the modal's "card" child, not on the modal itself; the other panels
    // below do the same.
    Object* settings_card = settings_panel.find_child("card");
    kit::label(s, "settings_title", settings_card, tr("Sound"), kit::off(0, -220), 64, kit::color::ink, true);
    Object& volume_button = kit::icon_button(s, "sound_on_off", settings_card, "icon_sound_on", kit::off(0, -60), 150,
                                             [&gm] { gm.sound_on_off(); });
    Object& slider = s.create("volume_controller", settings_card);
    slider.position = kit::off(0, 110);
    slider.depth = -0.02f;
    slider.renderer = engine::FillBar{0, kit::size(640, 36), kit::color::orange, engine::rgb(0xD9DCEA)};
    // The touch area is larger than the drawn bar, 700 by 110 against 640 by 36, so a finger 30
    // units beside it or 37 above or below it still catches the slider.
    slider.collider = kit::size(700, 110);
    // The slider runs from the sound-off level up to 0. The callback drops the new value because
    // new_vloume takes none; the controller has the slider itself through volume_controller, set
    // at the end.
    slider.add_component<engine::Slider>(SFXManager::kSoundOffDb, 0.0f, [&gm](float) { gm.new_vloume(); });
    kit::button(s, "close_settings_panel", settings_card, tr("Done"), kit::off(0, 230), kit::size(360, 120),
                [&gm] { gm.close_settings_panel(); });
    kit::on_back(settings_panel, [&gm] { gm.close_settings_panel(); });
    settings_panel.active = false;

    // A seat's finishing place.
    Object& position_panel = kit::modal(s, "position_panel", kit::size(900, 760));
    Object* position_card = position_panel.find_child("card");
    kit::sprite(s, "position_picture", position_card, "star", kit::off(0, -250), kit::size(170, 170)).depth = -0.01f;
    kit::label(s, "position_title", position_card, tr("Well Played!"), kit::off(0, -110), 64, kit::color::ink, true);
    // Starts empty, since the place is known only during the match; the controller gets a pointer
    // to this label to fill it.
    Object& position_text = kit::label(s, "position_text", position_card, "", kit::off(0, 40), 46, kit::color::ink,
                                       false, 760);
    kit::button(s, "cancel_posion_panel", position_card, tr("Continue"), kit::off(0, 250), kit::size(420, 130),
                [&gm] { gm.cancel_posion_panel(); });
    // The back key does the same as Continue, so both ways of closing the panel go through the
    // controller.
    kit::on_back(position_panel, [&gm] { gm.cancel_posion_panel(); });
    position_panel.active = false;

    // The end of the match.
    Object& over = kit::modal(s, "game_over_panel", kit::size(900, 860));
    Object* over_card = over.find_child("card");
    kit::sprite(s, "game_over_picture", over_card, "trophy", kit::off(0, -250), kit::size(220, 220)).depth = -0.01f;
    Object& game_over_text = kit::label(s, "game_over_text", over_card, "", kit::off(0, -30), 58, kit::color::ink,
                                        true, 780);
    kit::button(s, "new_game", over_card, tr("Play Again"), kit::off(-210, 280), kit::size(380, 130),
                [&gm] { gm.new_game(); });
    kit::button(s, "yes_exit", over_card, tr("Home"), kit::off(210, 280), kit::size(380, 130), [&gm] { gm.yes_exit(); },
                kit::Style::Secondary);
    over.active = false;

    // The exit confirmation: back to the configuration screen, or stay.
    Object& exit_panel = kit::modal(s, "exit_panel", kit::size(860, 560), -60);
    Object* exit_card = exit_panel.find_child("card");
    kit::label(s, "exit_message", exit_card, tr("Are You Sure To Exit ?"), kit::off(0, -90), 52, kit::color::ink, true,
               760);
    kit::button(s, "yes", exit_card, tr("Yes"), kit::off(-200, 160), kit::size(340, 130), [&gm] { gm.yes(); });
    kit::button(s, "no", exit_card, tr("No"), kit::off(200, 160), kit::size(340, 130), [&gm] { gm.no(); },
                kit::Style::Secondary);
    // Back counts as No, so pressing it here does not confirm leaving the match.
    kit::on_back(exit_panel, [&gm] { gm.no(); });
    exit_panel.active = false;

    // A notice about a seat that nobody plays; closed by its button.
    Object& not_join = kit::modal(s, "player_not_join", kit::size(860, 520));
    Object* not_join_card = not_join.find_child("card");
    kit::label(s, "player_not_join_title", not_join_card, tr("Player Not Joined"), kit::off(0, -140), 56,
               kit::color::ink, true);
    kit::label(s, "player_not_join_text", not_join_card, tr("Nobody plays this seat in this match."), kit::off(0, -30), 38,
               kit::color::muted, false, 740);
    kit::button(s, "close_not_join_panel", not_join_card, tr("OK"), kit::off(0, 150), kit::size(340, 120),
                [&gm] { gm.close_not_join_panel(); });
    kit::on_back(not_join, [&gm] { gm.close_not_join_panel(); });
    not_join.active = false;

    // From here on the controller is given what was built. The names with & are references to
    // scene objects, so their addresses outlive this function's own variables.
    gm.container = m.container;
    gm.container_position = m.container_position;
    gm.disable = m.disable;
    gm.dice = m.dice;
    gm.user_profile = m.user_profile;
    gm.profile_image = m.profile_image;
    gm.player_pieces = m.player_pieces;
    gm.progress_bar = m.progress_bar;
    gm.turn_indicator = m.turn_indicator;
    gm.board = m.board;
    gm.pieces = m.pieces;
    gm.bet_show_text = m.stake_text;
    gm.home_anim = m.home_anim;
    gm.menu = &menu;
    // The icon child carries the button's name with "_icon" added. Renaming the button "show_menu"
    // means changing this lookup as well; the same goes for "sound_on_off" below.
    gm.menu_btn = menu_button.find_child("show_menu_icon");
    gm.settings_panel = &settings_panel;
    gm.volume_controller = &slider;
    gm.volume_btn = volume_button.find_child("sound_on_off_icon");
    gm.position_panel = &position_panel;
    gm.position_text = &position_text;
    gm.game_over_panel = &over;
    gm.game_over_text = &game_over_text;
    gm.exit_panel = &exit_panel;
    gm.player_not_join = &not_join;
}
