#pragma once
// The parts of a pawn's move that both matches' pawn classes share, written
// once over the pawn type: leaving a cell, drawing a crowd, and taking the
// pawn of another seat out of a cell's list.
#include <vector>

#include "board/board_layout.h"
#include "engine/math.h"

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

// The first pawn of another seat than `player_type`, taken out of the list; none when all are the seat's own.
template <typename Pawn>
Pawn* remove_other_seat(std::vector<Pawn*>& pieces, int player_type) {
    for (auto it = pieces.begin(); it != pieces.end(); ++it) {
        if ((*it)->player_type != player_type) {
            Pawn* p = *it;
            pieces.erase(it);
            return p;
        }
    }
    return nullptr;
}

}  // namespace board
