/*
 * Plays one pawn's move in the match against the computer, from the request to the hand-over of
 * the turn. A tap and a computer move each pass their own test, then share the same preparation,
 * which fixes the step count and picks the walk over the common cells or up the home column. The
 * walks are sequences spread over frames; when one lands, it settles captures, finished seats and
 * who rolls next, and then calls the controller's turn swap. After a capture, the walk that sends
 * the victim home makes that call instead. Turn, dice and search flags live in the controller,
 * shared by all pawns.
 */
#include "match_ai/computer_match_pawn.h"

#include "board/pawn_rules.h"
#include "board/turn_play.h"
#include "engine/log.h"
#include "match_ai/computer_match.h"
#include "rules/match_rules.h"

using engine::Sequence;
using engine::wait_real;

namespace {
// Can be null, so the tests and the log helpers check it. The steps that play a move use it
// directly, because a passed test comes before them.
ComputerMatch* controller() { return ComputerMatch::gm; }
}  // namespace

void ComputerMatchPawn::awake() {
    my_total_move = 0;
    total_length = 57;
    anim = &object().animator();
    paths = scene().find_component<ComputerMatchPaths>();
}

void ComputerMatchPawn::start() {
    // Wherever the object stands at this moment becomes its base spot, to which put_on_base_spot
    // returns it after a capture.
    init_position = object().world_position();
    init_depth = object().depth;
    my_total_move = 0;
}

bool ComputerMatchPawn::can_move_with(int roll) const { return board::can_move_with(my_total_move, roll, total_length); }

void ComputerMatchPawn::on_pointer_down() {
    if (!paths) return on_mouse_down();
    // The press goes to the pawn chosen here, which need not be the one that was hit; the
    // predicate tells which pawns could move now. The chosen pawn still runs its own test in
    // on_mouse_down.
    board::pawn_for_press(*this, paths->common_path_points, [](const Pawn& p) { return p.roll_test_passes(); }).on_mouse_down();
}

std::string ComputerMatchPawn::controller_text() const {
    auto* gm = controller();
    return gm ? gm->object().name + " (GameManager_For_2Player_AI)" : "null";
}

// Looser than roll_test_passes: it asks neither for the human's seat nor for turn_complete,
// manual_turn or move_id, which guard taps only.
bool ComputerMatchPawn::start_move_test_passes() const {
    auto* gm = controller();
    return gm && gm->player_turn == player_type && !gm->rolling_dice && can_move_with(gm->dice_value);
}

void ComputerMatchPawn::log_move_asked(const char* how) const {
    auto* gm = controller();
    if (!gm) return;
    // The mask keeps the colour index within 0 to 3. The roll counts as made when rolling_dice is
    // false, hence the negation.
    engine::log(how, " on ", board::kColourNames[static_cast<std::size_t>(colour & 3)], " pawn ", my_id, ": turn ",
                gm->player_turn.load(), ", seat ", player_type, ", rolled ", !gm->rolling_dice, ", dice ",
                gm->dice_value.load(), ", ", controller_text());
}

void ComputerMatchPawn::log_turn_after_move() const {
    auto* gm = controller();
    if (!gm) return;
    engine::log("turn after the move: ", gm->player_turn.load(), ", search may run ", gm->thread_continue.load());
}

void ComputerMatchPawn::on_mouse_down() {
    log_move_asked("tap");
    if (!roll_test_passes()) return;
    prepare_and_move(false);
    log_turn_after_move();
}

void ComputerMatchPawn::start_move() {
    log_move_asked("computer move");
    if (!start_move_test_passes()) return;
    prepare_and_move(true);
}

// A tap counts only on the human's own turn, after the roll and before a move has started.
// prepare_and_move clears turn_complete and sets move_id to -1, so a second tap on the same roll
// fails here.
bool ComputerMatchPawn::roll_test_passes() const {
    auto* gm = controller();
    return gm && gm->turn_complete && gm->player_turn == player_type && player_type == gm->human_turn &&
           !gm->rolling_dice && can_move_with(gm->dice_value) && gm->manual_turn && gm->move_id >= 0;
}

