/*
 * Passes a turn hand-over to board::pass_turn, doing nothing without a running controller.
 */
#include "match_ai/turn_change.h"

#include "board/turn_play.h"
#include "match_ai/computer_match.h"

void Turn_Change::change_turn(int current_player, int next_player) {
    auto* gm = ComputerMatch::gm;
    if (!gm) return;
    board::pass_turn(*gm, current_player, next_player);
}
