#include "rules/match_rules.h"

#include <algorithm>

namespace rules {

namespace {
std::size_t row(int seat) { return static_cast<std::size_t>(seat - 1); }
}  // namespace

bool is_safe_cell(int cell) { return std::find(kSafeCells.begin(), kSafeCells.end(), cell) != kSafeCells.end(); }

int cell_of(int seat, int total) {
    if (seat < 1 || seat > 4 || total < 1 || total > kLastCommonTotal) return -1;
    return (kInitialIndex[row(seat)] + total + kCommonCells) % kCommonCells;
}

SeatPawns Match::seat_pawns(int seat) const {
    SeatPawns out;
    out.totals = totals[row(seat)];
    return out;
}

int Match::progress(int seat) const {
    int sum = 0;
    for (int t : totals[row(seat)]) sum += t;
    return sum;
}

Match new_match(std::span<const int> seats, int first) {
    Match m;
    for (int seat : seats) m.win[row(seat)] = -1;
    // The turn order starts at the first seat on turn and goes up the ids, as the seats are seated.
    for (int k = 0; k < 4; ++k) {
        const int seat = (first - 1 + k) % 4 + 1;
        if (m.win[row(seat)] == -1) m.turn_order.push_back(seat);
    }
    m.turn = first;
    return m;
}

bool may_move(const Match& m, int pawn, int face) {
    return !m.over && pawn >= 0 && pawn < 4 && face >= 1 && face <= 6 &&
           can_move_with(m.total(m.turn, pawn), face, kHomeTotal);
}

bool any_move(const Match& m, int face) {
    for (int k = 0; k < 4; ++k)
        if (may_move(m, k, face)) return true;
    return false;
}

void pass_turn(Match& m, int next) {
    m.turn = next;
    m.sixes = 0;
    // Up to three seats in a row may be out: the ids from the one on turn, 1 after 4.
    for (int k : {1, 2, 3, 4, 1, 2, 3}) {
        if (m.turn == k && m.win[row(k)] >= 0) m.turn = next_seat(k);
    }
}

RollResult roll(Match& m, int face) {
    RollResult r;
    r.face = face;
    // A six counts toward three in a row; any other face starts the count again.
    m.sixes = face == 6 ? m.sixes + 1 : 0;
    const SeatPawns pawns = m.seat_pawns(m.turn);
    if (!any_move(m, face) || m.sixes >= 3) {
        // The turn is lost: no pawn can walk the face, or it is the third six in a row.
        r.lost = true;
        r.three_sixes = m.sixes >= 3;
        pass_turn(m, next_seat(m.turn));
        return r;
    }
    r.automatic = automatic_move(pawns, face, kHomeTotal);
    r.forced = forced_move(pawns, face, kHomeTotal);
    return r;
}

MoveResult move(Match& m, int pawn, int face) {
    MoveResult out;
    const int seat = m.turn;
    auto& totals = m.totals[row(seat)];
    out.seat = seat;
    out.pawn = pawn;
    out.from = totals[static_cast<std::size_t>(pawn)];
    // A pawn leaving base steps onto its start cell, whatever the six.
    const int steps = out.from == 0 ? 1 : face;
    out.to = out.from + steps;
    totals[static_cast<std::size_t>(pawn)] = out.to;

    // A six keeps the seat on turn; any other face hands the turn on before the walk.
    if (face == 6) m.turn = seat;
    else pass_turn(m, next_seat(seat));

    if (out.to <= kLastCommonTotal) {
        // A six, or a pawn just out of base, rolls again.
        if (face == 6 || out.from == 0) m.turn = seat;
        // Landing on a cell that is not a star, where one pawn of another seat
        // stands alone, captures it: back to base, and the capturer rolls again
        // with its count of sixes started afresh. Two or more pawns (or a pawn
        // of the mover's own seat) on the cell are left standing.
        const int cell = cell_of(seat, out.to);
        if (!is_safe_cell(cell)) {
            int standing = 0, victim_seat = 0, victim_pawn = -1;
            for (int s = 1; s <= 4; ++s) {
                for (int k = 0; k < 4; ++k) {
                    if (s == seat && k == pawn) continue;
                    if (cell_of(s, m.total(s, k)) != cell) continue;
                    ++standing;
                    victim_seat = s;
                    victim_pawn = k;
                }
            }
            if (standing == 1 && victim_seat != seat) {
                m.totals[row(victim_seat)][static_cast<std::size_t>(victim_pawn)] = 0;
                out.captured_seat = victim_seat;
                out.captured_pawn = victim_pawn;
                m.sixes = 0;
                m.turn = seat;
            }
        }
        m.arrived[row(seat)][static_cast<std::size_t>(pawn)] = ++m.arrivals;
    } else {
        // Up the home column: a six, or a pawn reaching home, rolls again.
        if (face == 6 || out.to == kHomeTotal) m.turn = seat;
        // All four pawns home: the seat takes the next place and plays no
        // more; with one seat left playing the match is over.
        if (std::all_of(totals.begin(), totals.end(), [](int t) { return t == kHomeTotal; })) {
            m.places_taken += 1;
            m.win[row(seat)] = m.places_taken;
            out.place = m.places_taken;
            if (m.players() == m.places_taken + 1) m.over = true;
            pass_turn(m, next_seat(seat));
        }
    }
    out.again = !m.over && m.turn == seat;
    out.over = m.over;
    return out;
}

}  // namespace rules
