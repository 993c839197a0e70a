/*
 * Picks level 3's move for the searching seat. find_best_move prepares the copied board, then
 * hands choose_root_move a callback that scores each root move from the human's reply. That
 * callback enters minimax1, which recurses through search_node and the class's search hook until
 * scored_at_once ends the line.
 */
#include "ai/minimax3.h"

namespace ai {

Minimax3::Minimax3(const LiveBoard& board, DiceRoller& dice, std::span<const int> dice_sequence, std::string file_path,
                   int level, bool print)
    : SearchBoard(board, dice, dice_sequence, std::move(file_path), level, print) {}

int Minimax3::get_dice_value() { return draw_level_die_index(); }

int Minimax3::get_dice_value2() { return get_dice_value_all_in_home(); }

std::array<int, 2> Minimax3::find_best_move(int current_player, int opponent_player) {
    // 2.
    const bool all_in_base = begin_search(current_player, opponent_player);
    // 3.
    if (all_in_base) return all_in_base_result(get_dice_value2());
    const int d = get_dice_value();
    // 4. The root move earns no extra move.
    return choose_root_move(d, [this](float alpha) { return minimax1(false, alpha, window_beta, 0, 0); });
}

float Minimax3::minimax1(bool AI, float alpha, float beta, int depth, int number_of_six) {
    // The zero is a placeholder: once the search is abandoned, the callers unwind and undo their
    // moves.
    if (node_must_unwind()) return 0.0f;
    // 1.
    if (scored_at_once(depth, number_of_six)) return get_evaluation_value();
    // 2. (the searching seat moves, highest value) or 3. (the human, lowest)
    return search_node(*this, AI, alpha, beta, depth, number_of_six);
}

}  // namespace ai
