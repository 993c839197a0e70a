#include "match_local/local_match_scene.h"

#include "board/final_places.h"
#include "board/first_match_hints.h"
#include "board/match_chrome.h"
#include "board/match_moments.h"
#include "lang/language.h"
#include "records/pref_keys.h"
#include "screen/screen_kit.h"

using engine::Object;
using lang::tr;

namespace {

std::string seat_name(int player_id) {
    return lang::fill(lang::tr("Player {seat}"), {{"seat", LocalMatch::seat_letter(player_id)}});
}

}  // namespace

void build_local_match_scene(engine::Scene& s, const LocalMatchServices& services,
                                const std::vector<int>& sound_sources, bool saved) {
    board::MatchBoard m = board::build_match_board(s);
    m.stake_text->name = "bet_show_text";

    // Cells and the path holder.
    board::add_cells<LocalMatchPaths, LocalMatchCell>(m);
    board::add_pawns<LocalMatchPawn>(m);

    // The seat panels show who sits where: the letters of the end-of-match
    // texts, by player id, from the configured colour on.
    for (int j = 0; j < 4; ++j) {
        const int id = (LocalMatch::my_player_id - 1 + j) % 4 + 1;
        m.user_names[j]->set_text(seat_name(id));
        m.profile_pic[j]->set_sprite("avatar_" + std::to_string(2 * (id - 1)));
    }

    s.create("sfx").add_component<SFXManager>(sound_sources);

    Object& controller = s.create("GameManager");
    auto& gm = controller.add_component<LocalMatch>(services);

    // The in-match menu and the sound panel.
    const board::MatchMenu chrome = board::build_match_menu(s, gm, "menu", -55);

    // A seat's finishing place.
    Object& position_panel = kit::modal(s, "position_panel", kit::size(900, 760));
    Object* position_card = position_panel.find_child("card");
    kit::sprite(s, "position_picture", position_card, "star", kit::off(0, -250), kit::size(170, 170)).depth = -0.01f;
    kit::label(s, "position_title", position_card, tr("Well Played!"), kit::off(0, -110), 64, kit::color::ink, true);
    Object& position_text = kit::label(s, "position_text", position_card, "", kit::off(0, 40), 46, kit::color::ink,
                                       false, 760);
    kit::button(s, "cancel_posion_panel", position_card, tr("Continue"), kit::off(0, 250), kit::size(420, 130),
                [&gm] { gm.cancel_posion_panel(); });
    kit::on_back(position_panel, [&gm] { gm.cancel_posion_panel(); });
    position_panel.active = false;

    // The end of the match: the message and every seat's place.
    Object& over = kit::modal(s, "game_over_panel", kit::size(900, 1150));
    Object* over_card = over.find_child("card");
    kit::sprite(s, "game_over_picture", over_card, "trophy", kit::off(0, -430), kit::size(200, 200)).depth = -0.01f;
    Object& game_over_text = kit::label(s, "game_over_text", over_card, "", kit::off(0, -270), 58, kit::color::ink,
                                        true, 780);
    gm.places = board::build_places_list(s, over_card, -150);
    kit::button(s, "new_game", over_card, tr("Play Again"), kit::off(-210, 430), kit::size(380, 130),
                [&gm] { gm.new_game(); });
    kit::button(s, "yes_exit", over_card, tr("Home"), kit::off(210, 430), kit::size(380, 130), [&gm] { gm.yes_exit(); },
                kit::Style::Secondary);
    kit::on_back(over, [&gm] { gm.yes_exit(); });   // the back key is the Home button
    over.active = false;

    // What just happened: callouts, the capture flash, the places of finished seats.
    gm.moments = &board::build_match_moments(s);
    gm.moments->place_at = [&gm](int j) {
        if (j >= static_cast<int>(gm.index_controller.size())) return 0;
        const int id = gm.index_controller[static_cast<std::size_t>(j)];
        return std::max(0, gm.win[static_cast<std::size_t>(id - 1)]);
    };

    // The exit confirmation: back to the configuration screen, or stay.
    Object& exit_panel = kit::modal(s, "exit_panel", kit::size(860, 560), -60);
    Object* exit_card = exit_panel.find_child("card");
    kit::label(s, "exit_message", exit_card, tr("Are You Sure To Exit ?"), kit::off(0, -90), 52, kit::color::ink, true,
               760);
    kit::button(s, "yes", exit_card, tr("Yes"), kit::off(-200, 160), kit::size(340, 130), [&gm] { gm.yes(); });
    kit::button(s, "no", exit_card, tr("No"), kit::off(200, 160), kit::size(340, 130), [&gm] { gm.no(); },
                kit::Style::Secondary);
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

    // A first match points at the dice, then at the pawns, until the players have used each.
    auto& hints = board::build_first_match_hints(s, pref_keys::tutorial_rolled, pref_keys::tutorial_moved);
    hints.dice = m.dice;
    hints.dice_to_roll = [&gm]() -> Object* {
        const int t = gm.player_turn;
        if (t < 1 || t > 4 || gm.game_over || !gm.rolling_dice || (gm.online && t != LocalMatch::my_player_id)) return nullptr;
        Object* c = gm.objects.container[static_cast<std::size_t>(t - 1)];
        return c && c->active_in_hierarchy() ? c : nullptr;
    };
    hints.person_pawns = [&gm] {
        std::array<Object*, 4> out{};
        const int t = gm.player_turn;
        if (t < 1 || t > 4 || gm.game_over || (gm.online && t != LocalMatch::my_player_id)) return out;
        for (std::size_t k = 0; k < 4; ++k)
            if (auto* p = gm.parentPlayer2[static_cast<std::size_t>(t - 1)][k]) out[k] = &p->object();
        return out;
    };

    gm.objects = m;
    gm.menu = chrome.list;
    gm.menu_btn = chrome.button->find_child("show_menu_icon");
    gm.settings_panel = chrome.settings_panel;
    gm.volume_controller = chrome.volume_slider;
    gm.volume_btn = chrome.volume_button->find_child("sound_on_off_icon");
    gm.position_panel = &position_panel;
    gm.position_text = &position_text;
    gm.game_over_panel = &over;
    gm.game_over_text = &game_over_text;
    gm.exit_panel = &exit_panel;
    gm.player_not_join = &not_join;
    // Saves the match at its quiet points; starts after the controller, so a
    // resumed match is rebuilt on a board that is set up.
    if (saved) controller.add_component<board::MatchSaver>(gm, "4Player_Online");
}
