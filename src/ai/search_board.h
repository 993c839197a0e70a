#pragma once
// The search board shared by the three levels. Each search copies
// the live board once, then applies and undoes moves in place on that copy,
// never copying it per node. The levels (level_search.h) add
// their rules and their evaluation weights; everything they
// call per node is here, inline and non-virtual.
//
// The node loop of every level (faces 1..6, pawns 0..3, the value raised from
// alpha or lowered from beta, the cut-offs) is `search_node`, shared by the
// levels; each level gives its own rule of what follows a move (`next`).
// What makes it fast leaves every choice as the rules make it:
// - A child scored at once (a leaf) is scored from its parent's evaluation
//   terms and the move alone, without touching the board (`score_after`).
// - Of one pawn's moves into leaves that capture nothing, only the longest
//   can be best for the mover (its share grows with its total), so only that
//   one is scored; leaves are scored before the searched children. The order
//   of the children changes how much alpha-beta prunes, never the value.
// - A node tries one pawn of each total of the moving seat (`twin_pawns`).
// - Each root move after the first is searched with the best root score so
//   far, less one, as alpha instead of -10,000,000: a root move that cannot
//   beat that score cannot be chosen. Scores are whole numbers, so the
//   tie-break to the later pawn stays exact. Root moves of twin pawns score
//   alike and are searched once.
// - Level 2 first bounds each root move by the human's best reply into a
//   position scored at once (the search can only find one as low or lower),
//   searches the root moves best bound first and skips those whose bound is
//   below the best score found.
// tests/ai/reference_search.h checks the choices against the unpruned tree
// searched exactly in the order the rules give.
//
// A search can be abandoned: a requested stop (the match was left) and a live
// board that breaks the invariants both end it. A stop unwinds, undoing every
// applied move, and the caller delivers nothing. A broken board is found when
// it is copied, before any move; the search then takes the first legal pawn.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <type_traits>

#include "ai/cell.h"
#include "ai/dice_roller.h"
#include "ai/live_board.h"
#include "ai/pawn.h"

namespace ai {

// Which capture rule a move lands with.
enum class CaptureRule {
    root,   // the searching seat's move with the drawn die: first human entry of a crowd
    inner,  // every move inside the recursive search: a lone entry of the other side only
};

// One move of one pawn: where it goes and whom it takes, and everything
// undo_move needs to take it back.
struct Move {
    bool made = false;         // false: the pawn has no move with this face; nothing changes
    bool home_column = false;  // the move reaches or continues in the home column
    bool set_aside = false;    // home-column move that takes the pawn's entry off the common path
    bool captured = false;
    int seat = 1;              // player id of the mover
    int pawn = 0;
    int face = 0;
    int steps = 0;             // steps taken: the face, or 1 for leaving base
    int cell = 0;              // common path move: the landing cell c
    int victim_slot = 0;       // the victim's place in the landing cell's list
    Entry victim{};
    int victim_total = 0;
};

// The evaluation weights of one level.
struct EvaluationWeights {
    int in_base_penalty;          // per pawn in base, searching seat only
    int home_column_bonus;        // per pawn at total 52..56
    int home_bonus;               // per pawn at total 57
    int lost_pawn_penalty_ai;     // per pawn fewer out of base than at the start, searching seat
    int lost_pawn_penalty_human;  // the same for the human's seat
};

class SearchBoard {
public:
    using LogSink = std::function<void(const std::string&)>;

    static constexpr int length = 52;        // common path cells; the thresholds 51, 52 are fixed
    static constexpr int total_length = 57;  // the total of a pawn that is home
    static constexpr std::array<int, 8> star_index = {0, 8, 13, 21, 26, 34, 39, 47};
    static constexpr float initial_best = -1000000000.0f;
    static constexpr float window_alpha = -10000000.0f;
    static constexpr float window_beta = 10000000.0f;

    // `dice_sequence`: the computer seats' dice sequence of the level, from
    // which the search draws the searching seat's die (ai/levels.h).
    SearchBoard(const LiveBoard& board, DiceRoller& dice, std::span<const int> dice_sequence, std::string file_path,
                  int level, bool print);
    virtual ~SearchBoard() = default;
    SearchBoard(const SearchBoard&) = delete;
    SearchBoard& operator=(const SearchBoard&) = delete;

