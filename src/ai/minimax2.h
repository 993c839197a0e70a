#pragma once
// Level 2: level 1's skeleton with one ply: the human's replies,
// each extended by the human's extra moves after a six (while fewer than three
// sixes are counted on the line) and after every capture, then the score.
#include "ai/search_board.h"

namespace ai {

class Minimax2 : public SearchBoard {
public:
    static constexpr EvaluationWeights weights = {
        .in_base_penalty = 5000,
        .home_column_bonus = 200,
        .home_bonus = 400,
        .lost_pawn_penalty_ai = 20000,
        .lost_pawn_penalty_human = 10000,
    };
    static constexpr ShareTable share_table = make_share_table(weights);

    Minimax2(const LiveBoard& board, DiceRoller& dice, std::span<const int> dice_sequence, std::string file_path,
             int level, bool print);

    std::array<int, 2> find_best_move(int current_player, int opponent_player) override;

    float minimax(bool AI, float alpha, float beta, int depth, int number_of_six);
    float get_evaluation_value() const;
    float evaluate(int player_id, int num_of_player_out_of_home, bool AI) const;
    int get_dice_value();

    // The rules of this level's search (search_node), steps 1, 3 and 4.
    // 1. A node is scored without searching further at depth 1, or once three
    // sixes are counted on the line.
    static constexpr bool scored_at_once(int depth, int number_of_six) { return depth >= 1 || number_of_six >= 3; }
    // 3. When the face loop reaches 6 the count of sixes goes up by one.
    static constexpr int sixes_at(int face, int number_of_six) { return face == 6 ? number_of_six + 1 : number_of_six; }
    // 4. The same side moves again at the same depth after a six while fewer
    // than three are counted, and after a capture; else the other side, deeper.
    static constexpr Next next(bool AI, int depth, int number_of_six, int face, const Move& move) {
        const bool extra = face == 6 && number_of_six < 3;
        const bool again = move.home_column ? extra : (extra || move.captured);
        if (again) return {AI, depth, number_of_six};
        return {!AI, depth + 1, number_of_six};
    }
    float search(const Next& next, float alpha, float beta) {
        return minimax(next.AI, alpha, beta, next.depth, next.number_of_six);
    }
};

inline float Minimax2::evaluate(int player_id, int num_of_player_out_of_home, bool AI) const {
    return static_cast<float>(side_share(share_table, player_id, num_of_player_out_of_home, AI));
}

inline float Minimax2::get_evaluation_value() const {
    return evaluate(current_player(), AI_player_out_of_home(), true) -
           evaluate(opponent_player(), human_player_out_of_home(), false);
}

}  // namespace ai
