// The four colour classes of the local match: the same tests and moves, each
// with the diagnostic lines of its own.
#include "match_local/local_match_pawn.h"
#include "engine/log.h"
#include "match_local/local_match.h"

namespace {
LocalMatch* controller() { return LocalMatch::gm; }
}  // namespace

// The controller is tested first because the log line reads its fields; with no controller running
// the tap is dropped.
void RedPlayerPieces_For_4Player::on_mouse_down() {
    auto* gm = controller();
    if (!gm) return;
    // Logged ahead of the tap test, so a refused tap leaves a trace too.
    engine::log("On Mouse Call RED2", gm->player_turn, " Player Type:", player_type, ",", controller_text(), ",",
                !gm->rolling_dice, ",", gm->dice_value, "Move id", my_id, " total Move:", my_total_move2);
    if (!tap_test_passes()) return;
    engine::log("Dice Value:", gm->dice_value);
    engine::log("Red My Id:", my_id, ", Total Move:", my_total_move2, "move id:", gm->move_id);
    // The callback only writes a log line, and only at step 5; it captures the pawn, so the totals
    // are those of the moment it runs, not of the tap.
    prepare_and_move([this](int step) {
        if (step == 5) engine::log("Red 2 My Id:", my_id, ", Total Move:", my_total_move2);
    });
}

// This colour logs nothing, so it reads no controller field itself and hands over an empty
// callback.
void GreenPlayerPieces_For_4Player::on_mouse_down() {
    if (!tap_test_passes()) return;
    prepare_and_move({});
}

void YellowPlayerPieces_For_4Player::on_mouse_down() {
    auto* gm = controller();
    if (!gm) return;
    engine::log("On Mouse Call Yellow", gm->player_turn, " Player Type:", player_type, ",", controller_text(), ",",
                !gm->rolling_dice, ",", gm->dice_value, " total move:", my_total_move2, " My Id:", my_id);
    if (!tap_test_passes()) return;
    engine::log("Yellow My Id:", my_id, ", Total Move:", my_total_move2);
    // Same arrangement as for red, but the line is written at step 6.
    prepare_and_move([this](int step) {
        if (step == 6) engine::log("Yellow2 My Id:", my_id, ", Total Move:", my_total_move2);
    });
}

void BluePlayerPieces_For_4Player::on_mouse_down() {
    if (!tap_test_passes()) return;
    prepare_and_move({});
}
