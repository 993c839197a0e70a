// find_best_move of the three levels.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ai/levels.h"
#include "ai/level_search.h"
#include "fixture_board.h"
#include "reference_search.h"
#include "test_support.h"

namespace ai::testing {
namespace {

// Levels count from 1 and the table from 0. The search goes on reading the board and dice it is
// given, so both must outlive it, and a test may change the board between two calls.
std::unique_ptr<SearchBoard> make_level(int level, const LiveBoard& board, DiceRoller& dice) {
    return levels[level - 1].search(board, dice, "", level, false);
}

// The parameter is the level number, so each TEST_P below runs once for each of the three levels.
class EveryLevel : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Values(1, 2, 3));

// Each level against the plain reference reading of the rules, without
// pruning or undo: the same pawn on hundreds of varied positions and faces.
TEST_P(EveryLevel, ChoosesThePawnOfTheUnprunedReferenceTree) {
    // The level is part of the seed, so each level gets its own positions, the same ones in every
    // run.
    const int level = GetParam();
    std::mt19937_64 rng(2024 + level);
    int searched = 0;
    for (int i = 0; i < 600; ++i) {
        // Every other position crowds the pawns into 14 cells: captures everywhere.
        Position position = random_position(rng, i % 2 == 0 ? 52 : 14);
        const int face = std::uniform_int_distribution<int>(1, 6)(rng);
        DiceRoller dice(1);
        // Fixes the next roll, so that the search and the reference tree are asked about the same
        // face.
        dice.force({face});
        auto search = make_level(level, position.board, dice);
        const std::array<int, 2> chosen = search->find_best_move(position.current_player, position.opponent_player);

        RefSearch reference{level, position.current_player, position.opponent_player};
        const RefSearch::Root expected = reference.root(position.board, face);
        // The result is the pawn index followed by the face less one, so a 6 comes back as 5.
        ASSERT_EQ(chosen[1], face - 1);
        ASSERT_EQ(chosen[0], expected.pawn) << "position " << i << " face " << face;
        ASSERT_TRUE(holds_live_position(*search, position.board)) << "position " << i;
        // Counts the positions where a tree was really searched. The bound after the loop keeps
        // the test from passing on positions that were mostly decided without one.
        searched += search->nodes_searched() > 0;
    }
    EXPECT_GT(searched, 450);
}

// A single search object goes through 200 positions, so anything left over from one call would
// show up in the next. The new position is assigned to the same board object because that is the
// one the search reads.
TEST_P(EveryLevel, SearchBoardHoldsTheCopiedPositionAfterwards) {
    std::mt19937_64 rng(77);
    DiceRoller dice(5);
    FixtureBoard board;
    auto search = make_level(GetParam(), board, dice);
    for (int i = 0; i < 200; ++i) {
        Position position = random_position(rng);
        board = position.board;
        search->find_best_move(position.current_player, position.opponent_player);
        ASSERT_TRUE(holds_live_position(*search, board)) << "position " << i;
        ASSERT_FALSE(search->stopped());
        ASSERT_FALSE(search->board_broken());
    }
}

// Pawns 0 and 2 make the same move from 52 to 53, and the pawns in base cannot leave on a 1, so
// the two scores are equal and the later pawn wins. The second half repeats this with four pawns
// going from 53 to 55, which gives pawn 3.
TEST_P(EveryLevel, EqualScoresGoToTheHigherPawn) {
    FixtureBoard board(1);
    board.place(2, 0, 52);
    board.place(2, 2, 52);
    board.place(1, 0, 30);
    DiceRoller dice(1);
    dice.force({1});
    auto search = make_level(GetParam(), board, dice);
    EXPECT_EQ(search->find_best_move(2, 1), (std::array<int, 2>{2, 0}));

    for (int k = 0; k < 4; ++k) board.place(2, k, 53);
    dice.force({2});
    EXPECT_EQ(search->find_best_move(2, 1), (std::array<int, 2>{3, 1}));
}

// With a 4 the pawns would reach 60 and 59, beyond 57, and those in base need a six. Pawn 0 is
// then returned although it cannot move, and the face is still reported.
TEST_P(EveryLevel, NoMovablePawnGivesPawnZero) {
    FixtureBoard board(1);
    board.place(3, 0, 56);
    board.place(3, 2, 55);
    board.place(1, 0, 30);
    DiceRoller dice(1);
    dice.force({4});
    auto search = make_level(GetParam(), board, dice);
    EXPECT_EQ(search->find_best_move(3, 1), (std::array<int, 2>{0, 3}));
    EXPECT_TRUE(holds_live_position(*search, board));
}

TEST_P(EveryLevel, AllPawnsInBaseDrawFromTheAllInBaseSequenceWithoutSearch) {
    FixtureBoard board(2);
    board.place(2, 0, 14);
    board.place(1, 1, 57);  // another seat's pawns do not matter
    DiceRoller dice(31);
    // Has the same seed as the dice of the search, so it foretells each roll as long as the search
    // draws exactly once per call and from this sequence.
    DiceRoller twin(31);
    auto search = make_level(GetParam(), board, dice);
    for (int i = 0; i < 50; ++i) {
        const std::array<int, 2> result = search->find_best_move(4, 2);
        EXPECT_EQ(result, (std::array<int, 2>{0, twin.roll(all_in_base_dice) - 1}));
        EXPECT_EQ(search->nodes_searched(), 0u);
    }
    // With a six a search would find four equal moves and take pawn 3.
    dice.force({6});
    EXPECT_EQ(search->find_best_move(4, 2), (std::array<int, 2>{0, 5}));
    EXPECT_TRUE(holds_live_position(*search, board));
}

// The twin roller stays in step only if each call draws once, from the level's own sequence. The
// pawn at 10 keeps the seat from being all in base, where another sequence is used.
TEST_P(EveryLevel, DrawsTheDieFromItsLevelsSequence) {
    const int level = GetParam();
    const std::span<const int> sequence = levels[level - 1].computer_dice;
    FixtureBoard board(1);
    board.place(2, 0, 10);
    DiceRoller dice(8);
    DiceRoller twin(8);
    auto search = make_level(level, board, dice);
    // Only the face is compared, since the pawn chosen depends on the search.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(search->find_best_move(2, 1)[1], twin.roll(sequence) - 1);
}

TEST(LevelTwo, WritesTheLevelLineAtEveryCall) {
    FixtureBoard board(1);
    board.place(2, 0, 10);
    DiceRoller dice(8);
    Level2Search search(board, dice, dice_array2, "", 2, false);
    std::vector<std::string> lines;
    search.log_sink = [&lines](const std::string& line) { lines.push_back(line); };
    search.find_best_move(2, 1);
    search.find_best_move(2, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"level:2", "level:2"}));

    Level1Search one(board, dice, dice_array1, "", 1, false);
    Level3Search three(board, dice, dice_array3, "", 3, false);
    // All three sinks append to the same list, so a line written by level 1 or level 3 would raise
    // the count above 2.
    one.log_sink = three.log_sink = search.log_sink;
    one.find_best_move(2, 1);
    three.find_best_move(2, 1);
    EXPECT_EQ(lines.size(), 2u);
}

