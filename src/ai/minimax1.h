#pragma once
// Level 1: the searching seat's die, each of its pawns tried with
// it, each try scored by the human's best reply and the searching seat's best
// next move (any face for either side), then the evaluation.
#include "ai/search_board.h"

namespace ai {

class Minimax1 : public SearchBoard {
public:
    static constexpr EvaluationWeights weights = {
        .in_base_penalty = 6000,
        .home_column_bonus = 100,
        .home_bonus = 200,
        .lost_pawn_penalty_ai = 10000,
        .lost_pawn_penalty_human = 10000,
    };
    static constexpr ShareTable share_table = make_share_table(weights);

    Minimax1(const LiveBoard& board, DiceRoller& dice, std::span<const int> dice_sequence, std::string file_path,
             int level, bool print);

    std::array<int, 2> find_best_move(int current_player, int opponent_player) override;

    float minimax1(bool AI, float alpha, float beta, int depth, int number_of_six);
    float get_evaluation_value() const;
    float evaluate(int player_id, int num_of_player_out_of_home, bool AI) const;
    int get_dice_value();

    // The rules of this level's search (search_node): step 1, a node at depth
    // 2 is scored without searching further; `number_of_six` is passed on
    // unchanged; every move passes the turn to the other side, one level deeper.
    static constexpr bool scored_at_once(int depth, int /*number_of_six*/) { return depth >= 2; }
    static constexpr int sixes_at(int /*face*/, int number_of_six) { return number_of_six; }
    static constexpr Next next(bool AI, int depth, int number_of_six, int /*face*/, const Move& /*move*/) {
        return {!AI, depth + 1, number_of_six};
    }
    float search(const Next& next, float alpha, float beta) {
        return minimax1(next.AI, alpha, beta, next.depth, next.number_of_six);
    }

private:
    void write_debug_board() const;
};

inline float Minimax1::evaluate(int player_id, int num_of_player_out_of_home, bool AI) const {
    return static_cast<float>(side_share(share_table, player_id, num_of_player_out_of_home, AI));
}

inline float Minimax1::get_evaluation_value() const {
    return evaluate(current_player(), AI_player_out_of_home(), true) -
           evaluate(opponent_player(), human_player_out_of_home(), false);
}

}  // namespace ai
