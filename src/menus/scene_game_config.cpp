/*
 * Builds the configuration screen from kit parts and wires it to one Game_Config component:
 * buttons call its methods, and the objects it has to show, hide or relabel are stored in its
 * pointers. Game_Config::level must be set before the build, since it decides the layout and the
 * heading. The sections are placed from top to bottom by a running position, so the order of the
 * calls to next() is the order on screen. The callbacks hold the component by reference, so it
 * must live as long as the buttons. Markers and panels are given their first state here, and
 * start() sets the choices again.
 */
#include "menus/scene_game_config.h"

#include "ads/ad_manager.h"
#include "lang/language.h"
#include "menus/game_config.h"
#include "screen/screen_kit.h"

using engine::Object;
using lang::tr;
using kit::at;
using kit::off;
using kit::size;

namespace {

const engine::Color navy = engine::rgb(0x2B3A86);
const engine::Color check_green = engine::rgb(0x43A047);

// `y` is the centre of the card, and the title sits 56 below its upper edge: a height of 370 puts
// it at -185 + 56 = -129. The collider is removed because a section is a backdrop and not a
// control. An empty title makes no label.
Object& section(engine::Scene& s, const std::string& name, const std::string& title, float y, float height) {
    Object& c = kit::card(s, name, nullptr, at(540, y), size(960, height));
    c.collider.reset();
    if (!title.empty()) kit::label(s, name + "_title", &c, title, off(0, -height / 2 + 56), 40, kit::color::ink, true);
    return c;
}

Object& check_badge(engine::Scene& s, const std::string& name, Object* parent, engine::Vec2 pos) {
    Object& badge = kit::chip(s, name, parent, pos, size(60, 60), check_green);
    badge.depth = -0.03f;
    kit::sprite(s, name + "_icon", &badge, "icon_check", off(0, 0), size(40, 40)).depth = -0.01f;
    return badge;
}

}  // namespace

