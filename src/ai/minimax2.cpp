#include "ai/minimax2.h"

namespace ai {

Minimax2::Minimax2(const LiveBoard& board, DiceRoller& dice, std::span<const int> dice_sequence, std::string file_path,
                   int level, bool print)
    : SearchBoard(board, dice, dice_sequence, std::move(file_path), level, print) {}

int Minimax2::get_dice_value() { return draw_level_die_index(); }

std::array<int, 2> Minimax2::find_best_move(int current_player, int opponent_player) {
    // 1.
    log_sink("level:" + std::to_string(level()));
    // 2.
    const bool all_in_base = begin_search(current_player, opponent_player);
    // 3.
    if (all_in_base) return all_in_base_result(get_dice_value_all_in_home());
    const int d = get_dice_value();
    // 4. The root move earns no extra move: the human always replies next.
    return choose_root_move(
        d, [this](float alpha) { return minimax(false, alpha, window_beta, 0, 0); },
        [this] { return reply_leaf_bound<Minimax2>(); });
}

float Minimax2::minimax(bool AI, float alpha, float beta, int depth, int number_of_six) {
    if (node_must_unwind()) return 0.0f;
    // 1.
    if (scored_at_once(depth, number_of_six)) return get_evaluation_value();
    // 2. (the searching seat moves, highest value) or 3. (the human, lowest)
    return search_node(*this, AI, alpha, beta, depth, number_of_six);
}

}  // namespace ai
