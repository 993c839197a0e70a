#pragma once
// Level 3: level 1's search and depth, with the same side moving
// again at the same depth after every capture, and heavier weights.
#include "ai/search_board.h"

namespace ai {

class Minimax3 : public SearchBoard {
public:
    static constexpr EvaluationWeights weights = {
        .in_base_penalty = 6000,
        .home_column_bonus = 200,
        .home_bonus = 400,
        .lost_pawn_penalty_ai = 40000,
        .lost_pawn_penalty_human = 20000,
    };
    static constexpr ShareTable share_table = make_share_table(weights);

    Minimax3(const LiveBoard& board, DiceRoller& dice, std::span<const int> dice_sequence, std::string file_path,
             int level, bool print);

    std::array<int, 2> find_best_move(int current_player, int opponent_player) override;

    float minimax1(bool AI, float alpha, float beta, int depth, int number_of_six);
    float get_evaluation_value() const;
    float evaluate(int player_id, int num_of_player_out_of_home, bool AI) const;
    int get_dice_value();
    int get_dice_value2();

    // The rules of this level's search (search_node): as level 1, a node at
    // depth 2 is scored at once and `number_of_six` is passed on unchanged; a
    // common path move that captured is followed by the same side again at the
    // same depth, every other move by the other side one level deeper.
    static constexpr bool scored_at_once(int depth, int /*number_of_six*/) { return depth >= 2; }
    static constexpr int sixes_at(int /*face*/, int number_of_six) { return number_of_six; }
    static constexpr Next next(bool AI, int depth, int number_of_six, int /*face*/, const Move& move) {
        if (move.captured) return {AI, depth, number_of_six};
        return {!AI, depth + 1, number_of_six};
    }
    float search(const Next& next, float alpha, float beta) {
        return minimax1(next.AI, alpha, beta, next.depth, next.number_of_six);
    }
};

inline float Minimax3::evaluate(int player_id, int num_of_player_out_of_home, bool AI) const {
    return static_cast<float>(side_share(share_table, player_id, num_of_player_out_of_home, AI));
}

inline float Minimax3::get_evaluation_value() const {
    return evaluate(current_player(), AI_player_out_of_home(), true) -
           evaluate(opponent_player(), human_player_out_of_home(), false);
}

}  // namespace ai
