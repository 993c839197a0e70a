/*
 * Lays out a match against the computer on a shared board, with one pawn class for each colour,
 * and wires it to its controller. The order is board, sound effects, controller, then the panels,
 * because the button callbacks need a reference to the controller. The controller's pointers are
 * filled last, once the objects they name exist. Both modal panels are built in full and then set
 * inactive, so the match opens with neither showing.
 */
#include "match_ai/scene_2player_ai.h"

#include "board/match_chrome.h"
#include "lang/language.h"
#include "screen/screen_kit.h"

using engine::Object;
using lang::tr;

void build_2player_ai_scene(engine::Scene& s, const MatchServices& services, const std::vector<int>& sound_sources) {
    board::MatchBoard m = board::build_match_board(s);

    board::add_cells<Parent_Path_Object_2Player_AI, PathPoint_2Player_AI>(m);
    // The holder class comes first, then the pawn classes in the board's row order of red, green,
    // yellow and blue. Changing that order would pair a colour's row with another colour's class.
    board::add_pawns<ParentPlayerPieces_For_2Player_AI, RedPlayerPieces_For_2Player_AI, GreenPlayerPieces_For_2Player_AI,
                     YellowPlayerPieces_For_2Player_AI, BluePlayerPieces_For_2Player_AI>(m);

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

    // The in-match menu and the sound panel.
    const board::MatchMenu chrome = board::build_match_menu(s, gm, "menu_panel", -50);

    // The game-over panel.
    Object& over = kit::modal(s, "menu", kit::size(900, 900));
    Object* over_card = over.find_child("card");
    // No pointer to this picture is handed to the controller, unlike the texts below, which start
    // empty and are filled through it.
    kit::sprite(s, "game_over_picture", over_card, "trophy", kit::off(0, -310), kit::size(180, 180)).depth = -0.01f;
    Object& position_text = kit::label(s, "position_text", over_card, "", kit::off(0, -150), 48, kit::color::ink, true, 800);
    kit::label(s, "win_money_caption", over_card, tr("Amount"), kit::off(-200, -20), 36, kit::color::muted);
    Object& win_money = kit::label(s, "win_money_text", over_card, "", kit::off(-200, 40), 60, kit::color::ink, true);
    kit::label(s, "current_balance_caption", over_card, tr("Balance"), kit::off(200, -20), 36, kit::color::muted);
    Object& balance = kit::label(s, "current_balance_text", over_card, "", kit::off(200, 40), 60, kit::color::ink, true);
    kit::button(s, "yes", over_card, tr("Play Again"), kit::off(-210, 300), kit::size(380, 130), [&gm] { gm.yes(); });
    kit::button(s, "exit2:Home", over_card, tr("Home"), kit::off(210, 300), kit::size(380, 130), [&gm] { gm.exit2(); },
                kit::Style::Secondary);
    kit::on_back(over, [&gm] { gm.exit2(); });   // the back key is the Home button
    over.active = false;

    gm.menu = &over;
    gm.position_text = &position_text;
    gm.current_balance_text = &balance;
    gm.win_money_text = &win_money;
    gm.menu_panel = chrome.list;
    // The controller gets the icon inside the button, not the button itself; the same goes for the
    // sound button below.
    gm.menu_btn = chrome.button->find_child("show_menu_icon");
    gm.settings_panel = chrome.settings_panel;
    gm.volume_controller = chrome.volume_slider;
    gm.volume_btn = chrome.volume_button->find_child("sound_on_off_icon");

    // The board's objects are passed on one field at a time, so a new member of the board needs a
    // line of its own here before the controller can use it. The stake text changes its name on
    // the way and becomes bet_amount_text.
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
    // Saves the match at its quiet points; starts after the controller, so a
    // resumed match is rebuilt on a board that is set up.
    controller.add_component<board::MatchSaver>(gm, "2Player_AI");
}
