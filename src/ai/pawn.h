#pragma once
// One pawn of the search board: the five ints the search reads and
// changes. `my_current_index` is the common path cell while the total is 1..51
// and the seat's initial index in base; in the home column it is no cell index
// and the search only adds and subtracts steps on it.
namespace ai {

class Pawn {
public:
    Pawn() = default;
    Pawn(int my_id, int player_type, int my_total_move, int my_initial_index, int my_current_index);

    int my_id = 0;             // pawn index 0..3 within its seat
    int player_type = 1;       // seat, player id 1..4
    int my_total_move = 0;     // 0 base, 1..51 common path, 52..56 home column, 57 home
    int my_initial_index = -1; // cell before the seat's start cell: -1, 38, 25 or 12
    int my_current_index = -1;
};

}  // namespace ai