void build_game_config_scene(engine::Scene& s, const MenuServices& services) {
    const bool against_computer = Game_Config::level == "2Player_AI";
    kit::background(s);
    if (services.ads) s.create("AdManager").add_component<AdManager>(*services.ads);
    Game_Config& gc = s.create("Game_Config").add_component<Game_Config>();
    gc.dev_run = services.dev;

    // Top strip: home at the left, the title in the middle.
    kit::icon_button(s, "ok", nullptr, "icon_home", at(100, 100), 110, [&gc] { gc.ok(); }, navy);
    kit::label(s, "config_title", nullptr, tr("Match Setup"), at(540, 96), 68, kit::color::white, true);
    kit::label(s, "config_mode", nullptr, against_computer ? tr("Against the computer") : tr("Pass & play on one phone"),
               at(540, 184), 36, engine::rgb(0xC5CAE9));

    // The sections stand in one column, centred below the title; the level is
    // asked only against the computer.
    constexpr float colour_h = 370, seats_h = 290, level_h = 200, bet_h = 300, play_h = 170, gap = 48;
    // Four sections and three gaps make 1274, and the level adds 248 for 1522. Centred in the 1550
    // below 240, the column starts at 378 without the level and at 254 with it.
    const float column = colour_h + seats_h + bet_h + play_h + 3 * gap + (against_computer ? level_h + gap : 0);
    float top = 240 + (1550 - column) / 2;
    // Returns the centre of the next section and moves `top` past it, so it must be called once
    // per section. From 254, a height of 370 gives the centre 439 and leaves `top` at 672.
    auto next = [&top](float height) {
        const float centre = top + height / 2;
        top += height + gap;
        return centre;
    };

    // Colour: four pawn chips, a ring and a check around the chosen one.
    Object& colours = section(s, "colour_section", tr("Your Colour"), next(colour_h), colour_h);
    const char* names[] = {"red", "green", "yellow", "blue"};
    const char* captions[] = {N_("Red"), N_("Green"), N_("Yellow"), N_("Blue")};
    std::array<Object*, 4> markers{};
    for (int i = 0; i < 4; ++i) {
        const float x = -330.0f + 220.0f * i;
        Object& ring = kit::chip(s, names[i], &colours, off(x, 10), size(200, 200), kit::color::seat(i + 1));
        ring.depth = -0.01f;
        ring.active = i == 0;   // as the screen starts, also for the frame before its start
        // The check is a child of the ring and appears and disappears with it, which is why one
        // marker per colour is enough.
        check_badge(s, std::string(names[i]) + "_check", &ring, off(70, -70));
        markers[i] = &ring;
        Object& b = kit::icon_button(s, std::string("select_") + names[i], &colours, std::string("pawn_") + names[i],
                                     off(x, 10), 168, [&gc, i] {
                                         // select_colour() is private, so the index is mapped to
                                         // the public methods; i is captured by value because the
                                         // loop moves on.
                                         switch (i) {
                                             case 0: gc.select_red(); break;
                                             case 1: gc.select_green(); break;
                                             case 2: gc.select_yellow(); break;
                                             default: gc.select_blue(); break;
                                         }
                                     },
                                     engine::rgb(0xFFFFFF));
        // The icon is found by the button's name with "_icon" added. Its renderer is replaced to
        // show the pawn at 110 by 110 with a white tint.
        if (Object* pawn = b.find_child(std::string("select_") + names[i] + "_icon")) {
            pawn->renderer = engine::SpriteRenderer{std::string("pawn_") + names[i], size(110, 110), engine::rgb(0xFFFFFF)};
        }
        kit::label(s, std::string(names[i]) + "_caption", &colours, tr(captions[i]), off(x, 140), 30, kit::color::muted);
    }
    gc.red = markers[0];
    gc.green = markers[1];
    gc.yellow = markers[2];
    gc.blue = markers[3];

    // Seats: three toggles, each with a highlight and a check.
    Object& seats = section(s, "seat_section", tr("Players"), next(seats_h), seats_h);
    std::array<std::array<Object*, 2>, 3> seat_markers{};
    const char* seat_names[] = {"two", "three", "four"};
    for (int i = 0; i < 3; ++i) {
        const float x = -305.0f + 305.0f * i;
        const std::string op = std::string(seat_names[i]) + "_player";
        Object& t = kit::button(s, op, &seats, lang::fill(tr("{count} Players"), {{"count", lang::number(i + 2)}}), off(x, 30), size(280, 130),
                                [&gc, i] {
                                    switch (i) {
                                        case 0: gc.two_player(); break;
                                        case 1: gc.three_player(); break;
                                        default: gc.four_player(); break;
                                    }
                                },
                                kit::Style::Secondary);
        // The highlight has the size of the button and covers its face. Unlike the colour ring it
        // is a sibling of its check, so both go into the markers and are switched together. Its
        // smaller depth offset leaves the check, at -0.03, in front.
        Object& highlight = s.create(op + "s", &t);
        highlight.renderer = engine::BoxRenderer{size(280, 130), kit::color::orange, px(36), kit::color::orange_edge,
                                                 px(10)};
        highlight.depth = -0.005f;
        if (Object* text = t.find_child(op + "_text")) {
            text->text()->outline = false;
            text->text()->size = px(40);
        }
        Object& badge = check_badge(s, op + "s2", &t, off(120, -52));
        highlight.active = badge.active = i == 0;
        seat_markers[i] = {&highlight, &badge};
    }
    gc.two_players = seat_markers[0][0];
    gc.two_players2 = seat_markers[0][1];
    gc.three_players = seat_markers[1][0];
    gc.three_players2 = seat_markers[1][1];
    gc.four_players = seat_markers[2][0];
    gc.four_players2 = seat_markers[2][1];

    // The level, as a drop-down; only asked against the computer.
    const float level_y = against_computer ? next(level_h) : top + level_h / 2;
    Object& level_panel = section(s, "level_panel", "", level_y, level_h);
    kit::label(s, "level_caption", &level_panel, tr("Level"), off(-300, 0), 44, kit::color::ink, true);
    Object& drop = kit::button(s, "show_menu_option", &level_panel, "", off(150, 0), size(560, 124),
                               [&gc] { gc.show_menu_option(); }, kit::Style::Secondary);
    // The first text is that of the first level, so the list must not be empty, and its first
    // entry must be level 1 to agree with the starting value of level_name.
    Object& level_text = kit::label(s, "level_name_text", &drop, Game_Config::level_label(ai::levels.front()), off(-40, -4), 44,
                                    kit::color::ink, true);
    kit::glyph(s, "level_chevron", &drop, "icon_chevron_down", off(220, -4), 64, kit::color::ink);
    level_panel.active = against_computer;
    gc.level_panel = &level_panel;
    gc.level_name_text = &level_text;

    Object& menu = s.create("menu_panel");
    menu.depth = -30;
    // A screen-wide button behind the list, so a tap beside the list closes it.
    Object& catcher = s.create("close_menu_panel", &menu);
    catcher.collider = size(1080, 1920);
    catcher.position = at(540, 960);
    catcher.depth = 1;
    catcher.add_component<engine::Button>([&gc] { gc.close_menu_panel(); });
    // One row per level, 130 apart, the list hanging below the level control.
    constexpr float row_h = 130;
    const int rows = static_cast<int>(ai::levels.size());
    // The list starts 62 below the control's centre, which is half of its height of 124, and x =
    // 690 is the control's 540 + 150. With three levels the list is 400 high and the rows stand at
    // -130, 0 and 130.
    const float list_h = row_h * static_cast<float>(rows) + 10;
    Object& list = kit::card(s, "level_list", &menu, at(690, level_y + 62 + list_h / 2), size(560, list_h));
    // One slot per level, null where no key is needed. Rows and slots are both placed by level -
    // 1, so the numbers must run from 1 to the size of the list without gaps. A locked row can
    // still be pressed; choose_level() answers with the message.
    gc.locks.assign(ai::levels.size(), nullptr);
    for (const ai::Level& l : ai::levels) {
        const int level = l.number;
        Object& entry = kit::button(s, "choose_level:" + std::to_string(level), &list, Game_Config::level_label(l),
                                    off(0, row_h * (static_cast<float>(level - 1) - static_cast<float>(rows - 1) / 2)),
                                    size(520, 116), [&gc, level] { gc.choose_level(level); }, kit::Style::Secondary);
        if (l.unlock_key)
            gc.locks[level - 1] = &kit::glyph(s, "lock" + std::to_string(level - 1), &entry, "icon_lock", off(200, -4), 60,
                                              kit::color::muted);
    }
    kit::on_back(menu, [&gc] { gc.close_menu_panel(); });
    menu.active = false;
    gc.menu_panel = &menu;

    // The bet, as a stepper.
    Object& bet = section(s, "bet_section", tr("Bet Amount"), next(bet_h), bet_h);
    kit::icon_button(s, "bet_decrease", &bet, "icon_minus", off(-300, 40), 130, [&gc] { gc.bet_decrease(); });
    Object& amount = kit::text_field(s, "bet_amount_tv", &bet, off(0, 40), size(360, 124), "", 9);
    auto* field = amount.get_component<engine::TextInput>();
    field->enabled = false;   // shown, not typed: the amount moves only in steps
    kit::sprite(s, "bet_coin", &amount, "coin", off(-130, 0), size(64, 64)).depth = -0.01f;
    kit::icon_button(s, "bet_increase", &bet, "icon_plus", off(300, 40), 130, [&gc] { gc.bet_increase(); });
    // The field is empty until start() writes the amount into it through show_bet().
    gc.bet_amount_tv = field;

    Object& play = kit::button(s, "play", nullptr, tr("Play"), at(540, next(play_h)), size(760, play_h), [&gc] { gc.play(); });
    kit::sprite(s, "play_glyph", &play, "icon_play", off(-150, -4), size(84, 84)).depth = -0.01f;

    // The message box of refusals.
    Object& error_panel = kit::modal(s, "error_panel", size(860, 600), -60);
    Object* error_card = error_panel.find_child("card");
    Object& badge = kit::chip(s, "error_badge", error_card, off(0, -190), size(120, 120), kit::color::orange);
    badge.depth = -0.01f;
    kit::label(s, "error_badge_mark", &badge, "!", off(0, -4), 72, kit::color::white, true);
    Object& message = kit::label(s, "message", error_card, "", off(0, -20), 42, kit::color::ink, true, 740);
    kit::button(s, "error_ok", error_card, tr("OK"), off(0, 190), size(400, 130), [&gc] { gc.error_ok(); });
    // The back key runs the same handler as the OK button, and the box stays hidden until
    // show_error() fills and shows it.
    kit::on_back(error_panel, [&gc] { gc.error_ok(); });
    error_panel.active = false;
    gc.error_panel = &error_panel;
    gc.message = &message;
}
