// A match nobody touches is played out by its turn timers: every seat count
// of both matches, every level of the match against the computer. The
// invariants hold after every frame on the way, and the end is the real one
// (the game-over panel with a settled balance and a history row; the local
// match's finishing places).
#include <gtest/gtest.h>

#include "engine/log.h"
#include "records/db_connector.h"
#include "records/pref_keys.h"
#include "robust_support.h"

namespace {

// Plays one match per case by stepping frames with no input until the match reports its end, then
// checks the result. The first character of the scene name picks the kind of match, '2' for
// ComputerMatch and anything else for LocalMatch, and so decides which end flag is polled and
// which checks run. Seats, colour and level reach the match through static fields, written before
// the scene is opened.
struct AloneCase {
    const char* scene;
    int colour;
    int seats;
    int level;
};

std::string case_name(const AloneCase& c) {
    // GoogleTest needs unique names of letters, digits and underscores; the second case becomes
    // computer_colour2_seats3_level2.
    return std::string(c.scene[0] == '2' ? "computer" : "local") + "_colour" + std::to_string(c.colour) + "_seats" +
           std::to_string(c.seats) + "_level" + std::to_string(c.level);
}

void PrintTo(const AloneCase& c, std::ostream* os) { *os << case_name(c); }

class LeftAlone : public ::testing::TestWithParam<AloneCase> {};

TEST_P(LeftAlone, TheTurnTimersPlayTheMatchToItsEnd) {
    const AloneCase c = GetParam();
    engine::set_log_quiet(true);
    TempFolder dir;
    // The seed follows from the case, so a failure can be replayed: 3 seats at level 2 give 7 + 30
    // + 2 = 39.
    Game game(headless_game_options(dir.path(), 7 + c.seats * 10 + c.level));
    engine::Engine& e = game.engine();
    const bool ai = c.scene[0] == '2';
    ComputerMatch::my_player_id = LocalMatch::my_player_id = c.colour;
    ComputerMatch::number_of_player = LocalMatch::number_of_player = c.seats;
    ComputerMatch::level = c.level;
    e.prefs().set_int(pref_keys::total_point, 1000);
    game.open(c.scene);
    const double bound = 12 * 3600;
    long long frames = 0;
    auto over = [&] {
        // The computer match's flag reads backwards: it is true during play and false once the
        // match is over.
        return ai ? !ComputerMatch::gm->show_game_over_menu : LocalMatch::gm->game_over;
    };
    while (!over()) {
        // Twelve hours on the game's clock, so a stuck match fails instead of looping forever.
        ASSERT_LT(e.clock().seconds(), bound) << "the match did not end";
        e.frame();
        ++frames;
        const std::string problem = robust::frame_problem(game);
        ASSERT_EQ(problem, "") << "frame " << frames;
    }
    if (ai) {
        auto& gm = *ComputerMatch::gm;
        EXPECT_TRUE(gm.menu->active_in_hierarchy());
        EXPECT_FALSE(gm.search_thread_running());
        const auto rows = DBConnector::getInstance().get_data();
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 1u);
        const int balance = e.prefs().get_int(pref_keys::total_point, 0);
        const std::string& row = rows->front();
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(row.rfind("1,Level-" + std::to_string(c.level) + ",", 0), 0u) << row;
        if (gm.win[c.colour - 1] == 1) {
            // A won row records the gain over the starting 1000, a lost row the balance that
            // remains.
            EXPECT_NE(row.find(",Win," + std::to_string(balance - 1000) + ","), std::string::npos) << row;
        } else {
            EXPECT_EQ(balance, 900);
            EXPECT_NE(row.find(",Lose,900,"), std::string::npos) << row;
        }
    } else {
        auto& gm = *LocalMatch::gm;
        int placed = 0;
        // The last seat gets no place, so three seats leave two entries above zero.
        for (int id = 1; id <= 4; ++id) placed += gm.win[id - 1] > 0;
        EXPECT_EQ(placed, c.seats - 1);
        EXPECT_EQ(gm.player_position, c.seats - 1);
    }
    std::printf("[ alone    ] %s: ended after %.0f game seconds, %lld frames checked\n", case_name(c).c_str(),
                e.clock().seconds(), frames);
    engine::set_log_quiet(false);
}

INSTANTIATE_TEST_SUITE_P(Matches, LeftAlone,
                         ::testing::Values(AloneCase{"2Player_AI", 1, 2, 1}, AloneCase{"2Player_AI", 2, 3, 2},
                                           AloneCase{"2Player_AI", 3, 4, 3}, AloneCase{"2Player_AI", 4, 4, 1},
                                           AloneCase{"4Player_Online", 1, 2, 1}, AloneCase{"4Player_Online", 2, 3, 1},
                                           AloneCase{"4Player_Online", 4, 4, 1}),
                         [](const auto& info) { return case_name(info.param); });

}  // namespace
