/*
 * Builds the screen of the match against the computer and gives the controller pointers to the
 * objects it drives. The board with its cells and pawns comes first, then the sound effects, the
 * controller component, and the panels whose buttons call back into it. These callbacks hold a
 * reference to the controller and read its state when they run, not while the scene is laid out.
 * That is why they can be written before the controller's fields are filled at the end, but also
 * why the fields must be in place before the first callback runs.
 */
#include "match_ai/computer_match_scene.h"

#include "board/final_places.h"
#include "board/first_match_hints.h"
#include "board/match_chrome.h"
#include "board/match_moments.h"
#include "lang/language.h"
#include "records/pref_keys.h"
#include "screen/screen_kit.h"

using engine::Object;
using lang::tr;

void build_computer_match_scene(engine::Scene& s, const MatchServices& services, const std::vector<int>& sound_sources) {
    board::MatchBoard m = board::build_match_board(s);

    board::add_cells<ComputerMatchPaths, ComputerMatchCell>(m);
    board::add_pawns<ComputerMatchPawn>(m);

    s.create("sfx").add_component<SFXManager>(sound_sources);

    // The exit confirmation.
    Object& exit_panel = kit::modal(s, "exit_panel", kit::size(860, 560));
    Object* card = exit_panel.find_child("card");
    Object& message = kit::label(s, "exit_message", card, tr("Are You Sure To Exit ?"), kit::off(0, -90), 44, kit::color::ink,
                                 true, 760);
    exit_panel.active = false;

    Object& controller = s.create("GameManager");
    auto& gm = controller.add_component<ComputerMatch>(services);
    // The button callbacks capture the component by reference, so it must live as long as the
    // buttons do.
    kit::button(s, "exit2", card, tr("Yes"), kit::off(-200, 160), kit::size(340, 130), [&gm] { gm.exit2(); });
    kit::button(s, "no", card, tr("No"), kit::off(200, 160), kit::size(340, 130), [&gm] { gm.no(); }, kit::Style::Secondary);
    kit::on_back(exit_panel, [&gm] { gm.no(); });

    // The in-match menu and the sound panel.
    const board::MatchMenu chrome = board::build_match_menu(s, gm, "menu_panel", -50);

    // The game-over panel: the result, every seat's place, the amount and the balance.
    Object& over = kit::modal(s, "menu", kit::size(900, 1240));
    Object* over_card = over.find_child("card");
    Object& picture = kit::sprite(s, "game_over_picture", over_card, "trophy", kit::off(0, -500), kit::size(170, 170));
    picture.depth = -0.01f;
    Object& position_text = kit::label(s, "position_text", over_card, "", kit::off(0, -360), 48, kit::color::ink, true, 800);
    gm.places = board::build_places_list(s, over_card, -230);
    kit::label(s, "win_money_caption", over_card, tr("Amount"), kit::off(-200, 160), 36, kit::color::muted);
    Object& win_money = kit::label(s, "win_money_text", over_card, "", kit::off(-200, 220), 60, kit::color::ink, true);
    kit::label(s, "current_balance_caption", over_card, tr("Balance"), kit::off(200, 160), 36, kit::color::muted);
    Object& balance = kit::label(s, "current_balance_text", over_card, "", kit::off(200, 220), 60, kit::color::ink, true);
    kit::button(s, "yes", over_card, tr("Play Again"), kit::off(-210, 460), kit::size(380, 130), [&gm] { gm.yes(); });
    kit::button(s, "exit2:Home", over_card, tr("Home"), kit::off(210, 460), kit::size(380, 130), [&gm] { gm.exit2(); },
                kit::Style::Secondary);
    kit::on_back(over, [&gm] { gm.exit2(); });   // the back key is the Home button
    over.active = false;

    // The person's seat, always at board position 0, says whose it is.
    Object& you = s.create("you_tag", m.profile_image[0]);
    you.position = kit::off(0, 76);
    you.depth = -0.02f;
    you.renderer = engine::BoxRenderer{kit::size(120, 46), kit::color::orange, px(23), kit::color::orange_edge, px(4)};
    Object& you_text = kit::label(s, "you_tag_text", &you, tr("You"), kit::off(0, -1), 28, kit::color::white, true);
    // The text is held to a width of 106 within the tag's 120, which leaves 7 on either side for
    // longer translations. Only the x of the converted size is used.
    you_text.text()->fit = kit::size(106, 0).x;
    you_text.depth = -0.01f;

    // What just happened: callouts, the capture flash, the places of finished seats.
    gm.moments = &board::build_match_moments(s);
    // Translates a board position into a player id and then into that seat's place. With
    // index_controller {3, 1}, position 1 is player 1, whose place is win[0]. The result is 0 for
    // a position without a player and for a seat that has not finished. Positions must be 0 or
    // more.
    gm.moments->place_at = [&gm](int j) {
        if (j >= static_cast<int>(gm.index_controller.size())) return 0;
        const int id = gm.index_controller[static_cast<std::size_t>(j)];
        return gm.win[static_cast<std::size_t>(id - 1)] >= 1 ? gm.win[static_cast<std::size_t>(id - 1)].load() : 0;
    };

    // A first match points at the dice, then at the pawns, until the player has used each.
    auto& hints = board::build_first_match_hints(s, pref_keys::tutorial_rolled, pref_keys::tutorial_moved);
    hints.dice = m.dice;
    // Offers the dice container only while the person can really roll: the match goes on, it is
    // their turn, the roll is open and the previous move is complete. A hidden container counts as
    // nothing to point at.
    hints.dice_to_roll = [&gm]() -> Object* {
        const int me = ComputerMatch::my_player_id;
        Object* c = gm.objects.container[static_cast<std::size_t>(me - 1)];
        const bool may_roll = gm.game_continue && gm.player_turn == me && gm.rolling_dice && gm.turn_complete;
        return may_roll && c && c->active_in_hierarchy() ? c : nullptr;
    };
    // Outside the person's turn the array holds four nulls. During it, index k stays the pawn's
    // own index, so a missing pawn leaves a null in its slot and the others do not move up.
    hints.person_pawns = [&gm] {
        std::array<Object*, 4> out{};
        const int me = ComputerMatch::my_player_id;
        if (gm.player_turn != me || !gm.game_continue) return out;
        for (std::size_t k = 0; k < 4; ++k)
            if (auto* p = gm.parentPlayer2[static_cast<std::size_t>(me - 1)][k]) out[k] = &p->object();
        return out;
    };

    gm.menu = &over;
    gm.game_over_picture = &picture;
    gm.position_text = &position_text;
    gm.current_balance_text = &balance;
    gm.win_money_text = &win_money;
    gm.menu_panel = chrome.list;
    gm.menu_btn = chrome.button->find_child("show_menu_icon");
    gm.settings_panel = chrome.settings_panel;
    gm.volume_controller = chrome.volume_slider;
    gm.volume_btn = chrome.volume_button->find_child("sound_on_off_icon");

    // The hint callbacks above look up the dice containers through gm.objects, so this assignment
    // has to happen before they are first called.
    gm.objects = m;
    gm.exit_panel = &exit_panel;
    gm.exit_message = &message;
    // Saves the match at its quiet points; starts after the controller, so a
    // resumed match is rebuilt on a board that is set up.
    controller.add_component<board::MatchSaver>(gm, "2Player_AI");
}
