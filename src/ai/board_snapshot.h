#pragma once
// The live board as it stood when it was copied: each common path cell's
// pawns in arrival order and each pawn's position fields, as plain values.
// The search of a computer seat runs on a thread of its own and reads this
// copy, never the live objects; the frame loop's thread takes it between
// frames, when the search begins.
#include <array>
#include <algorithm>
#include <vector>

#include "ai/live_board.h"

namespace ai {

class BoardSnapshot : public LiveBoard {
public:
    void take(const LiveBoard& live);

    int cell_count() const override { return static_cast<int>(cells_.size()); }
    int cell_size(int cell) const override { return static_cast<int>(cells_[cell].size()); }
    LivePawn cell_pawn(int cell, int k) const override { return cells_[cell][k]; }
    LivePawn pawn(int seat_row, int pawn_index) const override { return pawns_[seat_row][pawn_index]; }

private:
    std::vector<std::vector<LivePawn>> cells_;
    std::array<std::array<LivePawn, 4>, 4> pawns_{};
};

}  // namespace ai
