#pragma once
// Helpers shared by the search tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "ai/search_board.h"
#include "fixture_board.h"

namespace ai::testing {

// The entries of one search board cell, sorted: a cell compared as a multiset.
inline std::vector<Entry> sorted_entries(const Cell& cell) {
    std::vector<Entry> entries(cell.occupants.begin(), cell.occupants.end());
    std::sort(entries.begin(), entries.end());
    return entries;
}

inline std::vector<Entry> sorted_entries(const std::vector<std::pair<int, int>>& cell) {
    std::vector<Entry> entries;
    for (const auto& [row, k] : cell) entries.push_back({row, k});
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The search board holds the live position: the same entries per cell (in any
// order), the same totals and places.
inline ::testing::AssertionResult holds_live_position(const SearchBoard& search, const FixtureBoard& live) {
    for (int i = 0; i < 52; ++i) {
        if (sorted_entries(search.cells[i]) != sorted_entries(live.cells[i]))
            return ::testing::AssertionFailure() << "cell " << i << " differs";
    }
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            const Pawn& p = search.pawns[r][k];
            const LivePawn& q = live.pawns[r][k];
            if (p.my_total_move != q.my_total_move || p.my_current_index != q.my_current_position)
                return ::testing::AssertionFailure()
                       << "pawn (" << r << "," << k << ") total " << p.my_total_move << " index "
                       << p.my_current_index << ", live " << q.my_total_move << " " << q.my_current_position;
        }
    }
    return ::testing::AssertionSuccess();
}

// Cells on which the entry [row, k] stands.
inline std::vector<int> cells_holding(const SearchBoard& search, int row, int k) {
    std::vector<int> found;
    for (int i = 0; i < 52; ++i)
        for (const Entry& e : search.cells[i].occupants)
            if (e == Entry{row, k}) found.push_back(i);
    return found;
}

}  // namespace ai::testing
