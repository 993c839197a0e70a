#pragma once
// Shared by the ads tests: an engine without window, sound or drawing on the
// virtual clock, in a fresh data folder of the test's own, and a frame loop
// that waits for the network with a bound in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "screen/game_screen.h"

namespace ads_test {

inline engine::EngineConfig engine_config() {
    // Requests of the tests go to 127.0.0.1 only, never through a proxy.
    setenv("NO_PROXY", "*", 1);
    setenv("no_proxy", "*", 1);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("ads_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::EngineConfig c = game_engine_config();
    c.headless = true;
    c.virtual_clock = true;
    c.draw = false;
    c.audio = false;
    c.data_dir = dir.string();
    return c;
}

// Runs frames until `done` holds or `real_seconds` of real time have passed; says whether it held.
inline bool frames_until(engine::Engine& e, const std::function<bool()>& done, double real_seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(real_seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        e.frame();
    }
    return true;
}

}  // namespace ads_test