// Level 2 looks only at the human's reply; level 1 also at its own next move.
// Searching seat 2 (start cell 39) against the human (seat 1), face 6: pawns
// 0 and 3 can leave base, pawn 1 at total 46 can run to 52, into the home
// column, pawn 2 at total 5 can move on. Level 1 brings a pawn out (pawn 3,
// the later of two equal moves); level 2 runs pawn 1 into the home column.
TEST(LevelsOneAndTwo, ChooseDifferentPawnsOnTheSameBoard) {
    // Seat 2's pawns stand on cell 38 + 46 - 52 = 32 and cell 38 + 5 = 43. The human's are on 39
    // and 25, so they trail those two by 4 and 7 cells.
    FixtureBoard board(1);
    board.place(2, 1, 46);
    board.place(2, 2, 5);
    board.place(1, 0, 40);
    board.place(1, 1, 26);
    DiceRoller dice(1);
    Level1Search one(board, dice, dice_array1, "", 1, false);
    Level2Search two(board, dice, dice_array2, "", 2, false);
    // One six for each search, since both draw from the same roller.
    dice.force({6, 6});
    EXPECT_EQ(one.find_best_move(2, 1), (std::array<int, 2>{3, 5}));
    EXPECT_EQ(two.find_best_move(2, 1), (std::array<int, 2>{1, 5}));
}

// ---- abandoning a search ---------------------------------------------------

