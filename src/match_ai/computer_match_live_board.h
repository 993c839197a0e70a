/*
 * Shows the search's copy step the live pawns and cells, each pawn reduced to five values. Each
 * call reads the current state, so a copy is consistent only if no pawn moves while it is taken.
 */
#pragma once
// The live board of the match as the search sees it in its copy step.
#include <array>

#include "ai/live_board.h"
#include "match_ai/computer_match_pawn.h"

class ComputerMatchLiveBoard : public ai::LiveBoard {
public:
    using Grid = std::array<std::array<ComputerMatchPawn*, 4>, 4>;
    ComputerMatchLiveBoard(const ComputerMatchPaths& holder, const Grid& pawns) : holder_(holder), pawns_(pawns) {}

    int cell_count() const override { return static_cast<int>(holder_.common_path_points.size()); }
    int cell_size(int cell) const override { return holder_.common_path_points[cell]->count(); }
    ai::LivePawn cell_pawn(int cell, int k) const override { return view(*holder_.common_path_points[cell]->at(k)); }
    ai::LivePawn pawn(int row, int k) const override { return view(*pawns_[row][k]); }

private:
    static ai::LivePawn view(const ComputerMatchPawn& p) {
        return {p.my_id, p.player_type, p.my_total_move, p.my_initial_index, p.my_current_position};
    }
    // Held by reference: the paths component and the pawn grid must outlive this object.
    const ComputerMatchPaths& holder_;
    const Grid& pawns_;
};
