// applying and undoing one move on the search board.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ai/dice_sequences.h"
#include "ai/level_search.h"
#include "fixture_board.h"
#include "test_support.h"

namespace ai::testing {
namespace {

// The human is seat 1 (board position 0, initial index -1); the searching
// seat is 2 (board position 1, initial index 38).
class MoveTest : public ::testing::Test {
protected:
    // Comes after a test's place calls, because the search works on its own copy of the pawns and
    // cells, and the later assertions compare that copy with the live board.
    void begin() { search.begin_search(2, 1); }

    // Members are built in the order they are declared, so the board and the dice have to stand
    // above the search that is constructed from them.
    FixtureBoard board{1};
    DiceRoller dice{1};
    Level1Search search{board, dice, dice_array1, "", 1, false};
};

// Both human pawns stand on the target cell, in the order pawn 1, pawn 0, so the victim shows that
// the root rule goes by arrival and not by pawn index. The mover is at 38 + 30 = 68, less 52,
// which is cell 16, and 3 steps take it to 19.
TEST_F(MoveTest, RootRuleTakesTheFirstOfTwoHumanPawns) {
    board.place(1, 1, 20);  // cell 19, not safe; pawn 1 arrives first
    board.place(1, 0, 20);
    board.place(2, 0, 30);  // cell 16
    begin();
    ASSERT_EQ(search.pawns[1][0].my_current_index, 16);

    const Move move = search.apply_move(2, 0, 3, CaptureRule::root);
    ASSERT_TRUE(move.made);
    EXPECT_TRUE(move.captured);
    // An Entry is the seat row, one below the player id, and then the pawn index: {0, 1} is pawn 1
    // of seat 1.
    EXPECT_EQ(move.victim, (Entry{0, 1}));
    EXPECT_EQ(search.pawns[0][1].my_total_move, 0);
    // A pawn sent back needs both its total reset to 0 and its cell reset to the seat's initial
    // index, or the two would contradict each other.
    EXPECT_EQ(search.pawns[0][1].my_current_index, -1);
    EXPECT_EQ(search.pawns[0][0].my_total_move, 20);
    EXPECT_EQ(sorted_entries(search.cells[19]), (std::vector<Entry>{{0, 0}, {1, 0}}));
    EXPECT_EQ(search.cells[19].occupants[1], (Entry{1, 0}));  // the mover is appended

    // The Move is all that undo gets, so it must carry enough to restore the mover, the victim and
    // the entries of both cells.
    search.undo_move(move);
    EXPECT_TRUE(holds_live_position(search, board));
}

// Same board as the root rule test, with only the rule changed: a pair of human pawns now blocks
// the capture, but the move itself is still made.
TEST_F(MoveTest, InnerRuleNeverCapturesOnTwo) {
    board.place(1, 1, 20);
    board.place(1, 0, 20);
    board.place(2, 0, 30);
    begin();

    const Move move = search.apply_move(2, 0, 3, CaptureRule::inner);
    ASSERT_TRUE(move.made);
    EXPECT_FALSE(move.captured);
    // The two human pawns and the mover share the cell.
    EXPECT_EQ(search.cells[19].occupants.size(), 3);
    EXPECT_EQ(search.pawns[0][0].my_total_move, 20);
    EXPECT_EQ(search.pawns[0][1].my_total_move, 20);

    search.undo_move(move);
    EXPECT_TRUE(holds_live_position(search, board));
}

// One human pawn alone on cell 19 is what the inner rule needs for a capture.
TEST_F(MoveTest, InnerRuleCapturesALoneHumanPawnAndUndoRestoresIt) {
    board.place(1, 2, 20);
    board.place(2, 0, 30);
    begin();

    const Move move = search.apply_move(2, 0, 3, CaptureRule::inner);
    ASSERT_TRUE(move.captured);
    EXPECT_EQ(search.pawns[0][2].my_total_move, 0);
    EXPECT_TRUE(cells_holding(search, 0, 2).empty());
    // Only the mover is left, since the victim's entry comes off the list as well as its total
    // going to 0.
    EXPECT_EQ(search.cells[19].occupants.size(), 1);

    search.undo_move(move);
    EXPECT_TRUE(holds_live_position(search, board));
    EXPECT_EQ(search.pawns[0][2].my_current_index, 19);
}

// The capture rule works in both directions. The human goes from cell 16 to 19, where seat 2's
// pawn stands at 38 + 33 = 71, less 52.
TEST_F(MoveTest, TheHumansLoneMoveCapturesTheSearchingSeat) {
    board.place(2, 1, 33);  // cell 19
    board.place(1, 0, 17);  // cell 16
    begin();

    const Move move = search.apply_move(1, 0, 3, CaptureRule::inner);
    ASSERT_TRUE(move.captured);
    EXPECT_EQ(move.victim, (Entry{1, 1}));
    // The victim returns to its own seat's initial index, 38, not to that of the seat that
    // captured it.
    EXPECT_EQ(search.pawns[1][1].my_current_index, 38);
    search.undo_move(move);
    EXPECT_TRUE(holds_live_position(search, board));
}

// Three targets that each hold a single pawn, so that only the kind of cell or the owner of the
// pawn can prevent the capture: a safe cell, a third seat's pawn and a pawn of the mover's own
// seat.
TEST_F(MoveTest, SafeCellsAndOtherSeatsPawnsAreNeverCaptured) {
    board.place(1, 0, 22);  // cell 21, safe, the human's pawn alone
    board.place(2, 0, 32);  // cell 18
    board.place(3, 0, 16);  // seat 3 at board position 2 (initial 25): cell 41, not safe
    board.place(2, 1, 1);   // cell 39
    board.place(2, 2, 12);  // cell 50, alone
    board.place(2, 3, 9);   // cell 47
    begin();

    // Both rules must agree here. Each move is undone before the next one, so every target cell
    // starts with one pawn and the expected size of 2 holds in both rounds.
    for (CaptureRule rule : {CaptureRule::root, CaptureRule::inner}) {
        const Move onto_star = search.apply_move(2, 0, 3, rule);
        EXPECT_EQ(onto_star.cell, 21);
        EXPECT_FALSE(onto_star.captured);
        EXPECT_EQ(search.cells[21].occupants.size(), 2);
        search.undo_move(onto_star);

        const Move onto_third_seat = search.apply_move(2, 1, 2, rule);
        EXPECT_EQ(onto_third_seat.cell, 41);
        EXPECT_FALSE(onto_third_seat.captured);
        EXPECT_EQ(search.cells[41].occupants.size(), 2);
        search.undo_move(onto_third_seat);

        const Move onto_own = search.apply_move(2, 3, 3, rule);
        EXPECT_EQ(onto_own.cell, 50);
        EXPECT_FALSE(onto_own.captured);
        EXPECT_EQ(search.cells[50].occupants.size(), 2);
        search.undo_move(onto_own);
    }
    EXPECT_TRUE(holds_live_position(search, board));
}

// A total of 57 is home and has to be reached exactly: 51 + 6 = 57 and 54 + 3 = 57 are moves,
// while 54 + 4 = 58 is refused and leaves the board untouched.
TEST_F(MoveTest, FiftyOnePlusSixIsHomeAndFiftyFourPlusFourIsNoMove) {
    board.place(2, 0, 51);  // cell 37, the seat's last common path cell
    board.place(2, 1, 54);
    begin();

    const Move home = search.apply_move(2, 0, 6, CaptureRule::inner);
    ASSERT_TRUE(home.made);
    EXPECT_TRUE(home.home_column);
    // The pawn at 51 still has an entry on cell 37, which has to be taken off when it leaves the
    // common path.
    EXPECT_TRUE(home.set_aside);
    EXPECT_EQ(search.pawns[1][0].my_total_move, 57);
    EXPECT_TRUE(cells_holding(search, 1, 0).empty());
    search.undo_move(home);
    EXPECT_TRUE(holds_live_position(search, board));

    const Move none = search.apply_move(2, 1, 4, CaptureRule::inner);
    EXPECT_FALSE(none.made);
    EXPECT_TRUE(holds_live_position(search, board));

    const Move three = search.apply_move(2, 1, 3, CaptureRule::inner);
    ASSERT_TRUE(three.made);
    // A pawn at 54 is already in the home column and has no entry to take off, so the flag stays
    // false although this move also ends at 57.
    EXPECT_FALSE(three.set_aside);
    EXPECT_EQ(search.pawns[1][1].my_total_move, 57);
    search.undo_move(three);
    EXPECT_TRUE(holds_live_position(search, board));
}

// Totals above 51 lie in the home column, so 48 + 5 = 53 leaves the common path without reaching
// home.
TEST_F(MoveTest, AMoveIntoTheHomeColumnTakesTheEntryOffAndUndoPutsItBack) {
    board.place(1, 0, 48);  // cell 47
    begin();
    const Move move = search.apply_move(1, 0, 5, CaptureRule::inner);
    ASSERT_TRUE(move.home_column);
    EXPECT_EQ(search.pawns[0][0].my_total_move, 53);
    EXPECT_TRUE(search.cells[47].occupants.empty());
    search.undo_move(move);
    EXPECT_TRUE(holds_live_position(search, board));
}

// Cells are counted modulo 52 but totals are not: 50 + 3 = 53 becomes cell 1 while the total goes
// from 12 to 15. Undo has to return to cell 50, where plainly subtracting the steps from the cell
// would give -2.
TEST_F(MoveTest, WrapFromCellFiftyToCellOneAndBack) {
    board.place(2, 0, 12);  // initial index 38: cell 50
    begin();
    ASSERT_EQ(search.pawns[1][0].my_current_index, 50);

    const Move move = search.apply_move(2, 0, 3, CaptureRule::inner);
    ASSERT_TRUE(move.made);
    EXPECT_EQ(move.cell, 1);
    EXPECT_EQ(search.pawns[1][0].my_current_index, 1);
    EXPECT_EQ(search.pawns[1][0].my_total_move, 15);
    EXPECT_EQ(cells_holding(search, 1, 0), (std::vector<int>{1}));

    search.undo_move(move);
    EXPECT_EQ(search.pawns[1][0].my_current_index, 50);
    EXPECT_EQ(cells_holding(search, 1, 0), (std::vector<int>{50}));
    EXPECT_TRUE(holds_live_position(search, board));
}

// A pawn leaves base only on a six and then takes one step, not six: total 0 becomes 1 and cell 38
// + 1 = 39.
TEST_F(MoveTest, LeavingBaseAndUndoingItLeavesNoEntry) {
    board.place(2, 1, 5);
    begin();
    const Move none = search.apply_move(2, 0, 5, CaptureRule::inner);
    EXPECT_FALSE(none.made);

    const Move out = search.apply_move(2, 0, 6, CaptureRule::root);
    ASSERT_TRUE(out.made);
    EXPECT_EQ(out.steps, 1);
    EXPECT_EQ(search.pawns[1][0].my_total_move, 1);
    EXPECT_EQ(cells_holding(search, 1, 0), (std::vector<int>{39}));
    search.undo_move(out);
    EXPECT_EQ(search.pawns[1][0].my_total_move, 0);
    EXPECT_EQ(search.pawns[1][0].my_current_index, 38);
    EXPECT_TRUE(cells_holding(search, 1, 0).empty());

    // Board position 0 (initial index -1): out to cell 0 and back to -1.
    const Move human_out = search.apply_move(1, 3, 6, CaptureRule::inner);
    EXPECT_EQ(cells_holding(search, 0, 3), (std::vector<int>{0}));
    search.undo_move(human_out);
    // A base index of -1 must come back as it was; wrapping it modulo 52 would give cell 51, which
    // is on the common path.
    EXPECT_EQ(search.pawns[0][3].my_current_index, -1);
    EXPECT_TRUE(cells_holding(search, 0, 3).empty());
    EXPECT_TRUE(holds_live_position(search, board));
}

}  // namespace
}  // namespace ai::testing