void ComputerMatchPawn::prepare_and_move(bool AI) {
    auto* gm = controller();
    gm->turn_complete = false;
    // No search may run while this move is played out, even when the turn
    // passes to a computer seat as it starts: the end of the move raises the
    // flag for that seat. (A seat that finished with a six can leave it raised.)
    if (!AI) gm->thread_continue = false;
    // Keeps the face rolled, because the controller's dice_value is overwritten below with the
    // number of steps. The walks receive both: steps to move by, face to decide the next turn.
    const int r = gm->dice_value;
    // Unless the roll keeps the turn, it is passed on before the pawn starts walking. During the
    // walk player_turn may therefore already name the next seat; the landing code takes it back
    // when this seat earns another roll.
    if (rules::keeps_turn_while_walking(r)) gm->player_turn = player_type;
    else board::pass_turn(*gm, player_type, ComputerMatch::get_next_player(player_type));
    gm->dice_value = rules::steps_for(my_total_move, gm->dice_value);
    bounce.set(*anim, false);
    anim->set_bool("move", true);
    // The total the pawn will have on landing: 10 moved and 4 steps give 14. send_home resets the
    // entry to -1 when the pawn is captured.
    gm->destination[player_type - 1][my_id] = gm->dice_value + my_total_move;
    gm->move_id = -1;
    move_forward(my_current_position, gm->dice_value, player_type, AI, r);
}

void ComputerMatchPawn::move_forward(int current_index, int num_of_steps, int current_player, bool AI,
                                     int dice_value) {
    auto* gm = controller();
    gm->rolling_complete = false;
    // The total after the move picks the route. From 49, 2 steps give 51 and stay on the common
    // cells, while 3 give 52 and enter the home column; 57 is home.
    const int a = my_total_move + gm->dice_value;
    if (a <= 51) {
        // send_home reads this length too. Captures happen only on the common walk, so the victim
        // walks back with the common cell count.
        length = board::kCommonCells;
        start_sequence(walk_common_path(current_index, num_of_steps, current_player, AI, dice_value));
        return;
    }
    if (a > 57) return;
    length = board::kHomeColumnCells;
    const int position = gm->board_position_of(current_player);
    if (position < 0 || !paths) return;
    start_sequence(walk_home_column(current_index, num_of_steps, paths->home_column(position),
                                      current_player, AI, dice_value));
}

void ComputerMatchPawn::place_at(engine::Vec2 xy, float depth) {
    object().set_world_position(xy);
    object().depth = depth;
}

void ComputerMatchPawn::put_on_base_spot() { place_at(init_position, init_depth); }

void ComputerMatchPawn::leave_cell(ComputerMatchCell* cell) { board::leave_cell(*this, cell); }

void ComputerMatchPawn::draw_crowd(ComputerMatchCell* cell, bool home_column) {
    board::draw_crowd(cell, position_change, home_column ? board::CrowdLayout::HomeColumn : board::CrowdLayout::Common);
}

