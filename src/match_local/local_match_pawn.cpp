#include "match_local/local_match_pawn.h"

#include "board/pawn_rules.h"
#include "board/turn_play.h"
#include "engine/log.h"
#include "match_local/local_match.h"
#include "rules/match_rules.h"

using engine::Sequence;
using engine::wait_real;

namespace {
LocalMatch* controller() { return LocalMatch::gm; }
}  // namespace

void LocalMatchPawn::awake() {
    total_length = 57;
    anim = &object().animator();
    paths = scene().find_component<LocalMatchPaths>();
}

void LocalMatchPawn::start() {
    init_position = object().world_position();
    init_depth = object().depth;
    my_total_move2 = 0;
}

bool LocalMatchPawn::can_move_with(int roll) const { return board::can_move_with(my_total_move2, roll, total_length); }

void LocalMatchPawn::on_pointer_down() {
    if (!paths) return on_mouse_down();
    board::pawn_for_press(*this, paths->common_path_points, [](const Pawn& p) { return p.tap_test_passes(); }).on_mouse_down();
}

std::string LocalMatchPawn::controller_text() const {
    auto* gm = controller();
    return gm ? gm->object().name + " (GameManager_For_4Player)" : "null";
}

bool LocalMatchPawn::tap_test_passes() const {
    auto* gm = controller();
    return gm && gm->player_turn == player_type && !gm->rolling_dice && can_move_with(gm->dice_value) && gm->move_id > 0 &&
           !move_under_way_;
}

void LocalMatchPawn::on_mouse_down() {
    if (auto* gm = controller())
        engine::log("tap on ", board::kColourNames[static_cast<std::size_t>(colour & 3)], " pawn ", my_id, ": turn ",
                    gm->player_turn, ", seat ", player_type, ", rolled ", !gm->rolling_dice, ", dice ", gm->dice_value,
                    ", total ", my_total_move2, ", ", controller_text());
    if (!tap_test_passes()) return;
    if (auto* gm = controller(); gm->online) {   // the server walks it, for this device's own seat only
        if (player_type != LocalMatch::my_player_id) return;
        gm->move_id = -1;
        gm->online->move(my_id);
        return;
    }
    prepare_and_move();
}

void LocalMatchPawn::prepare_and_move() {
    auto* gm = controller();
    // 1.
    const int n = LocalMatch::get_next_player(player_type);
    const int r = gm->dice_value;
    // 2. A six keeps the seat on turn; anything else hands the turn on before the walk.
    if (rules::keeps_turn_while_walking(r)) gm->player_turn = player_type;
    else board::pass_turn(*gm, player_type, n);
    // 3. A pawn leaving base moves one step.
    gm->dice_value = rules::steps_for(my_total_move2, gm->dice_value);
    // 4.
    bounce.set(*anim, false);
    anim->set_bool("move", true);
    // 5.
    gm->destination[player_type - 1][my_id] = gm->dice_value + my_total_move2;
    // 6.
    gm->move_id = -1;
    // 7.
    move_forward(my_current_position, gm->dice_value, player_type, n, false, r);
}

void LocalMatchPawn::move_forward(int current_index, int num_of_steps, int current_player, int next_player,
                                  bool AI, int dice_value) {
    auto* gm = controller();
    gm->rolling_complete = false;
    const int a = my_total_move2 + num_of_steps;
    if (a <= rules::kLastCommonTotal) {
        length = board::kCommonCells;
        engine::log("choose path1:", a);
        move_under_way_ = true;
        start_sequence(wait(walk_common_path(current_index, num_of_steps, current_player, next_player, AI, dice_value),
                            "common path"));
        return;
    }
    if (a > rules::kHomeTotal) return;
    length = board::kHomeColumnCells;
    const int position = gm->board_position_of(current_player);
    if (position < 0 || !paths) return;
    engine::log("choose path2", a);
    move_under_way_ = true;
    start_sequence(wait(walk_home_column(current_index, num_of_steps, paths->home_column(position),
                                           current_player, next_player, AI, dice_value),
                        "home column"));
}

