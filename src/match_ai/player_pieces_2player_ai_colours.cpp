// The four colour classes of the match against the computer: the same tests
// and moves, each with the diagnostic lines of its own.
#include "match_ai/computer_match_pawn.h"
#include "engine/log.h"
#include "match_ai/computer_match.h"

namespace {
// Null while no controller is registered, so the functions here that use it test it first.
ComputerMatch* controller() { return ComputerMatch::gm; }
}  // namespace

// Lets a computer move through only on this pawn's own turn and once the roll is no longer open.
// The null test stands first because the later terms read through the pointer.
bool ComputerMatchPawn::start_move_test_passes() const {
    auto* gm = controller();
    return gm && gm->player_turn == player_type && !gm->rolling_dice && can_move_with(gm->dice_value);
}

void ComputerMatchPawn::log_a() const {
    auto* gm = controller();
    if (!gm) return;
    engine::log("On Mouse Call", gm->player_turn.load(), ",player type:", player_type, ",", !gm->rolling_dice, ",",
                gm->dice_value.load());
}

// Differs from log_a in printing controller_text() where that one prints player_type.
void ComputerMatchPawn::log_b() const {
    auto* gm = controller();
    if (!gm) return;
    engine::log("On Mouse Call RED", gm->player_turn.load(), ",", controller_text(), ",", !gm->rolling_dice, ",",
                gm->dice_value.load());
}

void ComputerMatchPawn::log_c() const {
    auto* gm = controller();
    if (!gm) return;
    engine::log("Turn Change", gm->thread_continue.load(), ",", gm->player_turn.load());
}

// The false passed on marks a person's move; start_move passes true for a computer's. The first
// log line comes before the test, so a refused tap leaves a trace too.
void RedPlayerPieces_For_2Player_AI::on_mouse_down() {
    log_b();
    if (!roll_test_passes()) return;
    engine::log("Red Turn");
    prepare_and_move(false);
    log_c();
}

void RedPlayerPieces_For_2Player_AI::start_move() {
    engine::log("Auto Move1");
    log_b();
    if (!start_move_test_passes()) return;
    engine::log("Auto Move11");
    prepare_and_move(true);
}

// Nothing is logged for a refused tap here, since log_c runs only after a move was started.
void GreenPlayerPieces_For_2Player_AI::on_mouse_down() {
    if (!roll_test_passes()) return;
    prepare_and_move(false);
    log_c();
}

void GreenPlayerPieces_For_2Player_AI::start_move() {
    if (!start_move_test_passes()) return;
    prepare_and_move(true);
}

void YellowPlayerPieces_For_2Player_AI::on_mouse_down() {
    log_a();
    if (!roll_test_passes()) return;
    engine::log("Yellow Turn");
    prepare_and_move(false);
    log_c();
}

// "Auto Move2" without a following "Auto Move3" in the log means that the test turned the move
// down.
void YellowPlayerPieces_For_2Player_AI::start_move() {
    engine::log("Auto Move2");
    log_a();
    if (!start_move_test_passes()) return;
    engine::log("Auto Move3");
    prepare_and_move(true);
}

void BluePlayerPieces_For_2Player_AI::on_mouse_down() {
    log_a();
    if (!roll_test_passes()) return;
    engine::log("Blue Turn");
    prepare_and_move(false);
    log_c();
}

void BluePlayerPieces_For_2Player_AI::start_move() {
    log_a();
    if (!start_move_test_passes()) return;
    prepare_and_move(true);
}
