#pragma once
// The local match played through the real game, headless on the virtual
// clock: scripts tap, place pawns and queue dice faces, the tests read the
// controller and the pawns.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/game.h"
#include "app/script_runner.h"
#include "engine/log.h"
#include "match_local/local_match.h"

class LocalMatchTest : public ::testing::Test {
protected:
    using Pawn = LocalMatchPawn;

    void SetUp() override {
        engine::set_log_quiet(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        // The process id keeps two test runs at once (two build trees) out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() / ("ludo_local_" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        GameOptions options;
        options.engine.headless = true;
        options.engine.virtual_clock = true;
        options.engine.draw = false;
        options.engine.data_dir = dir_.string();
        options.seed = 11;
        options.seeded = true;
        game_ = std::make_unique<Game>(options);
    }

    void TearDown() override {
        game_.reset();
        std::filesystem::remove_all(dir_);
        engine::set_log_quiet(false);
    }

    // Opens the local match scene with these choices, as the configuration screen hands them in.
    void start_match(int colour, int players) {
        LocalMatch::my_player_id = colour;
        LocalMatch::number_of_player = players;
        game_->open("4Player_Online");
        match_start_ = now();
    }

    ::testing::AssertionResult run(const std::string& script) {
        const ScriptResult r = run_script_text(*game_, script, "script");
        if (r.ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << r.error;
    }

    // Runs the game until `seconds` after the match started.
    void run_until(double seconds) {
        const double left = match_start_ + seconds - now();
        if (left > 0) engine().run_for(left);
    }

    // Runs frame by frame until `done` holds (at most `limit` seconds); false if it never did.
    bool run_until_true(const std::function<bool()>& done, double limit = 10) {
        const double end = now() + limit;
        while (!done()) {
            if (now() >= end) return false;
            engine().frame();
        }
        return true;
    }

    engine::Engine& engine() { return game_->engine(); }
    double now() { return engine().clock().seconds(); }
    LocalMatch& gm() { return *LocalMatch::gm; }
    Pawn& pawn(int player_id, int k) { return *gm().parentPlayer2[player_id - 1][k]; }
    engine::Object& object(const std::string& name) { return *engine().find_object(name); }
    bool shown(const std::string& name) { return object(name).active_in_hierarchy(); }
    std::string text_of(const std::string& name) { return object(name).text()->text; }
    int sound_plays(int index) { return engine().mixer().plays(game_->sound_sources()[index]); }

    std::filesystem::path dir_;
    std::unique_ptr<Game> game_;
    double match_start_ = 0;
    engine::LogCapture log_;
};
