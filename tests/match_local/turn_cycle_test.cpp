// Seating, the dice of the local match and the turn cycle with its timer.
#include <span>
#include <vector>

#include "ai/dice_sequences.h"
#include "local_match_fixture.h"

using TurnCycle = LocalMatchTest;

TEST_F(TurnCycle, ColourThreeWithTwoPlayersSeatsThreeAndOneAndAlternates) {
    start_match(3, 2);

    EXPECT_EQ(LocalMatch::total_join, (std::vector<int>{3, 1}));
    EXPECT_EQ(gm().index_controller, (std::vector<int>{3, 4, 1, 2}));
    EXPECT_EQ(gm().win, (std::array<int, 4>{-1, 0, -1, 0}));
    EXPECT_TRUE(log_.contains("player join:3") && log_.contains("player join:1"));
    EXPECT_TRUE(log_.contains("player not join:2") && log_.contains("player not join:4"));
    // Seats 4 and 2 sit at board positions 1 and 3: their pawns, panels and dice are hidden.
    for (const char* hidden : {"player_pieces_1", "player_pieces_3", "user_profile_1", "user_profile_3",
                               "dice_container2", "dice_container4"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_TRUE(shown("player_pieces_0") && shown("player_pieces_2"));
    EXPECT_EQ(pawn(3, 0).object().name, "pawn_r0_c0");
    EXPECT_EQ(text_of("bet_show_text"), "200$");
    EXPECT_EQ(gm().player_turn, 3);

    // A tap on the container of a seat that is not on turn rolls nothing.
    ASSERT_TRUE(run("tap dice_container1\nwait 1"));
    EXPECT_TRUE(gm().rolling_dice);
    EXPECT_EQ(gm().dice_value, 0);

    // All pawns in base: a face without a six loses the turn, 0.7 s + 0.5 s later.
    std::vector<int> turns{gm().player_turn};
    for (int roll = 0; roll < 4; ++roll) {
        ASSERT_TRUE(run("dice 4\ntap dice_container" + std::to_string(gm().player_turn) + "\nwait 1.1"));
        EXPECT_FALSE(gm().rolling_dice) << "the lost turn is still being shown";
        ASSERT_TRUE(run("wait 0.2"));
        EXPECT_TRUE(gm().rolling_dice);
        turns.push_back(gm().player_turn);
    }
    EXPECT_EQ(turns, (std::vector<int>{3, 1, 3, 1, 3}));
}

TEST_F(TurnCycle, SecondMatchInTheSameRunSeatsOnlyTheNewChoices) {
    start_match(1, 4);
    EXPECT_EQ(LocalMatch::total_join, (std::vector<int>{1, 2, 3, 4}));

    start_match(2, 3);
    EXPECT_EQ(LocalMatch::total_join, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(gm().index_controller, (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(gm().win, (std::array<int, 4>{0, -1, -1, -1}));
    EXPECT_EQ(gm().player_turn, 2);
    EXPECT_FALSE(shown("player_pieces_3"));   // seat 1, the one before seat 2 in turn order
    EXPECT_FALSE(shown("dice_container1"));
    EXPECT_EQ(text_of("bet_show_text"), "300$");
}

namespace {
// The faces a roller seeded with `seed` would draw from `sequence`.
std::vector<int> draws(std::uint64_t seed, std::span<const int> sequence, int n) {
    ai::DiceRoller roller(seed);
    std::vector<int> faces;
    for (int i = 0; i < n; ++i) faces.push_back(roller.roll(sequence));
    return faces;
}
}  // namespace

TEST_F(TurnCycle, SeatWithAllPawnsInBaseDrawsFromTheMoreSixSequence) {
    start_match(2, 4);
    // Seat 4 has a pawn out; seat 2 loses its turn, so seat 3, all in base, is on turn.
    ASSERT_TRUE(run("place 4 0 10\ndice 3\ntap dice_container2\nwait 1.3"));
    ASSERT_EQ(gm().player_turn, 3);

    auto drawn_by_controller = [&](std::uint64_t seed, int n) {
        game_->dice().reseed(seed);
        std::vector<int> faces;
        for (int i = 0; i < n; ++i) faces.push_back(gm().get_random_value());
        return faces;
    };
    constexpr int kDraws = 100;
    ASSERT_NE(draws(5, ai::local_dice_array2, kDraws), draws(5, ai::local_dice_array, kDraws))
        << "the seed must tell the two sequences apart";

    log_.clear();
    EXPECT_EQ(drawn_by_controller(5, kDraws), draws(5, ai::local_dice_array2, kDraws));
    EXPECT_EQ(log_.count("more six"), static_cast<std::size_t>(kDraws));

    // Once one of its pawns is out, the seat draws from the other sequence.
    ASSERT_TRUE(run("place 3 2 5"));
    log_.clear();
    EXPECT_EQ(drawn_by_controller(5, kDraws), draws(5, ai::local_dice_array, kDraws));
    EXPECT_EQ(log_.count("less six"), static_cast<std::size_t>(kDraws));
}

TEST_F(TurnCycle, TimedOutSeatHasItsDiceRolledAndFirstMovablePawnMovedForEverySeat) {
    start_match(1, 4);
    // Every seat: pawn 0 in base, pawns 1 and 2 out. With a 3 pawn 1 is the first that can move.
    for (int id = 1; id <= 4; ++id)
        ASSERT_TRUE(run("place " + std::to_string(id) + " 1 10\nplace " + std::to_string(id) + " 2 20"));

    double turn_start = now();
    for (int id = 1; id <= 4; ++id) {
        ASSERT_EQ(gm().player_turn, id);
        ASSERT_TRUE(run("dice 3"));
        engine().run_for(turn_start + 59.9 - now());
        EXPECT_TRUE(gm().rolling_dice) << "seat " << id << " was played before its time was up";
        // 60 s, the roll (0.7 s), the forced move (0.3 s) and its three steps.
        const int next = id % 4 + 1;
        ASSERT_TRUE(run_until_true([&] { return gm().player_turn == next && gm().rolling_dice; }, 2.5)) << id;
        turn_start = now();
        EXPECT_EQ(pawn(id, 1).my_total_move2, 13) << "seat " << id;
        EXPECT_EQ(pawn(id, 2).my_total_move2, 20) << "seat " << id;
        EXPECT_EQ(pawn(id, 0).my_total_move2, 0) << "seat " << id;
    }
    EXPECT_EQ(gm().player_turn, 1);

    // A seat that rolls and then waits: at the time-out its first movable pawn moves.
    ASSERT_TRUE(run("dice 4\ntap dice_container1\nwait 1"));
    ASSERT_EQ(gm().move_id, 1) << "two pawns can move: the seat chooses";
    ASSERT_TRUE(run("wait 61"));
    EXPECT_EQ(pawn(1, 1).my_total_move2, 17);
    EXPECT_EQ(gm().player_turn, 2);

    // The forced move used up the time-out: the next seat's own roll waits for its own choice.
    ASSERT_TRUE(run("dice 4\ntap dice_container2\nwait 2"));
    EXPECT_EQ(gm().move_id, 2);
    EXPECT_EQ(pawn(2, 1).my_total_move2, 13);
    EXPECT_EQ(pawn(2, 2).my_total_move2, 20);
}
