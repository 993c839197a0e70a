// Computer seats: the search thread's turns, leaving a match while it works,
// and whole simulated matches.
#include "match_fixture.h"
#include "screen/program_settings.h"

#include "ai/levels.h"
#include "app/simulate.h"
#include "device/communicate_with_android.h"
#include "engine/log.h"

#include <algorithm>
#include <array>
#include <chrono>

TEST_F(MatchFixture, AComputerTurnRollsAfterItsPauseAndItsSearch) {
    start(1, 2);
    run("dice 3\ntap dice_container1");   // the human cannot move: the turn passes to seat 3
    ASSERT_TRUE(run_until([&] { return gm().player_turn == 3; }, 2));
    const double handed = now();
    ASSERT_TRUE(run_until([&] { return !gm().rolling_dice; }, 3));   // the pick-up starts the roll
    EXPECT_GE(now() - handed, 0.9);
    ASSERT_TRUE(run_until([&] { return gm().player_turn == 1 && gm().rolling_dice; }, 5));
}

TEST_F(MatchFixture, LeavingDuringThePauseOrTheSearchDeliversNothing) {
    for (double leave_after : {0.3, 0.9 + 1.0 / 60}) {
        start(1, 4);
        run("dice 3\ntap dice_container1");
        ASSERT_TRUE(run_until([&] { return gm().player_turn == 2; }, 2));
        engine().run_for(leave_after);
        EXPECT_FALSE(gm().give_turn.load());
        engine::LogCapture log;
        gm().exit2();
        EXPECT_FALSE(gm().search_thread_running());
        EXPECT_FALSE(log.contains("thread still alive"));
        engine().frame();   // the scene changes to the home screen
        EXPECT_EQ(ComputerMatch::gm, nullptr);
    }
}

// The computer seats search on their own thread while the frame loop goes on,
// on the real clock as in a window (no lock-step): under TSan (make check) a
// read of the live board, or of anything else the frame loop owns, from the
// search thread fails this test. The human plays as a person would: rolls
// when the dice is offered, and taps a pawn that pulses.
TEST_F(MatchFixture, AFourSeatMatchOnTheRealClockPlaysItsComputerTurns) {
    real_clock = true;
    start(1, 4, 2);
    std::array<int, 5> turns_ended{};
    int on_turn = gm().player_turn;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    auto every_computer_seat_played_twice = [&] {
        return turns_ended[2] >= 2 && turns_ended[3] >= 2 && turns_ended[4] >= 2;
    };
    while (!every_computer_seat_played_twice() && std::chrono::steady_clock::now() < give_up) {
        engine().frame();
        if (gm().player_turn != on_turn) {
            ++turns_ended[std::clamp(on_turn, 0, 4)];
            on_turn = gm().player_turn;
        }
        if (gm().player_turn != 1) continue;
        if (gm().rolling_dice) {
            run("tap dice_container1");
        } else {
            for (int k = 0; k < 4; ++k) {
                if (pawn(1, k).anim && pawn(1, k).anim->get_bool("pawn_anim")) {
                    run("tap_pawn 1 " + std::to_string(k));
                    break;
                }
            }
        }
    }
    EXPECT_TRUE(every_computer_seat_played_twice())
        << "turns ended by seat 2, 3, 4: " << turns_ended[2] << ", " << turns_ended[3] << ", " << turns_ended[4];
    EXPECT_TRUE(gm().search_thread_running());
    game.reset();   // the search thread stops and is joined with the match
}

// Every level of the table of levels, its search playing the computer seats
// and the human rolling from its dice, plays its matches to their end.
TEST(Simulate, EveryMatchEndsAtEveryLevelAndASeedRepeats) {
    for (const ai::Level& l : ai::levels) {
        const int level = l.number;
        for (int players : {2, 3, 4}) {
            CommandLine cl;
            cl.mode = CommandLine::Mode::Simulate;
            cl.matches = players == 4 ? 12 : 20;
            cl.players = players;
            cl.level = level;
            cl.seed = 100 + level;
            nlohmann::json a = simulate_matches(cl);
            EXPECT_EQ(a["unfinished"], 0) << level << " " << players;
            EXPECT_GT(a["rolls_per_match"].get<double>(), 20.0);
            int placed = 0;
            for (auto& [seat, counts] : a["places"].items())
                for (auto& [place, n] : counts.items()) placed += n.get<int>();
            EXPECT_EQ(placed, cl.matches * players);
            if (level == 2 && players == 4) {
                nlohmann::json b = simulate_matches(cl);
                for (auto* j : {&a, &b}) { j->erase("seconds"); j->erase("matches_per_second"); }
                EXPECT_EQ(a, b);
            }
        }
    }
}

TEST_F(MatchFixture, OnTheDesktopShareCopiesTheLinkAndMailOpensAMailtoLink) {
    start(1, 2);
    auto& bridge = device::Communicate_With_Android::get_instance();
    bridge.share_game(program_settings(engine()).store_link, "Let's play beautiful game..");
    const std::string clip = engine().platform().clipboard();
    EXPECT_NE(clip.find(program_settings(engine()).store_link), std::string::npos) << clip;
    EXPECT_NE(clip.find("Let's play beautiful game.."), std::string::npos) << clip;
    EXPECT_FALSE(engine().note().empty());
    bridge.send_mail();
    ASSERT_FALSE(engine().platform().opened_urls().empty());
    EXPECT_EQ(engine().platform().opened_urls().back(), "mailto:" + program_settings(engine()).mail_address);
}