Sequence ComputerMatchPawn::walk_common_path(int current_index, int num_of_steps, int current_player, bool AI,
                                             int dice_value) {
    auto* gm = controller();
    auto& cells = paths->common_path_points;
    // 1.-2. Leave the cell the pawn stands on and walk, one cell each 0.2 s.
    int index = current_index;
    co_await board::walk_common(*this, cells, index, num_of_steps, [gm] { gm->sFXManager->PlaySFX(1); });
    // 3.
    anim->set_bool("move", false);
    anim->set_bool("idle2", false);
    // 4. Who rolls next: a six, or a pawn just out of base, rolls again (a capture below too).
    if (!rules::rolls_again(my_total_move, my_total_move + gm->dice_value, gm->dice_value, false)) {
        engine::show(gm->current_disable);
        engine::hide(gm->current_enable);
        gm->rolling_dice = true;
    } else {
        // Takes the turn back, since prepare_and_move may already have passed it to the next seat.
        gm->rolling_dice = true;
        gm->move_dice_to(current_player);
        gm->player_turn = current_player;
    }
    // 5.
    my_current_position = index;
    // Added only after the walk, because the roll-again rule above needs the total from before the
    // move.
    my_total_move += gm->dice_value;
    // 6. Landing, and a capture of a lone pawn of another seat off the safe cells.
    ComputerMatchCell* cell = cells[index];
    // Same order as cell->pieces, so the index returned by captured_on also picks the pawn. This
    // pawn joins the cell only afterwards and is not counted among those standing there.
    std::vector<int> standing;
    for (const Pawn* p : cell->pieces) standing.push_back(p->player_type);
    if (const int victim = rules::captured_on(index, standing, player_type); victim >= 0) {
        Pawn* captured = cell->at(victim);
        cell->remove(captured);
        eat = true;
        gm->announce_capture(cell->object().world_position(), captured->player_type);
        // Stays false while the victim walks back; send_home sets it to true once the seat may
        // roll again.
        gm->rolling_dice = false;
        engine::hide(gm->current_disable);
        engine::show(gm->current_enable);
        gm->sFXManager->PlaySFX(2);
        captured->my_total_move = 0;
        captured->my_current_position = captured->my_initial_index;
        gm->num_of_six = 0;
        cell->add(this);
        // The landing cell is passed on its own, because the victim's my_current_position has just
        // been reset to its start cell.
        start_sequence(send_home(index, captured->my_initial_index, captured, current_player, AI));
        gm->player_turn = current_player;
        // From here on the value means "this seat rolls again", not the face rolled.
        dice_value = 6;
    } else {
        cell->add(this);
    }
    // 7.
    draw_crowd(cell, false);
    // 8. Which kind of turn comes next.
    if (AI && dice_value == 6 && !eat) {
        // A computer seat that rolled a six goes on at once. After a capture the next branch
        // applies even to a computer seat: it holds the search back until send_home sets
        // thread_continue at its end.
        gm->ai_turn_loading = true;
        gm->thread_continue = true;
    } else if (gm->human_turn == gm->player_turn || dice_value == 6 || eat) {
        gm->human_turn_loading = true;
        gm->thread_continue = false;
    } else {
        gm->ai_turn_loading = true;
        gm->thread_continue = true;
    }
    // 9. Hand over, unless the send-home walk will.
    if (eat) {
        // Only one of the two sequences may hand over. The flag is cleared here so that this
        // pawn's next landing does not count as a capture.
        eat = false;
    } else {
        gm->turn_complete = true;
        gm->swap_turn_to_next_player(current_player, gm->player_turn, true);
    }
}