    // [pawn index 0..3, die index 0..5]. After a requested stop the value is
    // whatever the search had reached and must not be delivered (stopped()).
    virtual std::array<int, 2> find_best_move(int current_player, int opponent_player) = 0;

    // Diagnostic lines ("level:2", a broken live board); the controller routes
    // them to the game's log. Does nothing by default.
    LogSink log_sink = [](const std::string&) {};

    // Tested at every search node; once stop is requested the search unwinds.
    void set_stop_token(std::stop_token token) { stop_token_ = std::move(token); }
    bool stopped() const { return stopped_; }
    // Search nodes entered by the last find_best_move (evaluated leaves not counted).
    std::uint64_t nodes_searched() const { return nodes_searched_; }

    // The search board's interface.
    void copy();
    static std::optional<Entry> remove(Occupants& occupants, int current_player, int my_id);
    static std::optional<Entry> remove2(Occupants& occupants, int current_player);
    int get_dice_value_all_in_home();

    // Steps 2-4 of find_best_move: copy, store the seats, count the
    // pawns out of base, check the copied board. True when all four pawns of
    // the searching seat are in base.
    bool begin_search(int current_player, int opponent_player);

    // One move of seat `seat`'s pawn `pawn` by `face` on the search board, and
    // its undo. Moves must be undone in reverse order.
    Move apply_move(int seat, int pawn, int face, CaptureRule rule);
    void undo_move(const Move& move);

    // The search board, readable after a search.
    std::array<Cell, length> cells{};
    std::array<std::array<Pawn, 4>, 4> pawns{};

    int level() const { return level_; }
    int current_player() const { return current_player_; }
    int opponent_player() const { return opponent_player_; }
    int human_player_out_of_home() const { return human_player_out_of_home_; }
    int AI_player_out_of_home() const { return AI_player_out_of_home_; }
    // True when the last copied live board broke the invariants of the search board.
    bool board_broken() const { return broken_; }

    static bool is_safe_cell(int cell);
    // Whether a pawn with this total has a move with this face at all.
    static bool has_move(int total, int face);

protected:
    // The root of every level: each pawn of the
    // searching seat that can move with the die, scored by `score_reply(alpha)`
    // (the level's search with the human to reply), the tie going to the
    // later pawn. Ends with the first legal pawn when the board is broken.
    template <typename ScoreReply, typename ReplyBound>
    std::array<int, 2> choose_root_move(int die_index, ScoreReply score_reply, ReplyBound reply_bound);
    // No bound: every root move is searched, in pawn order.
    struct NoBound {};
    template <typename ScoreReply>
    std::array<int, 2> choose_root_move(int die_index, ScoreReply score_reply) {
        return choose_root_move(die_index, score_reply, NoBound{});
    }
    // A bound on the value of the human's reply (level 2): its best move into
    // a position scored at once; the search can only find one as low or lower.
    template <typename Level>
    float reply_leaf_bound() const;

    // Step 5 of find_best_move: the searching seat has all four pawns in base, no search.
    std::array<int, 2> all_in_base_result(int die_index);

    // Draws a face from `sequence` through the match's roller; returns face - 1.
    int draw_die_index(std::span<const int> sequence);
    // Draws the searching seat's die from the level's sequence; returns face - 1.
    int draw_level_die_index() { return draw_die_index(dice_sequence_); }

    // Where the move goes and whom it takes, the board unchanged.
    Move plan_move(int seat, int pawn, int face, CaptureRule rule) const;
    // plan_move for a move that has one and captures nothing, from the
    // pawn's place alone.
    Move plain_move(int seat, int pawn, int face) const;
    // Makes a planned move on the board; false (nothing changed) if the board
    // turns out broken.
    bool commit_move(const Move& move);

    // What follows one move at a search node (each level's rule): the side
    // to move, the depth and the sixes counted at the next node.
    struct Next {
        bool AI;
        int depth;
        int number_of_six;
    };

