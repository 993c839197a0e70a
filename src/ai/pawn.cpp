/*
 * Stores the five values of a pawn exactly as given; SearchBoard::check_invariants judges them
 * later.
 */
#include "ai/pawn.h"

namespace ai {

Pawn::Pawn(int my_id, int player_type, int my_total_move, int my_initial_index, int my_current_index)
    : my_id(my_id),
      player_type(player_type),
      my_total_move(my_total_move),
      my_initial_index(my_initial_index),
      my_current_index(my_current_index) {}

}  // namespace ai
