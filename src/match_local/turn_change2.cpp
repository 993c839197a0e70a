/*
 * Forwards the turn to board::pass_turn, or does nothing while no local controller exists.
 */
#include "match_local/turn_change2.h"

#include "board/turn_play.h"
#include "match_local/local_match.h"

void Turn_Change2::change_turn(int current_player, int next_player) {
    auto* gm = LocalMatch::gm;
    if (!gm) return;
    board::pass_turn(*gm, current_player, next_player);
}