    // One search node of the level-1 search, step 2 (the searching seat, `AI`) or step
    // 3 (the human): every move of the side with faces 1..6 and pawns 0..3,
    // the value raised from alpha or lowered from beta by each child, a
    // return as soon as it reaches beta or alpha. `Level` gives the rules:
    // `sixes_at(face, number_of_six)`, `next(AI, depth, sixes, face, move)`,
    // `scored_at_once(depth, sixes)`, `share_table`, and `search(next, alpha,
    // beta)`, its recursive search.
    template <typename Level>
    float search_node(Level& level, bool AI, float alpha, float beta, int depth, int number_of_six);
    // The first part of search_node: scores the moves into positions scored
    // at once into `value` and marks the others in `searched` (bit
    // (face - 1) * 4 + pawn); true at a cut-off.
    template <typename Level>
    bool score_leaves(bool AI, float alpha, float beta, int depth, int number_of_six, float& value,
                      std::uint32_t& searched) const;

    // For one search node, the faces (bits 1..6) whose moves lead to a
    // position scored at once, by kind of move: a plain move on the common
    // path, a move in the home column, a capture (Level::next, scored_at_once).
    struct LeafFaces {
        unsigned plain_path = 0;
        unsigned plain_home = 0;
        unsigned capture = 0;
    };
    template <typename Level>
    static constexpr LeafFaces leaf_faces(bool AI, int depth, int number_of_six);
    // The same, read from a table made once per level for the nodes a search
    // meets (depth 0..2, up to three sixes).
    using LeafFaceTable = std::array<std::array<std::array<LeafFaces, 4>, 3>, 2>;  // [AI][depth][sixes]
    template <typename Level>
    static constexpr LeafFaceTable make_leaf_face_table();
    template <typename Level>
    static constexpr LeafFaceTable leaf_face_table = make_leaf_face_table<Level>();
    template <typename Level>
    static LeafFaces leaf_faces_at(bool AI, int depth, int number_of_six);

    // The faces (bits 1..6) with which one pawn has a move, by kind: on the
    // common path, in the home column, and those of the path that capture.
    struct PawnFaces {
        unsigned path = 0;
        unsigned home = 0;
        unsigned capture = 0;
    };
    static PawnFaces pawn_faces(const Pawn& pawn, std::uint64_t prey);

    // The cells a move of `seat` can capture on by the inner rule: not safe,
    // holding a single entry, of the other side. Bit c for cell c.
    std::uint64_t prey_cells(int seat) const;
    // The cell a pawn on the common path (or in base) lands on with `face`.
    static int landing_cell(const Pawn& pawn, int face);

    // Bit k set when pawn k of `seat` has the total of an earlier pawn of the
    // seat: it stands where that one stands, its moves lead to the same
    // positions (pawns of a seat are alike to every rule of the search), so a
    // search node need not try them again.
    unsigned twin_pawns(int seat) const;

    // Called on entry to every searched node: counts it, and tests the stop
    // token. True once the search must unwind (stop requested, board broken).
    bool node_must_unwind();
    bool abandoned() const { return abandoned_; }

    // The evaluation of the three levels (`evaluate`), integer arithmetic:
    // step 2 for one pawn with total t ...
    static constexpr int pawn_share(const EvaluationWeights& weights, int t, bool AI);
    // ... tabulated per level for every total ...
    struct ShareTable {
        std::array<int, total_length + 1> ai{};     // a pawn of the searching seat
        std::array<int, total_length + 1> human{};  // a pawn of the human's seat
        int lost_pawn_penalty_ai = 0;
        int lost_pawn_penalty_human = 0;
    };
    static constexpr ShareTable make_share_table(const EvaluationWeights& weights);
    // ... and steps 1-4 for the four pawns of seat `player_id`.
    int side_share(const ShareTable& table, int player_id, int num_of_player_out_of_home, bool AI) const;
    // Step 3 and 4 on a side's summed pawn shares and its pawns out of base.
    static int finish_share(int sum, int count, int num_of_player_out_of_home, int lost_pawn_penalty);

    // The evaluation terms at a search node, seen from the side to move: for
    // each side the sum of its pawns' shares and its pawns out of base (steps
    // 2 and 3 of `evaluate`). A leaf child differs by its move only: the
    // mover's total, and the other side's pawn an inner-rule capture takes.
    struct SideTerms {
        const std::array<int, total_length + 1>* share = nullptr;
        int sum = 0;
        int count = 0;
        int out_at_start = 0;
        int lost_pawn_penalty = 0;
    };
    struct Shares {
        SideTerms mover;
        SideTerms other;
        int other_score = 0;
        int sign = 1;  // +1 when the searching seat moves, -1 for the human
    };
    Shares shares_at_node(const ShareTable& table, bool AI) const;
    float score_after(const Shares& node, const Move& move) const;

