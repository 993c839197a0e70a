/*
 * Advances the person's seat by at most one step per call, a roll or a pawn move.
 */
#include "match_ai/person_autoplay.h"

bool play_person_seat(ComputerMatch& gm, const ChoosePawn& choose) {
    const int me = ComputerMatch::my_player_id;
    if (!gm.game_continue || gm.player_turn != me || !gm.turn_complete) return false;
    engine::Engine& e = gm.engine();
    if (gm.rolling_dice && !gm.rolling_complete) {
        e.inject_tap(e.world_to_screen(gm.objects.container[me - 1]->world_position()));
        return true;
    }
    if (gm.move_id != me || !gm.rolling_complete || !gm.manual_turn) return false;
    const int face = gm.dice_value;
    std::vector<int> movable;
    for (int k = 0; k < 4; ++k)
        if (gm.parentPlayer2[me - 1][k]->can_move_with(face)) movable.push_back(k);
    if (movable.empty()) return false;
    const int choice = choose ? choose(movable, face) : movable.front();
    // The handler is called directly, not through an injected tap, so the move has already been
    // asked for and the result is false.
    gm.parentPlayer2[me - 1][choice]->on_mouse_down();
    return false;
}
