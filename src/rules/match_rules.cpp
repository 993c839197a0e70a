/*
 * Plays a match on a plain Match value that the caller holds and passes in. A turn is a roll,
 * which counts sixes and either loses the turn or reports the pawn that moves without a choice,
 * then a move, which updates totals, captures and finishing places and settles who rolls next.
 * Both hand the turn over through pass_turn, so finished and absent seats are skipped in one
 * place. It tells them by `win`, which must be up to date before the turn is passed.
 */
#include "rules/match_rules.h"

#include <algorithm>
#include <utility>

namespace rules {

namespace {
std::size_t row(int seat) { return static_cast<std::size_t>(seat - 1); }
}  // namespace

bool is_safe_cell(int cell) { return std::find(kSafeCells.begin(), kSafeCells.end(), cell) != kSafeCells.end(); }

// Each seat's walk is shifted onto the shared ring: seat 2 at total 14 gives (38 + 14 + 52) % 52 =
// 0, the cell where seat 1 starts.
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
    // Seats are marked before the turn order is built, since the loop below picks those at -1;
    // with four seats, first = 3 gives 3, 4, 1, 2.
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

int captured_on(int cell, std::span<const int> standing, int mover) {
    if (is_safe_cell(cell) || standing.size() != 1 || standing[0] == mover) return -1;
    return 0;
}

void pass_turn(Match& m, int next) {
    m.turn = seat_taking_turn(next, [&m](int seat) { return m.win[row(seat)] >= 0; });
    m.sixes = 0;
}

RollResult roll(Match& m, int face) {
    RollResult r;
    r.face = face;
    m.sixes = count_sixes(m.sixes, face);
    const SeatPawns pawns = m.seat_pawns(m.turn);
    if (turn_lost(any_move(m, face), m.sixes)) {
        r.lost = true;
        // Read before pass_turn, which sets the count back to 0.
        r.three_sixes = three_sixes(m.sixes);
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
    out.to = out.from + steps_for(out.from, face);
    totals[static_cast<std::size_t>(pawn)] = out.to;

    // The turn is handed on before the landing is worked out; a capture or a pawn reaching home
    // gives it back below, with the count of sixes already at 0.
    if (keeps_turn_while_walking(face)) m.turn = seat;
    else pass_turn(m, next_seat(seat));

    if (out.to <= kLastCommonTotal) {
        const int cell = cell_of(seat, out.to);
        std::vector<int> standing;
        std::vector<std::pair<int, int>> standing_pawns;
        for (int s = 1; s <= 4; ++s) {
            for (int k = 0; k < 4; ++k) {
                // The mover's total is already the new one, so without this it would count itself
                // on the cell and no lone pawn could be captured.
                if (s == seat && k == pawn) continue;
                if (cell_of(s, m.total(s, k)) != cell) continue;
                standing.push_back(s);
                standing_pawns.emplace_back(s, k);
            }
        }
        const int victim = captured_on(cell, standing, seat);
        if (victim >= 0) {
            // Back to base; the capturer counts its sixes afresh.
            const auto [victim_seat, victim_pawn] = standing_pawns[static_cast<std::size_t>(victim)];
            m.totals[row(victim_seat)][static_cast<std::size_t>(victim_pawn)] = 0;
            out.captured_seat = victim_seat;
            out.captured_pawn = victim_pawn;
            m.sixes = 0;
        }
        if (rolls_again(out.from, out.to, face, victim >= 0)) m.turn = seat;
        m.arrived[row(seat)][static_cast<std::size_t>(pawn)] = ++m.arrivals;
    } else {
        if (rolls_again(out.from, out.to, face, false)) m.turn = seat;
        // All four pawns home: the seat takes the next place and plays no more.
        if (seat_home(totals)) {
            m.places_taken += 1;
            m.win[row(seat)] = m.places_taken;
            out.place = m.places_taken;
            if (match_over(m.players(), m.places_taken)) m.over = true;
            // Overrides a roll again granted above: `win` already holds the place, so the seat is
            // out, and even a six that brings its last pawn home gives no further roll.
            pass_turn(m, next_seat(seat));
        }
    }
    out.again = !m.over && m.turn == seat;
    out.over = m.over;
    return out;
}

}  // namespace rules