    const LiveBoard& path_pieces;
    DiceRoller& dice;
    std::string file_path;
    bool print;
    // Level 1 writes the entries of the cell that lacks a human pawn's entry.
    bool log_cell_of_missing_human_entry = false;

private:
    friend struct SearchInternals;  // tests/ai: the fast move classification against plan_move

    void check_invariants();
    void mark_broken(const std::string& why);
    void mark_missing_entry(int seat, int pawn, int cell);
    std::array<int, 2> first_legal_pawn(int die_index);

    std::span<const int> dice_sequence_;
    int level_;
    int current_player_ = 1;
    int opponent_player_ = 1;
    int human_player_out_of_home_ = 0;
    int AI_player_out_of_home_ = 0;

    std::stop_token stop_token_;
    std::uint64_t nodes_searched_ = 0;
    bool stopped_ = false;
    bool abandoned_ = false;
    bool broken_ = false;
    std::string broken_reason_;
};

// ---- the cells and the moves -----------------------------------------

inline bool SearchBoard::is_safe_cell(int cell) {
    // Bit i set for each cell i of star_index.
    constexpr std::uint64_t stars = [] {
        std::uint64_t bits = 0;
        for (int star : star_index) bits |= std::uint64_t{1} << star;
        return bits;
    }();
    return (stars >> cell) & 1u;
}

inline bool SearchBoard::has_move(int total, int face) {
    if (total + face > total_length) return false;
    return total >= 1 || face == 6;
}

inline std::optional<Entry> SearchBoard::remove(Occupants& occupants, int current_player, int my_id) {
    for (int i = 0; i < occupants.size(); ++i) {
        const Entry entry = occupants[i];
        if (entry[0] + 1 == current_player && entry[1] == my_id) {
            occupants.erase_at(i);
            return entry;
        }
    }
    return std::nullopt;
}

inline std::optional<Entry> SearchBoard::remove2(Occupants& occupants, int current_player) {
    for (int i = 0; i < occupants.size(); ++i) {
        const Entry entry = occupants[i];
        if (entry[0] + 1 == current_player) {
            occupants.erase_at(i);
            return entry;
        }
    }
    return std::nullopt;
}

inline Move SearchBoard::plan_move(int seat, int pawn, int face, CaptureRule rule) const {
    Move move;
    move.seat = seat;
    move.pawn = pawn;
    move.face = face;
    const Pawn& mover = pawns[seat - 1][pawn];
    const int t = mover.my_total_move;

    // 1. The move reaches or continues in the home column: no cell, no capture.
    if (t + face > 51) {
        if (t + face > total_length) return move;
        move.made = true;
        move.home_column = true;
        move.set_aside = t <= 51;
        move.steps = face;
        return move;
    }

    // 2. The move stays on the common path; a pawn in base needs a six and
    // then takes one step, to its start cell.
    if (face != 6 && t < 1) return move;
    move.made = true;
    move.steps = t == 0 ? 1 : face;
    move.cell = mover.my_current_index + move.steps;
    if (move.cell >= length) move.cell -= length;

    // The landing on cell c: whom the capture rule takes, if anyone.
    const Occupants& landing = cells[move.cell].occupants;
    if (is_safe_cell(move.cell) || landing.empty()) return move;
    int slot = -1;
    if (rule == CaptureRule::root) {
        for (int i = 0; i < landing.size() && slot < 0; ++i)
            if (landing[i][0] + 1 == opponent_player_) slot = i;
    } else {
        const int other_side = seat == current_player_ ? opponent_player_ : current_player_;
        if (landing.size() == 1 && landing[0][0] + 1 == other_side) slot = 0;
    }
    if (slot >= 0) {
        move.captured = true;
        move.victim_slot = slot;
        move.victim = landing[slot];
        move.victim_total = pawns[move.victim[0]][move.victim[1]].my_total_move;
    }
    return move;
}

inline Move SearchBoard::plain_move(int seat, int pawn, int face) const {
    const Pawn& mover = pawns[seat - 1][pawn];
    const int t = mover.my_total_move;
    Move move;
    move.made = true;
    move.seat = seat;
    move.pawn = pawn;
    move.face = face;
    move.home_column = t + face > 51;
    move.set_aside = move.home_column && t <= 51;
    move.steps = t == 0 ? 1 : face;
    if (!move.home_column) move.cell = landing_cell(mover, face);
    return move;
}

inline int SearchBoard::landing_cell(const Pawn& pawn, int face) {
    const int cell = pawn.my_current_index + (pawn.my_total_move == 0 ? 1 : face);
    return cell >= length ? cell - length : cell;
}

[[gnu::always_inline]] inline bool SearchBoard::commit_move(const Move& move) {
    Pawn& mover = pawns[move.seat - 1][move.pawn];
    const Entry entry = {move.seat - 1, move.pawn};

    // 1. Home column: the pawn leaves the common path, or goes on up the column.
    if (move.home_column) {
        if (move.set_aside && !remove(cells[mover.my_current_index].occupants, move.seat, move.pawn)) {
            mark_missing_entry(move.seat, move.pawn, mover.my_current_index);
            return false;
        }
        mover.my_total_move += move.face;
        mover.my_current_index += move.face;
        return true;
    }

    // 2. Common path: off its cell (a pawn leaving base is on none), then on c.
    const bool leaves_base = mover.my_total_move == 0;
    if (!leaves_base && !remove(cells[mover.my_current_index].occupants, move.seat, move.pawn)) {
        mark_missing_entry(move.seat, move.pawn, mover.my_current_index);
        return false;
    }
    mover.my_total_move += move.steps;
    mover.my_current_index = move.cell;
    Occupants& landing = cells[move.cell].occupants;
    if (move.captured) {
        landing.erase_at(move.victim_slot);
        Pawn& taken = pawns[move.victim[0]][move.victim[1]];
        taken.my_current_index = taken.my_initial_index;
        taken.my_total_move = 0;
    }
    if (!landing.push_back(entry)) mark_broken("cell " + std::to_string(move.cell) + " is full");
    return true;
}

inline Move SearchBoard::apply_move(int seat, int pawn, int face, CaptureRule rule) {
    Move move = plan_move(seat, pawn, face, rule);
    if (move.made && !commit_move(move)) move.made = false;
    return move;
}

[[gnu::always_inline]] inline void SearchBoard::undo_move(const Move& move) {
    if (!move.made) return;
    Pawn& mover = pawns[move.seat - 1][move.pawn];
    const Entry entry = {move.seat - 1, move.pawn};

    // 1. Home-column move.
    if (move.home_column) {
        mover.my_total_move -= move.face;
        mover.my_current_index -= move.face;
        if (move.set_aside) cells[mover.my_current_index].occupants.push_back(entry);
        return;
    }

    // 2. Common path move.
    Occupants& landing = cells[move.cell].occupants;
    remove(landing, move.seat, move.pawn);
    if (move.captured) {
        landing.push_back(move.victim);
        Pawn& taken = pawns[move.victim[0]][move.victim[1]];
        taken.my_current_index = move.cell;
        taken.my_total_move = move.victim_total;
    }
    mover.my_current_index -= move.steps;
    mover.my_total_move -= move.steps;
    if (mover.my_initial_index != -1 && mover.my_current_index < 0) mover.my_current_index += length;
    if (mover.my_current_index != mover.my_initial_index)
        cells[mover.my_current_index].occupants.push_back(entry);
}

// ---- The evaluation --------------------------------------------

constexpr int SearchBoard::pawn_share(const EvaluationWeights& weights, int t, bool AI) {
    if (t < 1) return AI ? -weights.in_base_penalty : 0;  // in base: not counted
    if (t <= 51) return t * t;
    if (t <= 56) return t * t + weights.home_column_bonus;
    return t * t + weights.home_bonus;
}

constexpr SearchBoard::ShareTable SearchBoard::make_share_table(const EvaluationWeights& weights) {
    ShareTable table;
    for (int t = 0; t <= total_length; ++t) {
        table.ai[t] = pawn_share(weights, t, true);
        table.human[t] = pawn_share(weights, t, false);
    }
    table.lost_pawn_penalty_ai = weights.lost_pawn_penalty_ai;
    table.lost_pawn_penalty_human = weights.lost_pawn_penalty_human;
    return table;
}

inline int SearchBoard::finish_share(int sum, int count, int num_of_player_out_of_home, int lost_pawn_penalty) {
    // 3.
    if (num_of_player_out_of_home > count) sum -= (num_of_player_out_of_home - count) * lost_pawn_penalty;
    // 4.
    return sum;
}

inline int SearchBoard::side_share(const ShareTable& table, int player_id, int num_of_player_out_of_home,
                                     bool AI) const {
    const auto& share = AI ? table.ai : table.human;
    // 1.
    int sum = 0;
    int count = 0;
    // 2.
    for (const Pawn& pawn : pawns[player_id - 1]) {
        sum += share[pawn.my_total_move];
        count += pawn.my_total_move >= 1 ? 1 : 0;
    }
    return finish_share(sum, count, num_of_player_out_of_home,
                        AI ? table.lost_pawn_penalty_ai : table.lost_pawn_penalty_human);
}

inline SearchBoard::Shares SearchBoard::shares_at_node(const ShareTable& table, bool AI) const {
    const auto terms = [&](int player_id, bool ai_side) {
        SideTerms side;
        side.share = ai_side ? &table.ai : &table.human;
        side.out_at_start = ai_side ? AI_player_out_of_home_ : human_player_out_of_home_;
        side.lost_pawn_penalty = ai_side ? table.lost_pawn_penalty_ai : table.lost_pawn_penalty_human;
        for (const Pawn& pawn : pawns[player_id - 1]) {
            side.sum += (*side.share)[pawn.my_total_move];
            side.count += pawn.my_total_move >= 1 ? 1 : 0;
        }
        return side;
    };
    Shares shares;
    shares.mover = AI ? terms(current_player_, true) : terms(opponent_player_, false);
    shares.other = AI ? terms(opponent_player_, false) : terms(current_player_, true);
    const SideTerms& other = shares.other;
    shares.other_score = finish_share(other.sum, other.count, other.out_at_start, other.lost_pawn_penalty);
    shares.sign = AI ? 1 : -1;
    return shares;
}

// get_evaluation_value of the position after an inner-rule `move` of the
// side to move, from the node's terms.
inline float SearchBoard::score_after(const Shares& node, const Move& move) const {
    const int before = pawns[move.seat - 1][move.pawn].my_total_move;
    const int reached = before + move.steps;
    const SideTerms& m = node.mover;
    const int mover = finish_share(m.sum + (*m.share)[reached] - (*m.share)[before], m.count + (before == 0 ? 1 : 0),
                                   m.out_at_start, m.lost_pawn_penalty);
    int other = node.other_score;
    if (move.captured) {
        const SideTerms& o = node.other;
        other = finish_share(o.sum + (*o.share)[0] - (*o.share)[move.victim_total], o.count - 1, o.out_at_start,
                             o.lost_pawn_penalty);
    }
    return static_cast<float>(node.sign * (mover - other));
}

// ---- One search node ---------------------------------

inline bool SearchBoard::node_must_unwind() {
    ++nodes_searched_;
    if (!abandoned_ && stop_token_.stop_requested()) {
        stopped_ = true;
        abandoned_ = true;
    }
    return abandoned_;
}

inline unsigned SearchBoard::twin_pawns(int seat) const {
    const auto& row = pawns[seat - 1];
    unsigned twins = 0;
    for (int k = 1; k < 4; ++k)
        for (int j = 0; j < k; ++j)
            if (row[j].my_total_move == row[k].my_total_move) twins |= 1u << k;
    return twins;
}

inline std::uint64_t SearchBoard::prey_cells(int seat) const {
    const int other_side = seat == current_player_ ? opponent_player_ : current_player_;
    std::uint64_t prey = 0;
    for (const Pawn& pawn : pawns[other_side - 1]) {
        const int c = pawn.my_current_index;
        if (pawn.my_total_move >= 1 && pawn.my_total_move <= 51 && !is_safe_cell(c) &&
            cells[c].occupants.size() == 1)
            prey |= std::uint64_t{1} << c;
    }
    return prey;
}

inline SearchBoard::PawnFaces SearchBoard::pawn_faces(const Pawn& pawn, std::uint64_t prey) {
    constexpr unsigned six = 1u << 6;
    const int t = pawn.my_total_move;
    PawnFaces faces;
    if (t == 0) {  // leaving base: to the start cell, a safe cell
        faces.path = six;
        return faces;
    }
    const int longest = std::min(6, total_length - t);
    if (longest < 1) return faces;
    const unsigned legal = (2u << longest) - 2u;          // faces 1..longest
    const int first_home = 52 - t;                          // faces from it on reach the home column
    const unsigned home = first_home <= 1 ? legal : first_home > 6 ? 0u : legal & ~((1u << first_home) - 1u);
    faces.home = home;
    faces.path = legal & ~home;
    // Bit f of the prey seen from the pawn's cell is the cell f steps ahead;
    // prey is repeated above bit 52 so that the view wraps from 51 to 0.
    const std::uint64_t ring = prey | (prey << length);
    faces.capture = faces.path & static_cast<unsigned>(ring >> pawn.my_current_index);
    return faces;
}

template <typename Level>
constexpr SearchBoard::LeafFaces SearchBoard::leaf_faces(bool AI, int depth, int number_of_six) {
    LeafFaces leaves;
    for (int face = 1; face <= 6; ++face) {
        const int sixes = Level::sixes_at(face, number_of_six);
        const auto leaf = [&](bool home_column, bool captured) {
            Move move;
            move.home_column = home_column;
            move.captured = captured;
            const Next next = Level::next(AI, depth, sixes, face, move);
            return Level::scored_at_once(next.depth, next.number_of_six) ? 1u << face : 0u;
        };
        leaves.plain_path |= leaf(false, false);
        leaves.plain_home |= leaf(true, false);
        leaves.capture |= leaf(false, true);
    }
    return leaves;
}

template <typename Level>
constexpr SearchBoard::LeafFaceTable SearchBoard::make_leaf_face_table() {
    LeafFaceTable table{};
    for (int ai = 0; ai < 2; ++ai)
        for (int depth = 0; depth < 3; ++depth)
            for (int sixes = 0; sixes < 4; ++sixes) table[ai][depth][sixes] = leaf_faces<Level>(ai == 1, depth, sixes);
    return table;
}

template <typename Level>
SearchBoard::LeafFaces SearchBoard::leaf_faces_at(bool AI, int depth, int number_of_six) {
    if (depth < 0 || depth > 2 || number_of_six < 0 || number_of_six > 3)
        return leaf_faces<Level>(AI, depth, number_of_six);
    return leaf_face_table<Level>[AI ? 1 : 0][depth][number_of_six];
}

template <typename Level>
bool SearchBoard::score_leaves(bool AI, float alpha, float beta, int depth, int number_of_six, float& value,
                                 std::uint32_t& searched) const {
    const int seat = AI ? current_player_ : opponent_player_;
    const Shares shares = shares_at_node(Level::share_table, AI);
    const unsigned twins = twin_pawns(seat);
    const LeafFaces leaves = leaf_faces_at<Level>(AI, depth, number_of_six);
    const std::uint64_t prey = prey_cells(seat);
    const auto take = [&](const Move& move) {
        const float child = score_after(shares, move);
        value = AI ? std::max(value, child) : std::min(value, child);
        return AI ? value >= beta : value <= alpha;
    };
    for (int k = 0; k < 4; ++k) {
        if (twins >> k & 1u) continue;
        const PawnFaces faces = pawn_faces(pawns[seat - 1][k], prey);
        const unsigned plain_path = faces.path & ~faces.capture;
        const unsigned plain_leaves = (plain_path & leaves.plain_path) | (faces.home & leaves.plain_home);
        if (plain_leaves != 0 && take(plain_move(seat, k, std::bit_width(plain_leaves) - 1))) return true;
        for (unsigned capture_leaves = faces.capture & leaves.capture; capture_leaves != 0;
             capture_leaves &= capture_leaves - 1) {
            if (take(plan_move(seat, k, std::countr_zero(capture_leaves), CaptureRule::inner))) return true;
        }
        for (unsigned others = (plain_path & ~leaves.plain_path) | (faces.home & ~leaves.plain_home) |
                               (faces.capture & ~leaves.capture);
             others != 0; others &= others - 1)
            searched |= std::uint32_t{1} << ((std::countr_zero(others) - 1) * 4 + k);
    }
    return false;
}

template <typename Level>
float SearchBoard::search_node(Level& level, bool AI, float alpha, float beta, int depth, int number_of_six) {
    const int seat = AI ? current_player_ : opponent_player_;
    float value = AI ? alpha : beta;

    // The moves into positions scored at once; the others are marked.
    std::uint32_t searched = 0;
    if (score_leaves<Level>(AI, alpha, beta, depth, number_of_six, value, searched)) return value;

    // The moves followed by a search, faces 1 to 6 outside, pawns 0 to 3
    // inside: the order of the bits of `searched`.
    for (; searched != 0; searched &= searched - 1) {
        const int bit = std::countr_zero(searched);
        const int face = bit / 4 + 1;
        const int k = bit % 4;
        const Move move = plan_move(seat, k, face, CaptureRule::inner);
        const Next next = Level::next(AI, depth, Level::sixes_at(face, number_of_six), face, move);
        if (!commit_move(move)) return value;  // the board is broken: the search unwinds
        const float child = AI ? level.search(next, value, beta) : level.search(next, alpha, value);
        undo_move(move);
        value = AI ? std::max(value, child) : std::min(value, child);
        if ((AI ? value >= beta : value <= alpha) || abandoned_) return value;
    }
    return value;
}

// ---- The root ----------------------------------------

template <typename Level>
float SearchBoard::reply_leaf_bound() const {
    float value = window_beta;
    std::uint32_t searched = 0;
    score_leaves<Level>(false, window_alpha, window_beta, 0, 0, value, searched);
    return value;
}

template <typename ScoreReply, typename ReplyBound>
std::array<int, 2> SearchBoard::choose_root_move(int die_index, ScoreReply score_reply, ReplyBound reply_bound) {
    if (broken_) return first_legal_pawn(die_index);
    const int face = die_index + 1;
    const auto& row = pawns[current_player_ - 1];

    // A bound on each root move's score, the most promising move first. A
    // move whose bound is below the best score found cannot be chosen.
    std::array<float, 4> bound{};
    std::array<int, 4> order = {0, 1, 2, 3};
    for (int k = 0; k < 4; ++k) {
        bound[k] = initial_best;
        if (!has_move(row[k].my_total_move, face)) continue;
        if constexpr (std::is_same_v<ReplyBound, NoBound>) {
            bound[k] = window_beta;
        } else {
            const Move move = apply_move(current_player_, k, face, CaptureRule::root);
            if (!move.made) break;  // only on a broken board
            bound[k] = reply_bound();
            undo_move(move);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&bound](int a, int b) { return bound[a] > bound[b]; });

    // 7. Each pawn that can move: apply, score the human's reply, undo.
    std::array<float, 4> score{};
    score.fill(initial_best);
    std::array<bool, 4> scored{};
    float best = initial_best;
    for (int k : order) {
        if (abandoned_ || broken_) break;
        if (!has_move(row[k].my_total_move, face)) continue;
        int twin = -1;
        for (int j = 0; j < 4 && twin < 0; ++j)
            if (j != k && scored[j] && row[j].my_total_move == row[k].my_total_move) twin = j;
        scored[k] = true;
        if (twin >= 0) {
            score[k] = score[twin];  // the same move of a pawn standing in the same place
        } else if (bound[k] < best) {
            score[k] = bound[k];     // cannot reach the best: not searched
        } else {
            const Move move = apply_move(current_player_, k, face, CaptureRule::root);  // 7.1
            if (!move.made) break;
            score[k] = score_reply(std::max(window_alpha, best - 1.0f));               // 7.2
            undo_move(move);                                                            // 7.3
        }
        best = std::max(best, score[k]);
    }
    if (broken_) return first_legal_pawn(die_index);

    // 7.4 and 8. The best score; among equal ones the later pawn (0 when none can move).
    std::array<int, 2> result = {0, die_index};
    for (int k = 0; k < 4; ++k)
        if (has_move(row[k].my_total_move, face) && score[k] >= best) result = {k, die_index};
    return result;
}

}  // namespace ai
