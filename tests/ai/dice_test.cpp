/*
 * Pins the lengths and some entries of the dice sequences, then checks the roller that draws from
 * them. A seed fixes the random stream, a draw returns an entry of the sequence it is given, and
 * forced faces go out first without advancing that stream. The last test shares one roller among
 * four threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "ai/dice_roller.h"
#include "ai/dice_sequences.h"

namespace ai {
namespace {

TEST(DiceSequences, EntriesAsTheTablesGiveThem) {
    EXPECT_EQ(dice_array_human1.size(), 30u);
    EXPECT_EQ(dice_array_human2.size(), 31u);
    EXPECT_EQ(dice_array_human3.size(), 28u);
    EXPECT_EQ(dice_array1.size(), 33u);
    EXPECT_EQ(dice_array2.size(), 37u);
    EXPECT_EQ(dice_array3.size(), 32u);
    EXPECT_EQ(local_dice_array.size(), 32u);
    EXPECT_EQ(local_dice_array2.size(), 32u);
    EXPECT_EQ(all_in_base_dice, (std::array<int, 10>{1, 6, 2, 6, 3, 6, 4, 6, 5, 6}));
    EXPECT_EQ(dice_array1.front(), 1);
    EXPECT_EQ(dice_array1.back(), 5);
    EXPECT_EQ(dice_array2.front(), 6);
    EXPECT_EQ(dice_array2.back(), 6);
    EXPECT_EQ(std::count(dice_array3.begin(), dice_array3.end(), 6), 9);
}

// Draws from one fixed sequence, so two results can differ only through the state of the rollers.
std::vector<int> draws(DiceRoller& roller, int n) {
    std::vector<int> faces;
    for (int i = 0; i < n; ++i) faces.push_back(roller.roll(dice_array2));
    return faces;
}

TEST(DiceRoller, SeededRollerRepeats) {
    DiceRoller a(1234);
    DiceRoller b(1234);
    const std::vector<int> first = draws(a, 200);
    EXPECT_EQ(first, draws(b, 200));
    // After 200 draws the same seed must take the stream back to its start.
    a.reseed(1234);
    EXPECT_EQ(first, draws(a, 200));
    DiceRoller c(99);
    EXPECT_NE(first, draws(c, 200));
}

TEST(DiceRoller, DrawsOnlyEntriesOfTheSequence) {
    DiceRoller roller(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(roller.roll(all_in_base_dice));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6}));
    const std::array<int, 3> threes = {3, 3, 3};
    for (int i = 0; i < 50; ++i) EXPECT_EQ(roller.roll(threes), 3);
}

TEST(DiceRoller, AllInBaseGivesASixAboutHalfTheTime) {
    DiceRoller roller(42);
    int sixes = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) sixes += roller.roll(all_in_base_dice) == 6;
    // Five of the ten entries are 6, hence 0.5. The standard deviation of the share over 20000
    // even draws is about 0.0035, so 0.02 leaves ample room.
    EXPECT_NEAR(static_cast<double>(sixes) / n, 0.5, 0.02);
}

TEST(DiceRoller, ForcedFacesComeFirstOldestFirst) {
    DiceRoller roller(5);
    // The twin has the same seed but gets no forced faces; it shows where the random stream should
    // stand afterwards.
    DiceRoller twin(5);
    roller.force({6, 2});
    roller.force({4});
    EXPECT_EQ(roller.forced_pending(), 3u);
    EXPECT_EQ(roller.roll(dice_array1), 6);
    EXPECT_EQ(roller.roll(all_in_base_dice), 2);
    EXPECT_EQ(roller.roll(dice_array3), 4);
    EXPECT_EQ(roller.forced_pending(), 0u);
    // Forced faces take no random draw: the random stream continues untouched.
    EXPECT_EQ(draws(roller, 50), draws(twin, 50));
}

TEST(DiceRoller, FacesOutsideTheDieAreNotQueued) {
    DiceRoller roller(5);
    // Just the 3 is kept: a bad face is dropped without losing the rest of the list.
    roller.force({0, 7, 3, -1});
    EXPECT_EQ(roller.forced_pending(), 1u);
    EXPECT_EQ(roller.roll(dice_array1), 3);
}

TEST(ThreadedDiceRoller, ConcurrentDrawsEachTakeOneForcedFace) {
    DiceRoller roller(11);
    // As many forced faces as draws, 4 times 1000, so each draw must yield a 5 and leave the queue
    // empty.
    std::vector<int> forced(4000, 5);
    roller.force(forced);
    std::vector<int> fives(4, 0);
    {
        // The jthreads join at the end of this block, so the counts are complete when they are
        // summed.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&roller, &fives, t] {
                for (int i = 0; i < 1000; ++i) fives[t] += roller.roll(dice_array_human1) == 5;
            });
    }
    EXPECT_EQ(fives[0] + fives[1] + fives[2] + fives[3], 4000);
    EXPECT_EQ(roller.forced_pending(), 0u);
}

}  // namespace
}  // namespace ai
