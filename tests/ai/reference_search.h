/*
 * Copies a live board into plain vectors and arrays, then values each legal root move of one seat
 * by full recursion and reports the chosen pawn with those values. A caller sets level and the two
 * seats, then calls root, which records how many pawns each seat had out at that moment. The
 * recursion in node passes board copies through move and ends in score, which compares the leaf
 * with those recorded counts. Calling node or score without root would therefore misjudge lost
 * pawns. Level must be 1 to 3, since it indexes the weights directly.
 */
#pragma once
// An independent, deliberately plain reading of the search rules to check the
// real search against: the board is copied for every child, there is no
// pruning, and no move is undone. Slow, and only for tests.
#include <algorithm>
#include <array>
#include <vector>

#include "ai/live_board.h"

namespace ai::testing {

struct RefBoard {
    std::array<std::vector<std::array<int, 2>>, 52> cells;
    // Steps walked: 0 in base, 1 to 51 on the shared track, 52 to 56 in the home column, 57 home.
    std::array<std::array<int, 4>, 4> total{};
    std::array<std::array<int, 4>, 4> index{};
    std::array<std::array<int, 4>, 4> initial{};
};

inline RefBoard ref_copy(const LiveBoard& live) {
    RefBoard b;
    for (int i = 0; i < 52; ++i)
        for (int j = 0; j < live.cell_size(i); ++j) {
            // Seats count from 1 but rows from 0, so seat 2's pawn 3 becomes the entry {1, 3}.
            // Every later lookup in cells expects that form.
            const LivePawn p = live.cell_pawn(i, j);
            b.cells[i].push_back({p.player_type - 1, p.my_id});
        }
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            const LivePawn p = live.pawn(r, k);
            b.total[r][k] = p.my_total_move;
            b.index[r][k] = p.my_current_position;
            b.initial[r][k] = p.my_initial_index;
        }
    return b;
}

struct RefWeights {
    int base, column, home, lost_ai, lost_human;
};
inline constexpr RefWeights ref_weights[3] = {
    {6000, 100, 200, 10000, 10000},
    {5000, 200, 400, 20000, 10000},
    {6000, 200, 400, 40000, 20000},
};

struct RefSearch {
    int level = 1;
    int ai = 2;     // searching seat
    int human = 1;  // human's seat
    int ai_out = 0;
    int human_out = 0;

    // Squaring the total favours one far pawn over several near ones: a single pawn at 20 gives
    // 400, two at 10 give 200. At level 1 a pawn at 52 is worth 2704 + 100 = 2804. A pawn in base
    // costs the searching seat w.base but costs the human nothing.
    long share(const RefBoard& b, int seat, int out_at_start, bool is_ai) const {
        const RefWeights& w = ref_weights[level - 1];
        long sum = 0;
        int count = 0;
        for (int k = 0; k < 4; ++k) {
            const int t = b.total[seat - 1][k];
            if (t == 0) {
                if (is_ai) sum -= w.base;
                continue;
            }
            ++count;
            sum += static_cast<long>(t) * t;
            if (t >= 52 && t < 57) sum += w.column;
            if (t == 57) sum += w.home;
        }
        // Pawns that left base since the root earn nothing here; only a drop in the count is
        // charged. At level 1, losing one of two own pawns costs 10000 on top of the 6000 for
        // standing in base.
        if (out_at_start > count) sum -= static_cast<long>(out_at_start - count) * (is_ai ? w.lost_ai : w.lost_human);
        return sum;
    }
    long score(const RefBoard& b) const { return share(b, ai, ai_out, true) - share(b, human, human_out, false); }

    static bool safe(int c) {
        for (int s : {0, 8, 13, 21, 26, 34, 39, 47})
            if (s == c) return true;
        return false;
    }