TEST_P(EveryLevel, RequestedStopReturnsAtOnceAndLeavesTheBoardAsCopied) {
    FixtureBoard board(1);
    board.place(2, 0, 10);
    board.place(2, 1, 30);
    board.place(1, 0, 20);
    board.place(1, 1, 44);
    DiceRoller dice(1);
    dice.force({3});
    auto search = make_level(GetParam(), board, dice);
    std::stop_source source;
    search->set_stop_token(source.get_token());
    source.request_stop();
    search->find_best_move(2, 1);
    EXPECT_TRUE(search->stopped());
    EXPECT_EQ(search->nodes_searched(), 1u);  // the first node below the first root move
    EXPECT_TRUE(holds_live_position(*search, board));

    // A fresh token: the next search runs in full.
    search->set_stop_token({});
    dice.force({3});
    search->find_best_move(2, 1);
    EXPECT_FALSE(search->stopped());
    EXPECT_GT(search->nodes_searched(), 10u);
}

// The worker cycles through prepared positions until a search reports that it was stopped. The
// main thread first waits for 20 finished searches, so the stop meets a worker in full swing.
TEST(ThreadedSearch, StopFromAnotherThreadUnwindsARunningSearch) {
    std::mt19937_64 rng(5);
    std::vector<Position> positions;
    for (int i = 0; i < 64; ++i) positions.push_back(random_position(rng));
    for (int level = 1; level <= 3; ++level) {
        FixtureBoard board;
        DiceRoller dice(9);
        auto search = make_level(level, board, dice);
        std::stop_source source;
        search->set_stop_token(source.get_token());
        std::atomic<int> searches{0};
        std::atomic<bool> done{false};
        int last = 0;
        // Declared after everything its lambda captures by reference, so that on an early exit the
        // thread is joined before those objects are destroyed.
        std::jthread searcher([&] {
            for (int i = 0; !search->stopped(); i = (i + 1) % 64) {
                board = positions[i].board;
                last = i;
                search->find_best_move(positions[i].current_player, positions[i].opponent_player);
                ++searches;
            }
            done = true;
        });
        while (searches < 20) std::this_thread::yield();
        // If this falls between two searches, the next one picks it up at its start, and the loop
        // ends either way.
        source.request_stop();
        searcher.join();
        EXPECT_TRUE(done);
        EXPECT_TRUE(search->stopped());
        // last is a plain int written by the worker, so it may be read only after the join. It
        // names the position of the abandoned search.
        EXPECT_TRUE(holds_live_position(*search, positions[last].board));
    }
}

// ---- a live board that breaks the invariants of the search board -------------------

struct BrokenCase {
    // Shown in the failure messages, since the test parameters give only an index.
    std::string name;
    void (*bend)(FixtureBoard&);
};

class BrokenBoard : public ::testing::TestWithParam<std::tuple<int, int>> {};

// The list is a static inside a function, so it is built at the first call and is ready whenever
// the suite below asks for its size. In the entries the first number is the seat row: {1, 1} is
// pawn 1 of seat 2.
const std::vector<BrokenCase>& broken_cases() {
    static const std::vector<BrokenCase> cases = {
        {"searching seat's entry missing", [](FixtureBoard& b) { b.lift(2, 1); }},
        {"human's entry missing", [](FixtureBoard& b) { b.lift(1, 0); }},
        {"entry on the wrong cell",
         [](FixtureBoard& b) {
             // The pawn's own fields still say cell 48 while its entry now sits on cell 5.
             b.lift(2, 1);
             b.cells[5].push_back({1, 1});
         }},
        {"entry twice", [](FixtureBoard& b) { b.cells[b.cell_of(2, 1)].push_back({1, 1}); }},
        {"pawn in base with an entry", [](FixtureBoard& b) { b.cells[3].push_back({1, 0}); }},
        {"position out of range", [](FixtureBoard& b) { b.pawns[1][1].my_current_position = 200; }},
        {"negative position", [](FixtureBoard& b) { b.pawns[0][0].my_current_position = -7; }},
        {"position off its total", [](FixtureBoard& b) {
             // The entry moves along with the position, so cell and pawn agree with each other,
             // and only the total of 10, which means cell 48, contradicts them.
             b.lift(2, 1);
             b.pawns[1][1].my_current_position = 50;
             b.cells[50].push_back({1, 1});
         }},
        {"total out of range", [](FixtureBoard& b) { b.pawns[1][2].my_total_move = 70; }},
        {"negative total", [](FixtureBoard& b) { b.pawns[0][3].my_total_move = -3; }},
        {"stray entry", [](FixtureBoard& b) { b.cells[7].push_back({8, 1}); }},
        {"overfull cell",
         [](FixtureBoard& b) {
             // Four seats have 16 pawns in all, so 40 entries are more than any legal cell can
             // hold. The modulo keeps every pawn index valid, which leaves the length and the
             // repeats as the trouble.
             for (int i = 0; i < 40; ++i) b.cells[9].push_back({2, i % 4});
         }},
        {"wrong initial index", [](FixtureBoard& b) { b.pawns[1][0].my_initial_index = -9; }},
        {"pawn named after another", [](FixtureBoard& b) { b.pawns[1][3].my_id = 2; }},
        {"too few cells", [](FixtureBoard& b) { b.reported_cell_count = 40; }},
    };
    return cases;
}

