/*
 * Picks the level 1 computer seat's move by a fixed-depth search over a copy of the live board.
 * find_best_move prepares that copy, draws the die and scores each root move through minimax1.
 * From there minimax1 and the base class's search_node recurse into each other through search(),
 * with next() passing the turn.
 */
#include "ai/minimax1.h"

#include <fstream>

namespace ai {

Minimax1::Minimax1(const LiveBoard& board, DiceRoller& dice, std::span<const int> dice_sequence, std::string file_path,
                   int level, bool print)
    : SearchBoard(board, dice, dice_sequence, std::move(file_path), level, print) {
    log_cell_of_missing_human_entry = true;
}

int Minimax1::get_dice_value() { return draw_level_die_index(); }

std::array<int, 2> Minimax1::find_best_move(int current_player, int opponent_player) {
    // 1. and 2.-4.
    const bool all_in_base = begin_search(current_player, opponent_player);
    // Comes after begin_search, which fills the pawns listed, and before the early return, so
    // turns without a search are listed too.
    write_debug_board();
    // 5.
    if (all_in_base) return all_in_base_result(get_dice_value_all_in_home());
    // 6.-8.
    const int d = get_dice_value();
    // The root move is already the seat's, so false starts with the human: human at depth 0, seat
    // at depth 1, evaluation at depth 2.
    return choose_root_move(d, [this](float alpha) { return minimax1(false, alpha, window_beta, 0, 0); });
}

float Minimax1::minimax1(bool AI, float alpha, float beta, int depth, int number_of_six) {
    // This 0 only ends the call early; it is not an evaluation.
    if (node_must_unwind()) return 0.0f;
    // 1.
    if (scored_at_once(depth, number_of_six)) return get_evaluation_value();
    // 2. (the searching seat moves, highest value) or 3. (the human, lowest)
    return search_node(*this, AI, alpha, beta, depth, number_of_six);
}

// Step 1 and the copy's board listing, only with `print` and a debug file;
// never in a match.
void Minimax1::write_debug_board() const {
    if (!print || file_path.empty()) return;
    // Truncating leaves only the latest turn's listing.
    std::ofstream out(file_path, std::ios::trunc);
    out << "Thread Start current player:" << current_player() << " opoenent player:" << opponent_player();
    out << "Print Players\n";
    out << "Board\n";
    for (const auto& row : pawns)
        for (const Pawn& pawn : row)
            out << "Player Id:(" << pawn.player_type << "," << pawn.my_id << ") Total Move:" << pawn.my_total_move
                << "\n";
}

}  // namespace ai
