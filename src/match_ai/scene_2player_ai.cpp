#include "match_ai/scene_2player_ai.h"

#include "board/array_layout.h"
#include "board/match_board.h"
#include "lang/language.h"
#include "screen/screen_kit.h"

using engine::Object;
using lang::tr;

namespace {

template <typename Colour>
Colour& add_pawn(Object& o, int my_id) {
    Colour& p = o.add_component<Colour>();
    p.my_id = my_id;
    return p;
}

}  // namespace

void build_2player_ai_scene(engine::Scene& s, const MatchServices& services, const std::vector<int>& sound_sources) {
    board::MatchBoard m = board::build_match_board(s);

    // Cells and the path holder.
    auto& holder = m.path_holder->add_component<Parent_Path_Object_2Player_AI>();
    for (Object* c : m.common_cells) holder.common_path_points.push_back(&c->add_component<PathPoint_2Player_AI>());
    std::vector<PathPoint_2Player_AI*>* columns[4] = {&holder.red_path_points, &holder.green_path_points,
                                                      &holder.yellow_path_points, &holder.blue_path_points};
    for (int p = 0; p < 4; ++p)
        for (Object* c : m.home_cells[p]) columns[p]->push_back(&c->add_component<PathPoint_2Player_AI>());

    // Pawns: the colour class of a pawn object is the scene's (by row); its seat is the set-up's.
    auto& layout = m.pieces->add_component<board::ArrayLayout<ParentPlayerPieces_For_2Player_AI>>();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            Object& o = *m.pawns[r][c];
            ParentPlayerPieces_For_2Player_AI* p = nullptr;
            switch (r) {
                case 0: p = &add_pawn<RedPlayerPieces_For_2Player_AI>(o, c); break;
                case 1: p = &add_pawn<GreenPlayerPieces_For_2Player_AI>(o, c); break;
                case 2: p = &add_pawn<YellowPlayerPieces_For_2Player_AI>(o, c); break;
                default: p = &add_pawn<BluePlayerPieces_For_2Player_AI>(o, c); break;
            }
            layout.parentPlayerPieces[r].parentPlayerPiece[c] = p;
        }
    }

    s.create("sfx").add_component<SFXManager>(sound_sources);

    // The exit confirmation.
    Object& exit_panel = kit::modal(s, "exit_panel", kit::size(860, 560));
    Object* card = exit_panel.find_child("card");
    Object& message = kit::label(s, "exit_message", card, tr("Are You Sure To Exit ?"), kit::off(0, -90), 44, kit::color::ink,
                                 true, 760);
    exit_panel.active = false;

    Object& controller = s.create("GameManager");
    auto& gm = controller.add_component<GameManager_For_2Player_AI>(services);
    kit::button(s, "exit2", card, tr("Yes"), kit::off(-200, 160), kit::size(340, 130), [&gm] { gm.exit2(); });
    kit::button(s, "no", card, tr("No"), kit::off(200, 160), kit::size(340, 130), [&gm] { gm.no(); }, kit::Style::Secondary);
    kit::on_back(exit_panel, [&gm] { gm.no(); });

    // The in-match menu: a button at the left of the top strip and its list.
    Object& menu_button = kit::icon_button(s, "show_menu", nullptr, "icon_menu", kit::at(100, 100), 110, [&gm] { gm.show_menu(); },
                                           engine::rgb(0x2B3A86));
    menu_button.depth = -6;
    Object& menu_panel = kit::card(s, "menu_panel", nullptr, kit::at(250, 330), kit::size(420, 300));
    menu_panel.depth = -7;
    kit::button(s, "show_settings_panel", &menu_panel, tr("Settings"), kit::off(0, -70), kit::size(340, 110),
                [&gm] { gm.show_settings_panel(); }, kit::Style::Secondary);
    kit::button(s, "show_exit_panel", &menu_panel, tr("Exit"), kit::off(0, 70), kit::size(340, 110),
                [&gm] { gm.show_exit_panel(); }, kit::Style::Danger);
    kit::on_back(menu_panel, [&gm] { gm.show_menu(); });   // open, so this closes it
    menu_panel.active = false;

    // Sound settings.
    Object& settings_panel = kit::modal(s, "settings_panel", kit::size(860, 620));
    Object* settings_card = settings_panel.find_child("card");
    kit::label(s, "settings_title", settings_card, tr("Sound"), kit::off(0, -220), 64, kit::color::ink, true);
    Object& volume_button = kit::icon_button(s, "sound_on_off", settings_card, "icon_sound_on", kit::off(0, -60), 150,
                                             [&gm] { gm.sound_on_off(); });
    Object& slider = s.create("volume_controller", settings_card);
    slider.position = kit::off(0, 110);
    slider.depth = -0.02f;
    slider.renderer = engine::FillBar{0, kit::size(640, 36), kit::color::orange, engine::rgb(0xD9DCEA)};
    slider.collider = kit::size(700, 110);
    slider.add_component<engine::Slider>(SFXManager::kSoundOffDb, 0.0f, [&gm](float) { gm.new_vloume(); });
    kit::button(s, "close_settings_panel", settings_card, tr("Done"), kit::off(0, 230), kit::size(360, 120),
                [&gm] { gm.close_settings_panel(); });
    kit::on_back(settings_panel, [&gm] { gm.close_settings_panel(); });
    settings_panel.active = false;

    // The game-over panel.
    Object& over = kit::modal(s, "menu", kit::size(900, 900));
    Object* over_card = over.find_child("card");
    kit::sprite(s, "game_over_picture", over_card, "trophy", kit::off(0, -310), kit::size(180, 180)).depth = -0.01f;
    Object& position_text = kit::label(s, "position_text", over_card, "", kit::off(0, -150), 48, kit::color::ink, true, 800);
    kit::label(s, "win_money_caption", over_card, tr("Amount"), kit::off(-200, -20), 36, kit::color::muted);
    Object& win_money = kit::label(s, "win_money_text", over_card, "", kit::off(-200, 40), 60, kit::color::ink, true);
    kit::label(s, "current_balance_caption", over_card, tr("Balance"), kit::off(200, -20), 36, kit::color::muted);
    Object& balance = kit::label(s, "current_balance_text", over_card, "", kit::off(200, 40), 60, kit::color::ink, true);
    kit::button(s, "yes", over_card, tr("Play Again"), kit::off(-210, 300), kit::size(380, 130), [&gm] { gm.yes(); });
    kit::button(s, "exit2:Home", over_card, tr("Home"), kit::off(210, 300), kit::size(380, 130), [&gm] { gm.exit2(); },
                kit::Style::Secondary);
    over.active = false;

    gm.menu = &over;
    gm.position_text = &position_text;
    gm.current_balance_text = &balance;
    gm.win_money_text = &win_money;
    gm.menu_panel = &menu_panel;
    gm.menu_btn = menu_button.find_child("show_menu_icon");
    gm.settings_panel = &settings_panel;
    gm.volume_controller = &slider;
    gm.volume_btn = volume_button.find_child("sound_on_off_icon");

    gm.container = m.container;
    gm.container_position = m.container_position;
    gm.disable = m.disable;
    gm.dice = m.dice;
    gm.user_profile = m.user_profile;
    gm.profile_pic = m.profile_pic;
    gm.user_names = m.user_names;
    gm.profile_image = m.profile_image;
    gm.player_pieces = m.player_pieces;
    gm.progress_bar = m.progress_bar;
    gm.turn_indicator = m.turn_indicator;
    gm.board = m.board;
    gm.pieces = m.pieces;
    gm.bet_amount_text = m.stake_text;
    gm.exit_panel = &exit_panel;
    gm.exit_message = &message;
    gm.home_anim = m.home_anim;
}
