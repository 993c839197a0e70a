// The dice function as the protocol document gives it: its test vector, and
// faces as likely as one another.
#include <gtest/gtest.h>

#include <array>

#include "online/dice.h"

namespace {

TEST(OnlineDice, TheDocumentedTestVector) {
    online::Seed seed{};
    for (std::size_t k = 0; k < seed.size(); ++k) seed[k] = static_cast<std::uint8_t>(k);
    EXPECT_EQ(online::to_hex(online::commitment(seed)), "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd");
    const int expected[] = {2, 5, 3, 5, 6, 1, 3, 4, 2, 3, 1, 3, 6, 3, 2, 1, 5, 3, 1, 1};
    for (int r = 1; r <= 20; ++r) EXPECT_EQ(online::face_of_roll(seed, static_cast<std::uint64_t>(r)), expected[r - 1]) << "roll " << r;
    EXPECT_EQ(online::from_hex<32>(online::to_hex(seed)), seed);
    EXPECT_FALSE(online::from_hex<32>(std::string(64, 'A'))) << "upper-case hex is not the protocol's";
}

TEST(OnlineDice, EveryFaceAsLikely) {
    online::Seed seed{};
    seed[0] = 42;
    std::array<int, 6> counts{};
    const int rolls = 60'000;
    for (int r = 1; r <= rolls; ++r) counts[static_cast<std::size_t>(online::face_of_roll(seed, static_cast<std::uint64_t>(r)) - 1)] += 1;
    // Each count is 10,000 give or take 91 (one standard deviation): 5 of them apart is no chance.
    for (int c : counts) EXPECT_NEAR(c, rolls / 6, 460);
}

}  // namespace
