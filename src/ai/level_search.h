#pragma once
// The search of one level of the computer opponent: the search board's node
// loop and evaluation (search_board.h) with the level's rules. A level is its
// rules alone: its evaluation weights, when a node is scored without
// searching further, how sixes are counted on a line, which side moves after
// a move, and the few things its search does besides (Rules below).
//
// find_best_move, for every level:
// 1. Level 2 logs its level.
// 2. Copy the live board, store the seats, count the pawns out of base, check
//    the copy (begin_search). Level 1 writes the copy to its debug file.
// 3. With all four pawns of the searching seat in base: the die from the
//    all-in-base sequence, no search.
// 4. Else the die from the level's sequence, and each pawn that can move with
//    it scored by the human's best reply (choose_root_move; level 2 first
//    bounds each by the human's best reply into a position scored at once).
// The root move earns no extra move: the human always replies next.
#include <array>
#include <fstream>
#include <span>
#include <string>

#include "ai/search_board.h"

namespace ai {

// What follows a move at a search node: the side to move, the depth and the
// sixes counted at the next node.
struct NextNode {
    bool AI;
    int depth;
    int number_of_six;
};

template <typename Rules>
class LevelSearch final : public SearchBoard {
public:
    static constexpr EvaluationWeights weights = Rules::weights;
    static constexpr ShareTable share_table = make_share_table(weights);

    LevelSearch(const LiveBoard& board, DiceRoller& dice, std::span<const int> dice_sequence, std::string file_path,
                int level, bool print)
        : SearchBoard(board, dice, dice_sequence, std::move(file_path), level, print) {
        log_cell_of_missing_human_entry = Rules::logs_cell_of_missing_human_entry;
    }

    std::array<int, 2> find_best_move(int current_player, int opponent_player) override {
        if constexpr (Rules::logs_level) log_sink("level:" + std::to_string(level()));
        const bool all_in_base = begin_search(current_player, opponent_player);
        if constexpr (Rules::writes_debug_board) write_debug_board();
        if (all_in_base) return all_in_base_result(get_dice_value_all_in_home());
        const int d = draw_level_die_index();
        const auto score_reply = [this](float alpha) { return minimax(false, alpha, window_beta, 0, 0); };
        if constexpr (Rules::bounds_replies)
            return choose_root_move(d, score_reply, [this] { return reply_leaf_bound<LevelSearch>(); });
        else
            return choose_root_move(d, score_reply);
    }

    // The recursive search: a node scored at once, or every move of the side
    // to move (the searching seat, `AI`, highest value; the human lowest).
    float minimax(bool AI, float alpha, float beta, int depth, int number_of_six) {
        if (node_must_unwind()) return 0.0f;
        if (scored_at_once(depth, number_of_six)) return get_evaluation_value();
        return search_node(*this, AI, alpha, beta, depth, number_of_six);
    }

    // The evaluation: the searching seat's share less the human's.
    float evaluate(int player_id, int num_of_player_out_of_home, bool AI) const {
        return static_cast<float>(side_share(share_table, player_id, num_of_player_out_of_home, AI));
    }
    float get_evaluation_value() const {
        return evaluate(current_player(), AI_player_out_of_home(), true) -
               evaluate(opponent_player(), human_player_out_of_home(), false);
    }