Sequence LocalMatchPawn::wait(Sequence enumerator, std::string kind) {
    enumerators.push_back({std::move(enumerator), kind});
    // A move walks only once the previous one, with its walk back after a
    // capture, has been played out and has handed the token back.
    for (;;) {
        auto* gm = controller();
        if (!gm) co_return;
        if (gm->turn_complete2) {
            gm->turn_complete2 = false;
            engine::log("waiting complete:", kind);
            Sequence next = std::move(enumerators.front().sequence);
            enumerators.pop_front();
            co_await std::move(next);   // the walk is this wait's child: stopping the wait stops it
            co_return;
        }
        engine::log("waiting:", kind);
        co_await engine::next_frame();
    }
}

void LocalMatchPawn::place_at(engine::Vec2 xy, float depth) {
    object().set_world_position(xy);
    object().depth = depth;
}

void LocalMatchPawn::put_on_base_spot() { place_at(init_position, init_depth); }

void LocalMatchPawn::leave_cell(LocalMatchCell* cell) { board::leave_cell(*this, cell); }

void LocalMatchPawn::draw_crowd(LocalMatchCell* cell, bool home_column) {
    board::draw_crowd(cell, position_change,
                      home_column ? board::CrowdLayout::HomeColumn : board::CrowdLayout::LocalCommon);
}

std::string LocalMatchPawn::colour_sprite() const {
    if (object().children().empty()) return {};
    auto* s = object().children().front()->sprite();
    return s ? s->image : std::string();
}

void LocalMatchPawn::empty_timer_bar(int player_id) {
    auto* gm = controller();
    const int position = gm->board_position_of(player_id);
    if (position >= 0 && gm->objects.progress_bar[position]) gm->objects.progress_bar[position]->set_fill(0);
}

Sequence LocalMatchPawn::walk_common_path(int current_index, int num_of_steps, int current_player, int next_player,
                                          bool AI, int dice_value) {
    auto* gm = controller();
    auto& cells = paths->common_path_points;
    const int s = num_of_steps;
    // 1.-2. Leave the cell the pawn stands on and walk, one cell each 0.2 s.
    int index = current_index;
    co_await board::walk_common(*this, cells, index, s, [gm] { gm->play_sfx(1); });
    // 3.
    anim->set_bool("move", false);
    anim->set_bool("idle2", false);
    move_under_way_ = false;
    // 4. The seat rolls again without a capture (a six, or a pawn just out of
    // base) at once; after a capture once the captured pawn is back in base.
    const int from = my_total_move2;
    const bool again = rules::rolls_again(from, from + s, dice_value, false);
    gm->rolling_dice = true;
    if (again) {
        gm->move_dice_to(current_player);
        gm->player_turn = current_player;
        next_player = current_player;
    }
    // 5.
    my_current_position = index;
    my_total_move2 += s;
    // 6. Landing: the pawn the rules capture goes back to base; its total and
    // place are reset when its walk back is over.
    LocalMatchCell* cell = cells[index];
    std::vector<int> standing;
    for (const Pawn* p : cell->pieces) standing.push_back(p->player_type);
    const int victim = rules::captured_on(index, standing, player_type);
    if (victim >= 0) {
        Pawn* captured = cell->at(victim);
        cell->remove(captured);
        eat = true;
        gm->announce_capture(cell->object().world_position(), captured->player_type);
        captured->walking_back = true;
        gm->rolling_dice = false;
        gm->play_sfx(2);
        gm->num_of_six = 0;
        cell->add(this);
        start_sequence(send_home(index, captured->my_initial_index, captured, dice_value,
                                 !again && rules::rolls_again(from, my_total_move2, dice_value, true), current_player,
                                 next_player, AI));
    } else {
        cell->add(this);
    }
    // 7.
    draw_crowd(cell, false);
    // 8. The walk back ends the turn after a capture.
    if (eat) {
        eat = false;
    } else {
        set_next_player_turn(dice_value, current_player, next_player, AI);
        gm->turn_complete2 = true;
    }
    // 9.
    engine::log("turn complete");
}

