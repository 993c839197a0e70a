/*
 * Passes the turn on through the running controller; without one the call does nothing.
 */
#include "match_ai/turn_change.h"

#include "board/turn_play.h"
#include "match_ai/game_manager_for_2player_ai.h"

void Turn_Change::change_turn(int current_player, int next_player) {
    auto* gm = GameManager_For_2Player_AI::gm;
    if (!gm) return;
    board::pass_turn(*gm, current_player, next_player);
}