    // The level's rules, as search_node asks for them.
    static constexpr bool scored_at_once(int depth, int number_of_six) {
        return Rules::scored_at_once(depth, number_of_six);
    }
    static constexpr int sixes_at(int face, int number_of_six) { return Rules::sixes_at(face, number_of_six); }
    static constexpr Next next(bool AI, int depth, int number_of_six, int face, const Move& move) {
        const NextNode n = Rules::next(AI, depth, number_of_six, face, move.home_column, move.captured);
        return {n.AI, n.depth, n.number_of_six};
    }
    float search(const Next& next, float alpha, float beta) {
        return minimax(next.AI, alpha, beta, next.depth, next.number_of_six);
    }

private:
    // The copy's board listing, only with `print` and a debug file; never in a match.
    void write_debug_board() const {
        if (!print || file_path.empty()) return;
        std::ofstream out(file_path, std::ios::trunc);
        out << "Thread Start current player:" << current_player() << " opoenent player:" << opponent_player();
        out << "Print Players\n";
        out << "Board\n";
        for (const auto& row : pawns)
            for (const Pawn& pawn : row)
                out << "Player Id:(" << pawn.player_type << "," << pawn.my_id << ") Total Move:" << pawn.my_total_move
                    << "\n";
    }
};

// Level 1: the searching seat's die, each of its pawns tried with it, each try
// scored by the human's best reply and the searching seat's best next move
// (any face for either side), then the evaluation.
struct Level1Rules {
    static constexpr EvaluationWeights weights = {
        .in_base_penalty = 6000,
        .home_column_bonus = 100,
        .home_bonus = 200,
        .lost_pawn_penalty_ai = 10000,
        .lost_pawn_penalty_human = 10000,
    };
    static constexpr bool logs_level = false;
    static constexpr bool writes_debug_board = true;
    static constexpr bool logs_cell_of_missing_human_entry = true;
    static constexpr bool bounds_replies = false;
    // A node at depth 2 is scored without searching further; the count of
    // sixes is passed on unchanged; every move passes the turn to the other
    // side, one level deeper.
    static constexpr bool scored_at_once(int depth, int /*number_of_six*/) { return depth >= 2; }
    static constexpr int sixes_at(int /*face*/, int number_of_six) { return number_of_six; }
    static constexpr NextNode next(bool AI, int depth, int number_of_six, int /*face*/, bool /*home_column*/,
                                   bool /*captured*/) {
        return {!AI, depth + 1, number_of_six};
    }
};

// Level 2: level 1's skeleton with one ply: the human's replies, each
// extended by the human's extra moves after a six (while fewer than three
// sixes are counted on the line) and after every capture, then the score.
struct Level2Rules {
    static constexpr EvaluationWeights weights = {
        .in_base_penalty = 5000,
        .home_column_bonus = 200,
        .home_bonus = 400,
        .lost_pawn_penalty_ai = 20000,
        .lost_pawn_penalty_human = 10000,
    };
    static constexpr bool logs_level = true;
    static constexpr bool writes_debug_board = false;
    static constexpr bool logs_cell_of_missing_human_entry = false;
    static constexpr bool bounds_replies = true;
    // A node is scored without searching further at depth 1, or once three
    // sixes are counted on the line.
    static constexpr bool scored_at_once(int depth, int number_of_six) { return depth >= 1 || number_of_six >= 3; }
    // When the face loop reaches 6 the count of sixes goes up by one.
    static constexpr int sixes_at(int face, int number_of_six) { return face == 6 ? number_of_six + 1 : number_of_six; }
    // The same side moves again at the same depth after a six while fewer
    // than three are counted, and after a capture; else the other side, deeper.
    static constexpr NextNode next(bool AI, int depth, int number_of_six, int face, bool home_column, bool captured) {
        const bool extra = face == 6 && number_of_six < 3;
        const bool again = home_column ? extra : (extra || captured);
        if (again) return {AI, depth, number_of_six};
        return {!AI, depth + 1, number_of_six};
    }
};

// Level 3: level 1's search and depth, with the same side moving again at the
// same depth after every capture, and heavier weights.
struct Level3Rules {
    static constexpr EvaluationWeights weights = {
        .in_base_penalty = 6000,
        .home_column_bonus = 200,
        .home_bonus = 400,
        .lost_pawn_penalty_ai = 40000,
        .lost_pawn_penalty_human = 20000,
    };
    static constexpr bool logs_level = false;
    static constexpr bool writes_debug_board = false;
    static constexpr bool logs_cell_of_missing_human_entry = false;
    static constexpr bool bounds_replies = false;
    static constexpr bool scored_at_once(int depth, int /*number_of_six*/) { return depth >= 2; }
    static constexpr int sixes_at(int /*face*/, int number_of_six) { return number_of_six; }
    // A common path move that captured is followed by the same side again at
    // the same depth, every other move by the other side one level deeper.
    static constexpr NextNode next(bool AI, int depth, int number_of_six, int /*face*/, bool /*home_column*/,
                                   bool captured) {
        if (captured) return {AI, depth, number_of_six};
        return {!AI, depth + 1, number_of_six};
    }
};

// The three levels by their numbers in the game.
using Level1Search = LevelSearch<Level1Rules>;
using Level2Search = LevelSearch<Level2Rules>;
using Level3Search = LevelSearch<Level3Rules>;

}  // namespace ai
