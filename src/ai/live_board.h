#pragma once
// What the search sees of the live board, and only in its copy step: each
// common path cell's list of pawns in arrival order, and each pawn's position
// fields. The board of the match implements it; tests implement it with a
// plain fixture. No engine or SDL type crosses this seam.
namespace ai {

struct LivePawn {
    int my_id = 0;
    int player_type = 1;
    int my_total_move = 0;
    int my_initial_index = -1;
    int my_current_position = -1;
};

class LiveBoard {
public:
    virtual ~LiveBoard() = default;
    virtual int cell_count() const = 0;                       // 52
    virtual int cell_size(int cell) const = 0;                // pawns on the cell
    virtual LivePawn cell_pawn(int cell, int k) const = 0;    // k-th pawn to arrive
    virtual LivePawn pawn(int seat_row, int pawn_index) const = 0;  // seat_row = player id - 1
};

}  // namespace ai
