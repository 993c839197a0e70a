#pragma once
// Which pawn a roll may move, and the moves a roll makes without a choice:
// the rules of a single pawn's walk, alike in every match.
#include <array>
#include <cstddef>

namespace rules {

// A pawn `total` cells along may walk `roll`: out of base only with a six, and
// never past the last cell of its home column.
inline bool can_move_with(int total, int roll, int total_length) {
    return (total > 0 || roll == 6) && total + roll <= total_length;
}

// A seat's four pawns as the automatic and forced moves see them.
struct SeatPawns {
    std::array<int, 4> totals{};         // cells walked; 0 in base
    std::array<bool, 4> walking_back{};  // captured, on the way back to base
};

// The pawn a roll moves without a tap, or -1 when the player has a choice:
// the one pawn out that can walk the roll (unless a six could also bring a
// pawn out of base), or, with none out that can, the first pawn in base.
inline int automatic_move(const SeatPawns& seat, int roll, int total_length) {
    int can_walk = 0, last = -1, in_base = 0;
    for (int k = 0; k < 4; ++k) {
        const int total = seat.totals[static_cast<std::size_t>(k)];
        if (total >= 1 && total + roll <= total_length) {
            ++can_walk;
            last = k;
        }
        if (total == 0) ++in_base;
    }
    if (can_walk == 0 && in_base > 0) {
        for (int k = 0; k < 4; ++k)
            if (seat.totals[static_cast<std::size_t>(k)] == 0) return k;
    }
    if (can_walk == 1 && (in_base == 0 || roll != 6)) return last;
    return -1;
}

// The pawn a time-out moves for a player who rolled and did not choose: the
// first that may walk the roll, passing over a captured pawn on its way back
// (its total is not reset yet); -1 when none may.
inline int forced_move(const SeatPawns& seat, int roll, int total_length) {
    for (std::size_t k = 0; k < 4; ++k)
        if (!seat.walking_back[k] && can_move_with(seat.totals[k], roll, total_length)) return static_cast<int>(k);
    return -1;
}

}  // namespace rules
