// A soak of whole matches against the computer through simulate_matches, with
// the real controller, pawns, search thread and timers: every level, every
// seat count, every colour and every policy of the human seat. Every match
// ends, and every seated player gets exactly one finishing place in each.
// Built for the sanitizer runs (make check): under ASan and UBSan thousands of
// matches, under TSan a tenth of them.
#include <gtest/gtest.h>

#include "ai/levels.h"
#include "app/simulate.h"
#include "engine/log.h"

#ifndef ROBUST_SOAK_SHARE
#define ROBUST_SOAK_SHARE 1.0
#endif

namespace {

struct SoakCase {
    int level;
    int seats;
    int colour;
    const char* human;
    int matches;
};

std::string case_name(const SoakCase& c) {
    return "level" + std::to_string(c.level) + "_seats" + std::to_string(c.seats) + "_colour" + std::to_string(c.colour) +
           "_" + c.human;
}

void PrintTo(const SoakCase& c, std::ostream* os) { *os << case_name(c); }

class Soak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(Soak, EveryMatchEndsWithEverySeatPlacedOnce) {
    const SoakCase c = GetParam();
    engine::set_log_quiet(true);
    CommandLine cl;
    cl.mode = CommandLine::Mode::Simulate;
    cl.matches = std::max(1, static_cast<int>(c.matches * ROBUST_SOAK_SHARE));
    cl.players = c.seats;
    cl.level = c.level;
    cl.color = c.colour;
    cl.human = c.human;
    cl.seed = 1000 + static_cast<std::uint64_t>(c.level * 100 + c.seats * 10 + c.colour);
    const nlohmann::json j = simulate_matches(cl);
    engine::set_log_quiet(false);

    EXPECT_EQ(j["unfinished"], 0) << j.dump();
    EXPECT_EQ(j["matches"], cl.matches);
    EXPECT_LE(j["human_wins"].get<int>(), cl.matches);
    // The seats taking part, by player id, as the match seats them.
    std::set<int> seated;
    for (int k = 0; k < c.seats; ++k) seated.insert(c.seats == 2 ? (k == 0 ? c.colour : (c.colour + 1) % 4 + 1)
                                                                 : (c.colour - 1 + k) % 4 + 1);
    std::map<int, int> per_place;
    for (auto& [id, counts] : j["places"].items()) {
        EXPECT_TRUE(seated.count(std::stoi(id))) << "seat " << id << " did not play: " << j.dump();
        int matches_of_seat = 0;
        for (auto& [place, n] : counts.items()) {
            const int p = std::stoi(place);
            EXPECT_GE(p, 1);
            EXPECT_LE(p, c.seats);
            matches_of_seat += n.get<int>();
            per_place[p] += n.get<int>();
        }
        EXPECT_EQ(matches_of_seat, cl.matches) << "seat " << id;
    }
    EXPECT_EQ(j["places"].size(), seated.size()) << j.dump();
    // Each match hands out the first place once (the last place is the one left over).
    EXPECT_EQ(per_place[1], cl.matches) << j.dump();
    std::printf("[ soak     ] %s: %d matches, %.1f rolls each, %.1f matches/s\n", case_name(c).c_str(), cl.matches,
                j["rolls_per_match"].get<double>(), j["matches_per_second"].get<double>());
}

std::vector<SoakCase> cases() {
    std::vector<SoakCase> out;
    const char* humans[] = {"first", "random", "level1", "level2", "level3"};
    int n = 0;
    for (const ai::Level& level_entry : ai::levels)
        for (int seats : {2, 3, 4})
            for (int colour : {1, 2, 3, 4}) {
                // Fewer of the long four-seat matches; the searching human policies cost more.
                const char* human = humans[n++ % 5];
                const int matches = (seats == 4 ? 60 : 100) / (human[0] == 'l' ? 2 : 1);
                out.push_back({level_entry.number, seats, colour, human, matches});
            }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Matches, Soak, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return case_name(info.param); });

}  // namespace
