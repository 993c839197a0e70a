#pragma once
// A match of two to four seats as plain values, and its rules: rolling,
// moving a pawn with its capture, the rolls again, three sixes in a row, the
// hand-over of the turn past finished seats, the finishing places and the end.
// Every rule here is the local (pass and play) match's, played without its
// walks and pauses: a move is applied at once, so a captured pawn is back in
// base when the move returns.
//
// Seats are player ids 1..4 (red, green, yellow, blue); the turn goes from
// one id to the next, 1 after 4. A pawn's total is the cells it has walked:
// 0 in base, 1..51 on the common cells, 52..56 up its seat's home column, 57
// home. Seat s sits at board position s - 1: the board the local match turns
// so that another colour lies at position 0 has the same safe cells and the
// same distances between seats, so every capture falls alike.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "rules/pawn_moves.h"

namespace rules {

inline constexpr int kCommonCells = 52;
inline constexpr int kLastCommonTotal = 51;  // further on, a pawn is in its home column
inline constexpr int kHomeTotal = 57;
// The star cells: a pawn standing there is never captured (each seat's start cell is one).
inline constexpr std::array<int, 8> kSafeCells{0, 8, 13, 21, 26, 34, 39, 47};
// The cell before each board position's start cell; a pawn at total t (1..51)
// stands on cell (initial index + t) mod 52.
inline constexpr std::array<int, 4> kInitialIndex{-1, 38, 25, 12};

bool is_safe_cell(int cell);
// The common cell of a pawn of `seat` at `total`; -1 in base or in the home column.
int cell_of(int seat, int total);
// The next player id in turn order (1 after 4), whether it plays or not.
inline int next_seat(int seat) { return seat == 4 ? 1 : seat + 1; }

// The single decisions of a turn, which `roll` and `move` below are made of
// and which the local match's walks ask one at a time.

// The count of sixes in a row once `face` is rolled: a six adds one, any other face starts again.
inline int count_sixes(int sixes, int face) { return face == 6 ? sixes + 1 : 0; }
// The third six in a row loses the turn.
inline bool three_sixes(int sixes) { return sixes >= 3; }
// A roll loses the turn when no pawn can walk it, or when it is the third six in a row.
inline bool turn_lost(bool any_pawn_may_move, int sixes) { return !any_pawn_may_move || three_sixes(sixes); }
// The cells a pawn `total` along walks with `face`: one out of base (onto its start cell), whatever the six.
inline int steps_for(int total, int face) { return total == 0 ? 1 : face; }
// While a pawn walks a six its seat keeps the turn; with any other face the
// turn goes on to the next seat (and comes back on landing where rolls_again says).
inline bool keeps_turn_while_walking(int face) { return face == 6; }
// Whether the seat rolls again after a pawn walked `face` from `from` to
// `to`: a six always; on the common cells a pawn just out of base, or a
// capture; up the home column a pawn reaching home.
inline bool rolls_again(int from, int to, int face, bool captured) {
    if (keeps_turn_while_walking(face)) return true;
    if (to <= kLastCommonTotal) return from == 0 || captured;
    return to == kHomeTotal;
}
// The pawn a pawn of `mover` captures on landing on common cell `cell`, of
// `standing`, the seats of the pawns already there: its index, or -1. Off the
// star cells a single pawn of another seat is captured; two or more pawns (or
// a pawn of the mover's own seat) are left standing.
int captured_on(int cell, std::span<const int> standing, int mover);
// A seat with all four pawns home has finished.
inline bool seat_home(const std::array<int, 4>& totals) {
    for (int t : totals)
        if (t != kHomeTotal) return false;
    return true;
}
// With one seat of `players` left playing the match is over.
inline bool match_over(int players, int places_taken) { return players == places_taken + 1; }
// The seat that takes the turn handed to `next`, passing over the seats that
// are out (`out(seat)`: finished or not taking part). Up to three seats in a
// row may be out: the ids from the one handed the turn, 1 after 4.
template <typename IsOut>
int seat_taking_turn(int next, IsOut&& out) {
    for (int k : {1, 2, 3, 4, 1, 2, 3}) {
        if (next == k && out(k)) next = next_seat(k);
    }
    return next;
}

struct Match {
    // By player id - 1: -1 while the seat plays, 0 when it takes no part, 1.. its finishing place.
    std::array<int, 4> win{0, 0, 0, 0};
    // By player id - 1, then pawn 0..3.
    std::array<std::array<int, 4>, 4> totals{};
    // When each pawn last came to stand on its common cell: a crowd's pawns in arrival order.
    std::array<std::array<std::uint32_t, 4>, 4> arrived{};
    std::uint32_t arrivals = 0;
    std::vector<int> turn_order;  // the seats that take part, from the first seat on turn
    int places_taken = 0;         // seats finished so far
    int turn = 1;                 // the seat on turn
    int sixes = 0;                // sixes in a row of the seat on turn
    bool over = false;

    int players() const { return static_cast<int>(turn_order.size()); }
    bool plays(int seat) const { return seat >= 1 && seat <= 4 && win[static_cast<std::size_t>(seat - 1)] == -1; }
    int total(int seat, int pawn) const {
        return totals[static_cast<std::size_t>(seat - 1)][static_cast<std::size_t>(pawn)];
    }
    SeatPawns seat_pawns(int seat) const;
    // The cells walked by the seat's four pawns: how the places of seats still playing are ranked.
    int progress(int seat) const;
};

// A match of `seats` (two to four distinct player ids), all pawns in base,
// `first` on turn; `first` must be one of them.
Match new_match(std::span<const int> seats, int first);

// Whether pawn `pawn` of the seat on turn may walk `face`.
bool may_move(const Match& m, int pawn, int face);
bool any_move(const Match& m, int face);

struct RollResult {
    int face = 0;
    bool lost = false;         // the turn is lost: no pawn can walk the face, or the third six in a row
    bool three_sixes = false;
    int automatic = -1;        // the pawn the roll moves without a choice (automatic_move), -1: a choice
    int forced = -1;           // the pawn a time-out moves (forced_move)
};

// The seat on turn rolled `face` (1..6). A lost turn passes the turn on here.
RollResult roll(Match& m, int face);

struct MoveResult {
    int seat = 0;
    int pawn = 0;
    int from = 0;
    int to = 0;
    int captured_seat = 0;  // 0: nothing captured
    int captured_pawn = -1;
    bool again = false;     // the same seat rolls again
    int place = 0;          // the seat finished in this place (0: it did not)
    bool over = false;      // the match ended with this move
};

// Pawn `pawn` of the seat on turn walks `face`, which may_move allows: the
// capture, the roll again or the hand-over of the turn, the finish.
MoveResult move(Match& m, int pawn, int face);

// The turn goes to `next`, passing over the seats that are out (finished or
// not taking part); the seat that takes it counts its sixes afresh.
void pass_turn(Match& m, int next);

}  // namespace rules
