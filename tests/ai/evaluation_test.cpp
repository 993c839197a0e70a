// The worked examples of the three levels' evaluations, to the number.
#include <gtest/gtest.h>

#include "ai/dice_sequences.h"
#include "ai/level_search.h"
#include "fixture_board.h"

namespace ai::testing {
namespace {

// The searching seat (2) has totals 10, 0, 0, 0 and the human (1) 20, 5, 0, 0:
// out-of-base counts 1 and 2 at the start of the search.
FixtureBoard example_board() {
    FixtureBoard board(1);
    board.place(2, 0, 10);
    board.place(1, 0, 20);
    board.place(1, 1, 5);
    return board;
}

template <typename Level>
struct Example {
    FixtureBoard board = example_board();
    DiceRoller dice{3};
    Level search{board, dice, dice_array1, "", 1, false};

    Example() { search.begin_search(2, 1); }

    // The human's pawn at 20 sent to base on the searched line: the counts
    // stay those of the start of the search.
    float after_human_pawn_sent_to_base() {
        board.place(1, 0, 0);
        search.copy();
        return search.get_evaluation_value();
    }

    // A searching seat with totals 57, 54, 0, 0 and out-of-base count 2.
    float share_of_57_54() {
        board.place(2, 0, 57);
        board.place(2, 1, 54);
        search.copy();
        return search.evaluate(2, 2, true);
    }
};

TEST(Evaluation, LevelOne) {
    Example<Level1Search> example;
    EXPECT_EQ(example.search.AI_player_out_of_home(), 1);
    EXPECT_EQ(example.search.human_player_out_of_home(), 2);
    EXPECT_EQ(example.search.evaluate(2, 1, true), -17900.0f);
    EXPECT_EQ(example.search.evaluate(1, 2, false), 425.0f);
    EXPECT_EQ(example.search.get_evaluation_value(), -18325.0f);
    EXPECT_EQ(example.after_human_pawn_sent_to_base(), -7925.0f);
    EXPECT_EQ(example.search.evaluate(1, 2, false), -9975.0f);
    EXPECT_EQ(example.share_of_57_54(), -5535.0f);
}

TEST(Evaluation, LevelTwo) {
    Example<Level2Search> example;
    EXPECT_EQ(example.search.evaluate(2, 1, true), -14900.0f);
    EXPECT_EQ(example.search.get_evaluation_value(), -15325.0f);
    EXPECT_EQ(example.share_of_57_54(), -3235.0f);
}

TEST(Evaluation, LevelThree) {
    Example<Level3Search> example;
    EXPECT_EQ(example.after_human_pawn_sent_to_base(), 2075.0f);
    EXPECT_EQ(example.search.evaluate(2, 1, true), -17900.0f);
    EXPECT_EQ(example.search.evaluate(1, 2, false), -19975.0f);
    EXPECT_EQ(example.share_of_57_54(), -5235.0f);
}

TEST(Evaluation, LostPawnPenaltiesDifferBySideAtLevelsTwoAndThree) {
    FixtureBoard board(1);
    board.place(2, 0, 10);
    board.place(2, 1, 10 + 13);
    board.place(1, 0, 20);
    DiceRoller dice{3};
    Level2Search two(board, dice, dice_array2, "", 2, false);
    Level3Search three(board, dice, dice_array3, "", 3, false);
    two.begin_search(2, 1);
    three.begin_search(2, 1);
    board.place(2, 1, 0);
    two.copy();
    three.copy();
    // One pawn of the searching seat lost: 20000 at level 2, 40000 at level 3.
    EXPECT_EQ(two.evaluate(2, 2, true), 100 - 3 * 5000 - 20000);
    EXPECT_EQ(three.evaluate(2, 2, true), 100 - 3 * 6000 - 40000);
    // One of the human's: 10000 at level 2, 20000 at level 3 (no base penalty).
    EXPECT_EQ(two.evaluate(1, 2, false), 400 - 10000);
    EXPECT_EQ(three.evaluate(1, 2, false), 400 - 20000);
}

}  // namespace
}  // namespace ai::testing
