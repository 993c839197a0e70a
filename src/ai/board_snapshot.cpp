/*
 * Copies a live board cell by cell and pawn by pawn, reusing the storage of the previous copy.
 */
#include "ai/board_snapshot.h"

namespace ai {

void BoardSnapshot::take(const LiveBoard& live) {
    // A negative count gives no cells; cells that survive the resize still hold old pawns until
    // cleared below.
    cells_.resize(static_cast<std::size_t>(std::max(0, live.cell_count())));
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        std::vector<LivePawn>& cell = cells_[i];
        cell.clear();
        const int n = live.cell_size(static_cast<int>(i));
        for (int k = 0; k < n; ++k) cell.push_back(live.cell_pawn(static_cast<int>(i), k));
    }
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) pawns_[r][k] = live.pawn(r, k);
}

}  // namespace ai