    // Applies a move to `b`; false when the pawn cannot move with this face.
    bool move(RefBoard& b, int seat, int k, int face, bool root_rule, bool& home_column, bool& captured) const {
        const int r = seat - 1;
        int& t = b.total[r][k];
        int& at = b.index[r][k];
        home_column = false;
        captured = false;
        auto drop = [&](int cell) {
            auto& list = b.cells[cell];
            list.erase(std::find(list.begin(), list.end(), std::array<int, 2>{r, k}));
        };
        // Total 46 with a 6 gives 52 and enters the column. Home needs exactly 57, so 56 with a 4
        // fails before anything in b has changed.
        if (t + face > 51) {
            if (t + face > 57) return false;
            // Pawns past 51 have no entry in cells, and erasing a failed find would be undefined.
            if (t <= 51) drop(at);
            t += face;
            at += face;
            home_column = true;
            return true;
        }
        if (t == 0 && face != 6) return false;
        if (t > 0) drop(at);
        // Leaving base uses up the whole six for one step, from the initial index to the start
        // cell after it.
        const int steps = t == 0 ? 1 : face;
        t += steps;
        at = (at + steps) % 52;
        auto& list = b.cells[at];
        if (!safe(at) && !list.empty()) {
            // At the root a human pawn is captured even from a crowded cell; deeper down it must
            // stand there alone. Either way at most one pawn falls per move. The mover is added
            // afterwards, so size() doesn't count it.
            const int victim_seat = root_rule ? human : (seat == ai ? human : ai);
            const bool allowed = root_rule || list.size() == 1;
            auto victim = std::find_if(list.begin(), list.end(),
                                       [&](const std::array<int, 2>& e) { return e[0] == victim_seat - 1; });
            if (allowed && victim != list.end()) {
                const auto [vr, vk] = *victim;
                list.erase(victim);
                b.total[vr][vk] = 0;
                b.index[vr][vk] = b.initial[vr][vk];
                captured = true;
            }
        }
        list.push_back({r, k});
        return true;
    }

    // The value of a node for the searching seat, no pruning.
    long node(const RefBoard& b, bool is_ai, int depth, int sixes) const {
        const int limit = level == 2 ? 1 : 2;
        if (depth >= limit || (level == 2 && sixes >= 3)) return score(b);
        long best = is_ai ? -10000000 : 10000000;  // the window bound when no move exists
        for (int face = 1; face <= 6; ++face) {
            // The count is this node's own copy and grows only on the last face, so it reaches
            // just the children of a six. With two sixes behind it, the third grants no extra
            // turn.
            if (level == 2 && face == 6) ++sixes;
            const bool extra = level == 2 && face == 6 && sixes < 3;
            for (int k = 0; k < 4; ++k) {
                RefBoard child = b;
                bool home_column = false;
                bool captured = false;
                if (!move(child, is_ai ? ai : human, k, face, false, home_column, captured)) continue;
                bool again = false;
                if (level == 2) again = extra || captured;
                if (level == 3) again = captured;
                // An extra turn keeps both side and depth, so such a line runs longer than the
                // limit.
                const long v = again ? node(child, is_ai, depth, sixes) : node(child, !is_ai, depth + 1, sixes);
                // Faces are not averaged: the side to move gets its best result over all six.
                best = is_ai ? std::max(best, v) : std::min(best, v);
            }
        }
        return best;
    }

    // [pawn, score of each root move (or no value)] for the searching seat's face.
    struct Root {
        int pawn = 0;
        std::array<bool, 4> movable{};
        std::array<long, 4> value{};
    };
    Root root(const LiveBoard& live, int face) {
        const RefBoard b = ref_copy(live);
        ai_out = human_out = 0;
        for (int k = 0; k < 4; ++k) {
            ai_out += b.total[ai - 1][k] > 0;
            human_out += b.total[human - 1][k] > 0;
        }
        Root result;
        long best = -1000000000;
        for (int k = 0; k < 4; ++k) {
            RefBoard child = b;
            bool home_column = false;
            bool captured = false;
            if (!move(child, ai, k, face, true, home_column, captured)) continue;
            result.movable[k] = true;
            // The human replies next even after a six or a capture at the root.
            result.value[k] = node(child, false, 0, 0);
            // On equal values the later pawn wins. Without a legal move, pawn stays 0 and every
            // movable flag false.
            if (result.value[k] >= best) {
                best = result.value[k];
                result.pawn = k;
            }
        }
        return result;
    }
};

}  // namespace ai::testing
