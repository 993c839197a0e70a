#pragma once
// A plain live board for the search tests and the benchmark: the pawn grid and
// each common path cell's list, kept consistent by `place`, or bent
// on purpose through the public fields to break the invariants.
#include <algorithm>
#include <array>
#include <random>
#include <utility>
#include <vector>

#include "ai/live_board.h"

namespace ai::testing {

// my_initial_index by board position.
inline constexpr std::array<int, 4> initial_index_of_position = {-1, 38, 25, 12};

class FixtureBoard : public LiveBoard {
public:
    // Seats the human at board position 0; the other player ids follow in turn order.
    explicit FixtureBoard(int human_seat = 1) {
        for (int r = 0; r < 4; ++r) {
            const int position = (r + 1 - human_seat + 4) % 4;
            for (int k = 0; k < 4; ++k) {
                LivePawn& p = pawns[r][k];
                p.my_id = k;
                p.player_type = r + 1;
                p.my_initial_index = initial_index_of_position[position];
                p.my_current_position = p.my_initial_index;
                p.my_total_move = 0;
            }
        }
    }

    // Puts pawn `pawn` of `player_id` at `total` as if it had walked there: its
    // place, and its entry at the end of its cell's list while on the common path.
    void place(int player_id, int pawn, int total) {
        LivePawn& p = pawns[player_id - 1][pawn];
        lift(player_id, pawn);
        p.my_total_move = total;
        if (total == 0) {
            p.my_current_position = p.my_initial_index;
        } else if (total <= 51) {
            p.my_current_position = (p.my_initial_index + total + 52) % 52;
            cells[p.my_current_position].push_back({player_id - 1, pawn});
        } else {
            p.my_current_position = total - 52;
        }
    }

    // Takes the pawn's entry off every cell (the pawn keeps its fields).
    void lift(int player_id, int pawn) {
        for (auto& cell : cells)
            std::erase(cell, std::pair<int, int>{player_id - 1, pawn});
    }

    int cell_of(int player_id, int pawn) const { return pawns[player_id - 1][pawn].my_current_position; }

    int cell_count() const override { return reported_cell_count; }
    int cell_size(int cell) const override { return static_cast<int>(cells[cell].size()); }
    LivePawn cell_pawn(int cell, int k) const override {
        const auto [row, index] = cells[cell][k];
        if (row >= 0 && row < 4 && index >= 0 && index < 4) return pawns[row][index];
        LivePawn stray;
        stray.player_type = row + 1;
        stray.my_id = index;
        return stray;
    }
    LivePawn pawn(int seat_row, int pawn_index) const override { return pawns[seat_row][pawn_index]; }

    std::array<std::array<LivePawn, 4>, 4> pawns{};
    std::array<std::vector<std::pair<int, int>>, 52> cells{};  // [seat row, pawn index] in arrival order
    int reported_cell_count = 52;
};

// One searched position: the board and the two seats of the search.
struct Position {
    FixtureBoard board;
    int current_player = 2;
    int opponent_player = 1;
};

// A varied legal position: human and searching seat among 1..4, the other seats
// seated or not, random totals (mostly on the common path), pawns placed in a
// random order so that crowded cells list them in any order. The searching
// seat has at least one pawn out of base. With `spread` below 52 the pawns on
// the common path stand within that many cells of each other: many captures.
inline Position random_position(std::mt19937_64& rng, int spread = 52) {
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Position position;
    position.opponent_player = uniform(1, 4);
    position.current_player = (position.opponent_player - 1 + uniform(1, 3)) % 4 + 1;
    position.board = FixtureBoard(position.opponent_player);

    std::vector<std::pair<int, int>> order;
    for (int seat = 1; seat <= 4; ++seat) {
        const bool seated = seat == position.current_player || seat == position.opponent_player || uniform(0, 1) == 1;
        if (!seated) continue;
        for (int k = 0; k < 4; ++k) order.emplace_back(seat, k);
    }
    std::shuffle(order.begin(), order.end(), rng);
    const int first_cell = uniform(0, 51);
    for (const auto& [seat, k] : order) {
        const int roll = uniform(0, 99);
        int total = 0;
        if (roll >= 25 && roll < 90) {
            const int initial = position.board.pawns[seat - 1][k].my_initial_index;
            do {
                const int cell = (first_cell + uniform(0, spread - 1)) % 52;
                total = (cell - initial + 52) % 52;
            } while (total == 0);
        }
        if (roll >= 90) total = uniform(52, 57);
        position.board.place(seat, k, total);
    }
    auto& searching = position.board.pawns[position.current_player - 1];
    const bool any_out = std::any_of(searching.begin(), searching.end(),
                                     [](const LivePawn& p) { return p.my_total_move > 0; });
    if (!any_out) position.board.place(position.current_player, uniform(0, 3), uniform(1, 51));
    return position;
}

}  // namespace ai::testing
