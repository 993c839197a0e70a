#pragma once
// Where everything stands on the board. The board is the classic 15 x 15
// grid, drawn unturned with red (board position 0) at the bottom left; board
// positions 1, 2, 3 follow at the bottom right, top right and top left, and
// pawns travel clockwise. The cells and base spots never turn: only the
// picture does, so that the configured colour lies at board position 0.
//
// The board is 4.8 world units wide, centred on the origin; a square is 0.32.
#include <array>

#include "engine/math.h"
#include "rules/match_rules.h"

namespace board {

inline constexpr int kCommonCells = rules::kCommonCells;
inline constexpr int kHomeColumnCells = 6;
inline constexpr float kSquare = 0.32f;
inline constexpr float kBoardSize = 15 * kSquare;
inline constexpr std::array<int, 8> kStarIndex = rules::kSafeCells;
// The pawns' colours by row of the board, as the diagnostic lines name them.
inline constexpr std::array<const char*, 4> kColourNames{"red", "green", "yellow", "blue"};
inline constexpr std::array<int, 4> kInitialIndex = rules::kInitialIndex;   // by board position
inline constexpr float kCellDepth = 10.0f;                            // in front of the board picture
inline constexpr float kBoardDepth = 50.0f;

struct GridPoint { float c, r; };   // square column and row; centres at .5 after the edge

// Grid squares (column, row; row 0 at the top) of the 52 common path cells.
const std::array<GridPoint, kCommonCells>& common_path_squares();
// Grid squares of the home column of each board position; index 5 is home.
const std::array<GridPoint, kHomeColumnCells>& home_column_squares(int board_position);
// Base spot centres of the four pawns of each board position (edge coordinates).
const std::array<GridPoint, 4>& base_spots(int board_position);

// World position of the centre of square (c, r), and of an edge-coordinate point.
engine::Vec2 square_centre(GridPoint square);
engine::Vec2 edge_point(GridPoint point);

// Initial index of a board position, and the start cell (initial index + 1).
inline int start_cell(int board_position) { return kInitialIndex[board_position] + 1; }

// Stack layouts: the offset of the k-th pawn of a crowd of n, in units of the
// pawn's `position_change` for x and y and absolute depth for z. Crowds
// larger than the table leave pawns where they are (false).
struct Offset { float dx, dy, dz; };
bool common_stack_offset(int n, int k, Offset* out);
bool local_common_stack_offset(int n, int k, Offset* out);   // the local match draws 6..8 closer
bool home_stack_offset(int n, int k, Offset* out);

}  // namespace board