// Three levels times 15 cases make 45 tests; a case added to the list is picked up through its
// size.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenBoard,
                         ::testing::Combine(::testing::Values(1, 2, 3),
                                            ::testing::Range(0, static_cast<int>(broken_cases().size()))));

// Searching seat 2: pawn 0 in base, pawn 1 at 10 (cell 48), pawn 2 at 20; the
// human's pawn at 20 (cell 19). With a 3 the first legal pawn is pawn 1.
TEST_P(BrokenBoard, EndsWithTheFirstLegalPawnAndOneLogLine) {
    const auto [level, which] = GetParam();
    const BrokenCase& broken = broken_cases()[which];
    FixtureBoard board(1);
    board.place(2, 1, 10);
    board.place(2, 2, 20);
    board.place(1, 0, 20);
    broken.bend(board);

    DiceRoller dice(1);
    // One face for each of the two calls below.
    dice.force({3, 6});
    auto search = make_level(level, board, dice);
    std::vector<std::string> lines;
    search->log_sink = [&lines](const std::string& line) { lines.push_back(line); };

    // No case alters the totals of pawns 0 and 1 of the searching seat, so the first legal pawn is
    // the same in all of them: pawn 1 goes from 10 to 13.
    EXPECT_EQ(search->find_best_move(2, 1), (std::array<int, 2>{1, 2})) << broken.name;
    EXPECT_TRUE(search->board_broken());
    EXPECT_EQ(search->nodes_searched(), 0u);
    // Level 2 also writes its level line at every call; without it, the same count of one holds
    // for all levels.
    std::erase(lines, "level:2");
    ASSERT_EQ(lines.size(), 1u) << broken.name;
    EXPECT_NE(lines.back().find("first legal pawn 1"), std::string::npos) << lines.back();

    // With a 6, pawn 0 can leave base.
    EXPECT_EQ(search->find_best_move(2, 1), (std::array<int, 2>{0, 5})) << broken.name;
}

// Pawn 0 of the human still says it is on cell 19, but the cell no longer lists it. Level 1 then
// logs the entries the cell does have, in order of arrival, before the line that names the pawn it
// falls back on.
TEST(BrokenBoardLevelOne, ListsTheCellOfAMissingHumanEntry) {
    FixtureBoard board(1);
    board.place(2, 0, 33);  // cell 19
    board.place(1, 1, 20);  // cell 19
    board.place(1, 0, 20);  // cell 19
    board.lift(1, 0);
    DiceRoller dice(1);
    dice.force({3});
    Level1Search search(board, dice, dice_array1, "", 1, false);
    std::vector<std::string> lines;
    search.log_sink = [&lines](const std::string& line) { lines.push_back(line); };
    search.find_best_move(2, 1);
    ASSERT_EQ(lines.size(), 3u);
    // The number after the type is the seat row and not the player id: 1 stands for seat 2 and 0
    // for seat 1.
    EXPECT_EQ(lines[0], "player type:1Player id0");
    EXPECT_EQ(lines[1], "player type:0Player id1");
    EXPECT_NE(lines[2].find("first legal pawn 0"), std::string::npos);
}

TEST(BrokenBoardSeats, InvalidSeatsNeverIndexOutOfRange) {
    FixtureBoard board(1);
    board.place(2, 0, 10);
    DiceRoller dice(1);
    for (int level = 1; level <= 3; ++level) {
        auto search = make_level(level, board, dice);
        int logged = 0;
        search->log_sink = [&logged](const std::string& line) { logged += line != "level:2"; };
        // Ids below 1 or above 4 on either side, and lastly one seat playing against itself. Each
        // pair must give pawn 0 with the rolled face and a single log line, not counting the one
        // of level 2.
        for (auto [current, opponent] : std::vector<std::pair<int, int>>{{0, 1}, {5, 1}, {2, 0}, {2, 9}, {2, 2}}) {
            dice.force({4});
            EXPECT_EQ(search->find_best_move(current, opponent), (std::array<int, 2>{0, 3}));
        }
        EXPECT_EQ(logged, 5);
    }
}

}  // namespace
}  // namespace ai::testing