Sequence ComputerMatchPawn::walk_home_column(int current_index, int num_of_steps, Cells* path, int current_player,
                                             bool AI, int dice_value) {
    auto* gm = controller();
    auto& common = paths->common_path_points;
    // 1.-2. Up the home column, or the common cells that are left and then up the column.
    int index = current_index;
    // Needs the total from before the move to tell whether common cells are still ahead, so
    // my_total_move grows only after the walk.
    co_await board::walk_home_column(*this, common, *path, my_total_move, index, num_of_steps,
                                     [gm] { gm->sFXManager->PlaySFX(1); });
    // 3.
    ComputerMatchCell* cell = (*path)[index];
    cell->add(this);
    anim->set_bool("move", false);
    anim->set_bool("idle2", false);
    // Now an index into the home column, no longer into the common cells. my_total_move tells the
    // two apart: above 51 the pawn is in the column.
    my_current_position = index;
    my_total_move += gm->dice_value;
    // 4.
    if (my_total_move == 57) {
        std::string colour;
        if (!object().children().empty())
            if (auto* s = object().children().front()->sprite()) colour = s->image;
        gm->home_reach_anim(object().world_position(), colour);
    }
    // 5.
    if (gm->dice_value == 6) {
        engine::hide(gm->current_disable);
        engine::show(gm->current_enable);
        gm->rolling_dice = true;
        gm->move_dice_to(current_player);
        gm->player_turn = current_player;
    } else {
        engine::show(gm->current_disable);
        engine::hide(gm->current_enable);
        gm->rolling_dice = true;
    }
    // 6.
    draw_crowd(cell, true);
    // 7. Home: another roll, unless the seat has finished.
    if (my_total_move == 57) {
        const bool finished = win_check(current_player);
        // Reaching home earns another roll: from 54, a 3 gives 57 and the local value becomes 6,
        // so step 8 treats it like a six. A real six was already handled in step 5.
        if (gm->dice_value >= 1 && gm->dice_value <= 5 && !finished) {
            dice_value = 6;
            engine::hide(gm->current_disable);
            engine::show(gm->current_enable);
            gm->player_turn = current_player;
            gm->move_dice_to(current_player);
        }
        // A finished seat cannot roll again, so the turn is passed on even after a six, which step
        // 5 had given back to it. The cover and the dice then follow the new player_turn.
        if (finished) {
            engine::hide(gm->objects.container[current_player - 1]);
            board::pass_turn(*gm, current_player, ComputerMatch::get_next_player(current_player));
            engine::show(gm->cover(current_player));
            engine::hide(gm->cover(gm->player_turn));
            gm->move_dice_to(gm->player_turn);
        }
    }
    // 8.
    if (AI && dice_value == 6) {
        gm->ai_turn_loading = true;
        gm->thread_continue = true;
    } else if (gm->human_turn == gm->player_turn || dice_value == 6) {
        gm->human_turn_loading = true;
        gm->thread_continue = false;
    } else {
        gm->ai_turn_loading = true;
        gm->thread_continue = true;
    }
    // 9.
    gm->turn_complete = true;
    gm->swap_turn_to_next_player(current_player, gm->player_turn, true);
}

Sequence ComputerMatchPawn::send_home(int from, int /*to*/, ComputerMatchPawn* obj,
                                                       int current_player, bool AI) {
    auto* gm = controller();
    auto& cells = paths->common_path_points;
    // 1.-3. Walk the captured pawn back along its route to its start cell.
    co_await board::walk_back(*obj, cells, from, obj->my_initial_index, length);
    // 4. Back on its base spot; the capturing seat rolls again.
    engine::hide(gm->current_disable);
    engine::show(gm->current_enable);
    // The capture keeps the turn with the capturing seat whatever it rolled.
    gm->player_turn = current_player;
    gm->move_dice_to(current_player);
    gm->turn_complete = true;
    gm->rolling_dice = true;
    gm->destination[obj->player_type - 1][obj->my_id] = -1;
    obj->my_current_position = obj->my_initial_index;
    obj->my_total_move = 0;
    obj->put_on_base_spot();
    obj->anim->set_bool("idle2", false);
    gm->swap_turn_to_next_player(current_player, gm->player_turn, true);
    // Set only when the victim is back on its base spot with its total cleared. After a computer's
    // capture the search may then run for its extra roll; after a human's it stays off.
    gm->thread_continue = AI;
}

bool ComputerMatchPawn::win_check(int current_player) {
    auto* gm = controller();
    if (!board::seat_finished(*gm, current_player)) return false;
    // The match ends when the human finishes or when just one seat is left: with 4 seats at
    // player_position 3, with 2 seats at 1. winning_player holds the seat that finished last, so a
    // computer seat there means the human has lost.
    if (current_player == gm->human_turn || ComputerMatch::number_of_player == gm->player_position + 1) {
        gm->thread_continue = false;
        gm->winning_player = current_player;
        gm->game_continue = false;
    }
    return true;
}

