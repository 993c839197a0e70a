#pragma once
// The parts of a pawn's move that both matches' pawn classes share, written
// once over the pawn type: leaving a cell, drawing a crowd, the pawn a press
// on a crowd is meant for, the walks along the common cells (forward and a
// captured pawn's walk back), and a seat's finish (as the rules have it).
#include <algorithm>
#include <vector>

#include "board/board_layout.h"
#include "engine/math.h"
#include "engine/sequence.h"
#include "rules/match_rules.h"

namespace board {

enum class CrowdLayout { Common, LocalCommon, HomeColumn };

// Takes `self` out of the cell's list; a pawn left alone there stands on the centre again.
template <typename Pawn, typename CellT>
void leave_cell(Pawn& self, CellT* cell) {
    if (!cell) return;
    cell->remove(&self);
    if (cell->count() == 1) {
        Pawn* left = cell->at(0);
        left->anim->set_bool("idle2", false);
        left->place_at(cell->world_xy(), cell->local_depth());
    }
}

// Places the pawns sharing a cell side by side, in the order they arrived.
template <typename CellT>
void draw_crowd(CellT* cell, float position_change, CrowdLayout layout) {
    const int n = cell->count();
    if (n == 1) {
        cell->at(0)->anim->set_bool("idle2", false);
        return;
    }
    for (int k = 0; k < n; ++k) {
        auto* p = cell->at(k);
        p->anim->set_bool("idle2", true);
        Offset o;
        const bool placed = layout == CrowdLayout::HomeColumn    ? home_stack_offset(n, k, &o)
                            : layout == CrowdLayout::LocalCommon ? local_common_stack_offset(n, k, &o)
                                                                 : common_stack_offset(n, k, &o);
        if (!placed) continue;
        const engine::Vec2 c = cell->world_xy();
        p->place_at({c.x + o.dx * position_change, c.y + o.dy * position_change}, cell->local_depth() + o.dz);
    }
}

// The pawn a press on `pressed` is meant for. A crowd draws its pawns over
// one another, so the press lands on whichever is drawn on top, often another
// seat's pawn that cannot move now. The press is the cell's: it goes to
// `pressed` when `choosable` takes it, else to a pawn on the same common cell
// that it takes (home columns hold one seat's pawns), else to `pressed`, which
// ignores it.
template <typename Pawn, typename CellT, typename Choosable>
Pawn& pawn_for_press(Pawn& pressed, const std::vector<CellT*>& common_cells, Choosable&& choosable) {
    if (choosable(pressed)) return pressed;
    for (CellT* cell : common_cells) {
        if (std::find(cell->pieces.begin(), cell->pieces.end(), &pressed) == cell->pieces.end()) continue;
        for (Pawn* p : cell->pieces)
            if (choosable(*p)) return *p;
        break;
    }
    return pressed;
}

// The pawn leaves the cell at `index` (none before it leaves base) and walks
// `steps` common cells on, one each 0.2 s, `step_sound` at each; `index` ends
// on the cell reached. The walks of both matches await it as their child.
template <typename Pawn, typename CellT, typename Sound>
engine::Sequence walk_common(Pawn& pawn, std::vector<CellT*>& cells, int& index, int steps, Sound step_sound) {
    if (index >= 0) pawn.leave_cell(cells[static_cast<std::size_t>(index)]);
    for (int step = 0; step < steps; ++step) {
        index = (index + 1) % pawn.length;
        step_sound();
        CellT* cell = cells[static_cast<std::size_t>(index)];
        pawn.place_at(cell->world_xy(), cell->local_depth());
        co_await engine::wait_real(0.2);
    }
}

// The pawn walks `steps` towards home, one cell each 0.2 s, `step_sound` at
// each. In its home column (`total` past 51, or entered before) it walks on up
// the column from `index`; otherwise it walks the common cells left up to its
// column's entry, then up the column (not waiting on the last cell, home).
// `index` ends on the column cell reached.
template <typename Pawn, typename CellT, typename Sound>
engine::Sequence walk_home_column(Pawn& pawn, std::vector<CellT*>& common, std::vector<CellT*>& column, int total,
                                  int& index, int steps, Sound step_sound) {
    auto place = [&pawn](CellT* cell) { pawn.place_at(cell->world_xy(), cell->local_depth()); };
    if (!pawn.first_move_in_different_path || total > 51) {
        if (index >= 0 && index < static_cast<int>(column.size())) pawn.leave_cell(column[static_cast<std::size_t>(index)]);
        for (int step = 0; step < steps; ++step) {
            ++index;
            place(column[static_cast<std::size_t>(index)]);
            step_sound();
            co_await engine::wait_real(0.2);
            if (index >= 5) break;
        }
        co_return;
    }
    pawn.leave_cell(common[static_cast<std::size_t>(pawn.my_current_position)]);
    index = pawn.my_current_position;
    const int left = 51 - total;
    for (int step = 0; step < left; ++step) {
        index = (index + 1) % kCommonCells;
        place(common[static_cast<std::size_t>(index)]);
        step_sound();
        co_await engine::wait_real(0.2);
    }
    index = -1;
    for (int step = 0; step < steps - left; ++step) {
        ++index;
        place(column[static_cast<std::size_t>(index)]);
        step_sound();
        if (index < 5) co_await engine::wait_real(0.2);
    }
    pawn.first_move_in_different_path = false;
}

// A captured pawn walks back from cell `from` along its route, a cell each
// 0.05 s, to the cell after `start` (its start cell).
template <typename Pawn, typename CellT>
engine::Sequence walk_back(Pawn& captured, std::vector<CellT*>& cells, int from, int start, int length) {
    int index = from;
    do {
        index -= 1;
        if (index == -1) index = length - 1;
        captured.place_at(cells[static_cast<std::size_t>(index)]->world_xy(),
                          cells[static_cast<std::size_t>(index)]->world_depth());
        co_await engine::wait_real(0.05);
    } while (index != start + 1);
}

// All four pawns of `seat` are home: the seat takes the next place (`win`).
template <typename Controller>
bool seat_finished(Controller& gm, int seat) {
    if (!rules::seat_home(gm.destination[static_cast<std::size_t>(seat - 1)])) return false;
    gm.player_position += 1;
    gm.win[static_cast<std::size_t>(seat - 1)] = gm.player_position;
    return true;
}

}  // namespace board
