/*
 * Answers where a pawn stands: board positions and cell indices become grid points, grid points
 * become world positions, and crowded cells get an offset for each pawn. The grid tables are built
 * on first use and live until the program ends, so the references returned stay valid. Path and
 * home cells are squares and go through square_centre(), whereas base spots are already edge
 * coordinates and go through edge_point(). The stack functions return false and leave the output
 * alone when their tables have no place for the pawn.
 */
#include "board/board_layout.h"

#include <algorithm>

namespace board {

const std::array<GridPoint, kCommonCells>& common_path_squares() {
    static const auto squares = [] {
        // The order of the calls is the cell index. The runs must add up to exactly 52, since the
        // index is not checked; cell 51 lies next to cell 0 and closes the loop.
        std::array<GridPoint, kCommonCells> s{};
        int i = 0;
        auto add = [&](float c, float r) { s[i++] = {c, r}; };
        for (int r = 13; r >= 9; --r) add(6, r);        // 0..4: up the bottom arm
        for (int c = 5; c >= 0; --c) add(c, 8);         // 5..10: out along the left arm
        add(0, 7);                                      // 11
        for (int c = 0; c <= 5; ++c) add(c, 6);         // 12..17
        for (int r = 5; r >= 0; --r) add(6, r);         // 18..23: up the top arm
        add(7, 0);                                      // 24
        for (int r = 0; r <= 5; ++r) add(8, r);         // 25..30
        for (int c = 9; c <= 14; ++c) add(c, 6);        // 31..36: out along the right arm
        add(14, 7);                                     // 37
        for (int c = 14; c >= 9; --c) add(c, 8);        // 38..43
        for (int r = 9; r <= 14; ++r) add(8, r);        // 44..49: down the bottom arm
        add(7, 14);                                     // 50
        add(6, 14);                                     // 51
        return s;
    }();
    return squares;
}

const std::array<GridPoint, kHomeColumnCells>& home_column_squares(int p) {
    // Home is in the seat's triangle of the centre square.
    static const std::array<std::array<GridPoint, kHomeColumnCells>, 4> columns{{
        {{{7, 13}, {7, 12}, {7, 11}, {7, 10}, {7, 9}, {7, 8.05f}}},
        {{{13, 7}, {12, 7}, {11, 7}, {10, 7}, {9, 7}, {8.05f, 7}}},
        {{{7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 5.95f}}},
        {{{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {5.95f, 7}}},
    }};
    // A position out of range takes the nearest seat instead of reading past the table.
    return columns[std::clamp(p, 0, 3)];
}

const std::array<GridPoint, 4>& base_spots(int p) {
    static const std::array<std::array<GridPoint, 4>, 4> spots = [] {
        const GridPoint corner[4] = {{0, 9}, {9, 9}, {9, 0}, {0, 0}};
        std::array<std::array<GridPoint, 4>, 4> s{};
        for (int j = 0; j < 4; ++j) {
            const GridPoint o = corner[j];
            // Board position 1 has its corner at (9, 9), so its spots are (11, 11), (13, 11), (11,
            // 13) and (13, 13).
            s[j] = {{{o.c + 2, o.r + 2}, {o.c + 4, o.r + 2}, {o.c + 2, o.r + 4}, {o.c + 4, o.r + 4}}};
        }
        return s;
    }();
    return spots[std::clamp(p, 0, 3)];
}

// Rows count downwards and world y upwards, hence the opposite signs: (0, 0) is (-2.4, 2.4).
engine::Vec2 edge_point(GridPoint p) { return {-kBoardSize / 2 + p.c * kSquare, kBoardSize / 2 - p.r * kSquare}; }
engine::Vec2 square_centre(GridPoint s) { return edge_point({s.c + 0.5f, s.r + 0.5f}); }

namespace {
// Indexed by crowd size, then pawn. A lone pawn needs no offset. Depth falls towards the lower
// pawns, which puts them in front.
constexpr Offset kCommon[9][8] = {
    {}, {},
    {{-1, -0.5f, 0}, {1, -0.5f, 0}},
    {{-1, 0, 0}, {1, 0, 0}, {0, -1, -0.2f}},
    {{-1, 1, 0}, {1, 1, 0}, {-1, -1, -0.2f}, {1, -1, -0.2f}},
    {{-1, 1, 0}, {1, 1, 0}, {-1, -0.5f, -0.2f}, {1, -0.5f, -0.2f}, {0, -1, -0.4f}},
    {{-1, 1, 0}, {1, 1, 0}, {-1, -0.5f, -0.2f}, {1, -0.5f, -0.2f}, {-1, -1.5f, -0.4f}, {1, -1.5f, -0.4f}},
    {{-1, 1, 0}, {1, 1, 0}, {-1, -0.5f, -0.2f}, {1, -0.5f, -0.2f}, {-1, -1.5f, -0.4f}, {1, -1.5f, -0.4f}, {0, -2, -0.6f}},
    {{-1, 1, 0}, {1, 1, 0}, {-1, -0.5f, -0.2f}, {1, -0.5f, -0.2f}, {-1, -1.5f, -0.4f}, {1, -1.5f, -0.4f}, {-1, -2, -0.6f},
     {1, -2, -0.6f}},
};
// Rows below 6 are empty, so the lookup must not use them. In a crowd of 8 the last two pairs
// differ in depth only.
constexpr Offset kLocalCommon[9][8] = {
    {}, {}, {}, {}, {}, {},
    {{-1, 1, 0}, {1, 1, 0}, {-1, -0.5f, -0.2f}, {1, -0.5f, -0.2f}, {-1, -1, -0.4f}, {1, -1, -0.4f}},
    {{-1, 1, 0}, {1, 1, 0}, {-1, -0.5f, -0.2f}, {1, -0.5f, -0.2f}, {-1, -1, -0.4f}, {1, -1, -0.4f}, {0, -1, -0.6f}},
    {{-1, 1, 0}, {1, 1, 0}, {-1, -0.5f, -0.2f}, {1, -0.5f, -0.2f}, {-1, -1, -0.4f}, {1, -1, -0.4f}, {-1, -1, -0.6f},
     {1, -1, -0.6f}},
};
constexpr Offset kHome[5][4] = {
    {}, {},
    {{-1, -0.5f, 0}, {1, -0.5f, 0}},
    {{-1, 0, 0}, {1, 0, 0}, {0, -1, -0.5f}},
    {{-1, 1, 0}, {1, 1, 0}, {-1, -1, -0.5f}, {1, -1, -0.5f}},
};
}  // namespace

bool common_stack_offset(int n, int k, Offset* out) {
    if (n < 2 || n > 8 || k < 0 || k >= n) return false;
    *out = kCommon[n][k];
    return true;
}

bool local_common_stack_offset(int n, int k, Offset* out) {
    if (n >= 6 && n <= 8 && k >= 0 && k < n) {
        *out = kLocalCommon[n][k];
        return true;
    }
    return common_stack_offset(n, k, out);
}

bool home_stack_offset(int n, int k, Offset* out) {
    if (n < 2 || k < 0 || k >= n || k > 3) return false;
    *out = kHome[std::min(n, 4)][k];
    return true;
}

}  // namespace board