Sequence LocalMatchPawn::walk_home_column(int current_index, int num_of_steps, Cells* path, int current_player,
                                          int next_player, bool AI, int dice_value) {
    auto* gm = controller();
    auto& common = paths->common_path_points;
    const int s = num_of_steps;
    // 1.-2. Up the home column, or the common cells that are left and then up the column.
    int index = current_index;
    co_await board::walk_home_column(*this, common, *path, my_total_move2, index, s, [gm] { gm->play_sfx(1); });
    // 3.
    LocalMatchCell* cell = (*path)[index];
    cell->add(this);
    anim->set_bool("move", false);
    anim->set_bool("idle2", false);
    move_under_way_ = false;
    my_current_position = index;
    my_total_move2 += s;
    // 4.
    if (my_total_move2 == rules::kHomeTotal) gm->home_reach_anim(object().world_position(), colour_sprite());
    // 5. A six, or a pawn reaching home, rolls again.
    gm->rolling_dice = true;
    if (rules::rolls_again(my_total_move2 - s, my_total_move2, dice_value, false)) {
        gm->move_dice_to(current_player);
        gm->player_turn = current_player;
        next_player = current_player;
    }
    // 6.-7.
    draw_crowd(cell, true);
    // 8.
    if (gm->player_turn != current_player) empty_timer_bar(current_player);
    // 9. A seat that has finished plays no more.
    if (win_check(current_player)) {
        engine::hide(gm->objects.container[current_player - 1]);
        board::pass_turn(*gm, current_player, LocalMatch::get_next_player(current_player));
    }
    // 10.
    set_turn(dice_value, current_player, next_player, AI);
    // 11.
    engine::log("turn complete");
    gm->turn_complete2 = true;
}

Sequence LocalMatchPawn::send_home(int from, int to, LocalMatchPawn* obj,
                                                   int dice_value, bool turn_comes_back, int current_player,
                                                   int next_player, bool AI) {
    auto* gm = controller();
    auto& cells = paths->common_path_points;
    // Walk the captured pawn back along its route to its start cell.
    co_await board::walk_back(*obj, cells, from, to, length);
    // 1. The capturing seat rolls again: the turn comes back to it (with a six it is on turn already).
    if (turn_comes_back) {
        gm->player_turn = current_player;
        next_player = current_player;
        gm->move_dice_to(current_player);
    }
    // 2.-3.
    gm->rolling_dice = true;
    set_next_player_turn(dice_value, current_player, next_player, AI);
    // 4.
    gm->destination[obj->player_type - 1][obj->my_id] = -1;
    obj->my_current_position = obj->my_initial_index;
    obj->my_total_move2 = 0;
    obj->walking_back = false;
    obj->put_on_base_spot();
    obj->anim->set_bool("idle2", false);
    // 5.
    gm->turn_complete2 = true;
}

void LocalMatchPawn::set_next_player_turn(int dice_value, int current_player, int next_player,
                                                          bool AI) {
    auto* gm = controller();
    if (current_player != gm->player_turn) {
        engine::log("Now Change Player", gm->player_turn);
        empty_timer_bar(current_player);
    }
    set_turn(dice_value, current_player, next_player, AI);
}

void LocalMatchPawn::set_turn(int /*dice_value*/, int /*current_player*/, int /*next_player*/,
                                              bool /*AI*/) {
    controller()->init_human_new_turn();
}

bool LocalMatchPawn::win_check(int current_player) {
    auto* gm = controller();
    if (!board::seat_finished(*gm, current_player)) return false;
    if (rules::match_over(LocalMatch::number_of_player, gm->player_position)) {
        gm->game_over = true;
        gm->winningPlayer = current_player;
    }
    gm->show_position_panel(current_player);
    return true;
}

