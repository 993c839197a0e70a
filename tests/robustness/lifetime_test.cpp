// Scene changes at the worst moments: every screen left in the very frame in
// which its components start (when some of them make more components, such
// as the statistics screen's rows), and left again before that. Nothing of a
// left screen may be touched afterwards (the sanitizer builds see it), and
// the lifetime invariants hold.
#include <gtest/gtest.h>

#include "robust_support.h"

namespace {

const char* const kScenes[] = {"Home", "game_config", "2Player_AI", "4Player_Online", "History", "AdsTest"};

class LeftAtOnce : public ::testing::TestWithParam<const char*> {};

TEST_P(LeftAtOnce, AScreenLeftInTheFrameItStartsLeavesNothingBehind) {
    const std::string scene = GetParam();
    robust::QuietLog quiet;
    TempFolder dir;
    Game game(headless_game_options(dir.path(), 9));
    engine::Engine& e = game.engine();
    game.open("Home");
    for (const char* next : kScenes) {
        // Built at the end of one frame; its components start in the next,
        // which also ends it.
        e.load_scene(scene);
        e.frame();
        e.load_scene(next);
        e.frame();
        ASSERT_EQ(robust::frame_problem(game), "") << scene << " then " << next;
        // Built and left within one frame.
        e.load_scene(scene);
        e.load_scene(next);
        e.frame();
        e.frame();
        ASSERT_EQ(robust::frame_problem(game), "") << scene << " and " << next;
        ASSERT_EQ(e.loaded_scenes().size(), 1u);
        EXPECT_EQ(e.loaded_scenes().front()->name(), next);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, LeftAtOnce, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
