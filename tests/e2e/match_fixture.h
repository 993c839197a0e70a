#pragma once
// A real match against the computer, headless on the virtual clock, driven
// by scripts and read through the controller and the dump.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "app/game.h"
#include "app/script_runner.h"
#include "board/board_layout.h"
#include "headless_game_options.h"

inline std::string fresh_data_dir() {
    static std::atomic<int> n{0};
    const auto dir = std::filesystem::path(::testing::TempDir()) /
                     ("ludo-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

class MatchFixture : public ::testing::Test {
protected:
    void start(int color, int players, int level = 1, std::uint64_t seed = 1, bool draw = false, bool dev = true) {
        game = std::make_unique<Game>(headless_game_options(fresh_data_dir(), seed, draw, dev, !real_clock));
        ComputerMatch::my_player_id = color;
        ComputerMatch::number_of_player = players;
        ComputerMatch::level = level;
        game->open("2Player_AI");
    }
    void run(const std::string& script) {
        const ScriptResult r = run_script_text(*game, script, "script");
        ASSERT_TRUE(r.ok) << r.error;
    }
    ComputerMatch& gm() { return *ComputerMatch::gm; }
    ComputerMatchPawn& pawn(int player, int k) { return *gm().parentPlayer2[player - 1][k]; }
    ComputerMatchCell& common(int cell) { return *gm().path_holder->common_path_points[cell]; }
    engine::Engine& engine() { return game->engine(); }
    double now() { return engine().clock().seconds(); }
    // Lets the game run until `done` holds, at most `seconds` of game time.
    bool run_until(const std::function<bool()>& done, double seconds = 30) {
        const double end = now() + seconds;
        while (!done() && now() < end) engine().frame();
        return done();
    }

    std::unique_ptr<Game> game;
    bool real_clock = false;   // set before start(): the steady clock, as in a window
};
