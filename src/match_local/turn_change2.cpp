#include "match_local/turn_change2.h"

#include "match_local/game_manager_for_4player.h"

void Turn_Change2::change_turn(int current_player, int next_player) {
    auto* gm = GameManager_For_4Player::gm;
    if (!gm) return;
    gm->player_turn = next_player;
    gm->current_disable = gm->cover(current_player);
    // Seven tests in a fixed order pass over up to three seats that are out.
    for (int k : {1, 2, 3, 4, 1, 2, 3}) {
        if (gm->player_turn == k && gm->win[k - 1] >= 0) {
            engine::hide(gm->container[k - 1]);
            gm->player_turn = k % 4 + 1;
            gm->current_enable = gm->cover(gm->player_turn);
            gm->move_dice_to(gm->player_turn);
        }
    }
}