namespace ai {

// The search's shortcut classification of moves (pawn_faces, prey_cells,
// plain_move) read against plan_move, the move rules.
struct SearchInternals {
    // Works out a move without applying it, so the const search board stays as it is.
    static Move plan(const SearchBoard& search, int seat, int pawn, int face) {
        return search.plan_move(seat, pawn, face, CaptureRule::inner);
    }
    // Tries every pawn of the seat with every face and compares the bit masks of pawn_faces, where
    // bit f stands for face f, with the inner rule of plan_move. A failing ASSERT returns from
    // this helper only, so the calling test goes on to its next position.
    static void check_against_plan(const SearchBoard& search, int seat, const std::string& where) {
        // One mask serves all four pawns, since nothing is moved between the comparisons.
        const std::uint64_t prey = search.prey_cells(seat);
        for (int k = 0; k < 4; ++k) {
            const SearchBoard::PawnFaces faces = SearchBoard::pawn_faces(search.pawns[seat - 1][k], prey);
            for (int face = 1; face <= 6; ++face) {
                const unsigned bit = 1u << face;
                const Move planned = search.plan_move(seat, k, face, CaptureRule::inner);
                const std::string at = where + " seat " + std::to_string(seat) + " pawn " + std::to_string(k) +
                                       " face " + std::to_string(face);
                // The path and home masks together must cover exactly the faces that give a move.
                ASSERT_EQ(planned.made, ((faces.path | faces.home) & bit) != 0) << at;
                if (!planned.made) continue;
                ASSERT_EQ(planned.home_column, (faces.home & bit) != 0) << at;
                ASSERT_EQ(planned.captured, (faces.capture & bit) != 0) << at;
                // plain_move is compared only for moves that capture nothing; the other fields of
                // the plan are checked above.
                if (planned.captured) continue;
                const Move plain = search.plain_move(seat, k, face);
                ASSERT_EQ(plain.steps, planned.steps) << at;
                ASSERT_EQ(plain.set_aside, planned.set_aside) << at;
                // The cell is compared only for moves that end on the common path.
                if (!planned.home_column) {
                    ASSERT_EQ(plain.cell, planned.cell) << at;
                }
            }
        }
    }
};

namespace testing {
namespace {

// Alternates between pawns spread over all 52 cells and pawns crowded into 10, where captures are
// frequent. The fixed seed repeats the same positions in each run.
TEST(MoveClassification, AgreesWithPlanMoveOnVariedAndCrowdedBoards) {
    std::mt19937_64 rng(99);
    DiceRoller dice(1);
    for (int i = 0; i < 600; ++i) {
        Position position = random_position(rng, i % 2 == 0 ? 52 : 10);
        Level1Search search(position.board, dice, dice_array1, "", 1, false);
        search.begin_search(position.current_player, position.opponent_player);
        for (int seat : {position.current_player, position.opponent_player})
            SearchInternals::check_against_plan(search, seat, "position " + std::to_string(i));
    }
}

// With a 4 the pawn goes from cell 50 to 54 - 52 = 2, past the end of the numbering, where the
// human's pawn at -1 + 3 = 2 stands alone.
TEST(MoveClassification, CapturesAcrossTheWrapFromCellFiftyOne) {
    FixtureBoard board(1);
    board.place(2, 0, 12);  // seat 2 (initial 38): cell 50
    board.place(1, 0, 3);   // the human's pawn alone on cell 2
    DiceRoller dice(1);
    Level1Search search(board, dice, dice_array1, "", 1, false);
    search.begin_search(2, 1);
    SearchInternals::check_against_plan(search, 2, "wrap");
    EXPECT_TRUE(SearchInternals::plan(search, 2, 0, 4).captured);
}

}  // namespace
}  // namespace testing
}  // namespace ai
