// Eight game hours of random play with drawing, and the memory of the
// process at the end of each hour: no cache or list may grow without bound,
// so every hour after the first stays within 10 % of it. A long run (make
// long): about ten minutes. LUDO_LONG_PLAY_HOURS sets another count of hours
// (scripts/bench plays two, which show the same plateau).
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <random>

#include "engine/renderer2d.h"
#include "robust_support.h"

namespace {

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const std::array<const char*, 6> kScreens = {"Home", "game_config", "2Player_AI", "4Player_Online", "History", "Help"};

TEST(LongPlay, MemoryOverEightGameHoursOfRandomPlayStaysWithinTenPercentOfTheFirstHour) {
    // The program's own allocator settings (main.cpp).
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_ARENA_MAX, 2);
    robust::QuietLog quiet;
    TempFolder dir;
    robust::write_file(dir.file("settings.json"), R"({"probe_url": "http://127.0.0.1:9/"})");
    Game game(headless_game_options(dir.path(), 19, true));
    engine::Engine& e = game.engine();
    ASSERT_NE(e.renderer(), nullptr);
    game.open("Home");

    std::mt19937_64 rng(19);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    std::vector<double> hourly;
    std::size_t next_screen = 0;
    double next_jump = 0;
    long long frames = 0;
    const char* asked = std::getenv("LUDO_LONG_PLAY_HOURS");
    const int hours = asked && std::atoi(asked) > 0 ? std::min(std::atoi(asked), 24) : 8;
    for (int hour = 1; hour <= hours; ++hour) {
        const engine::Nanos end = engine::seconds_to_nanos(hour * 3600.0);
        while (e.clock().now() < end) {
            if (chance(0.05)) {
                std::vector<engine::Object*> live;
                for (auto* s : e.running_scenes())
                    for (auto* o : s->objects())
                        if (o->collider && o->active_in_hierarchy() && o->name != "yes_exit") live.push_back(o);
                if (!live.empty()) {
                    const engine::Vec2 at = e.world_to_screen(live[rng() % live.size()]->world_position());
                    const engine::Object* hit = e.hit_test(e.screen_to_world(at));
                    if (!hit || hit->name != "yes_exit") e.inject_tap(at);
                }
            }
            if (e.clock().seconds() >= next_jump) {
                e.load_scene(kScreens[next_screen++ % kScreens.size()]);
                next_jump = e.clock().seconds() + std::uniform_real_distribution<double>(30, 600)(rng);
            }
            e.frame();
            // Every sixth frame is rasterised (ten a second): every picture
            // and text the play shows goes through the caches.
            if (++frames % 6 == 0) e.draw_frame();
            ASSERT_FALSE(e.quit_requested());
        }
        hourly.push_back(resident_mb());
        std::printf("[ memory   ] after game hour %d: %.1f MB resident, %zu cached pictures and texts\n", hour,
                    hourly.back(), e.renderer()->cached_textures());
        std::fflush(stdout);
    }
    for (std::size_t h = 1; h < hourly.size(); ++h)
        EXPECT_LE(hourly[h], hourly[0] * 1.10) << "game hour " << h + 1 << " against the first";
}

}  // namespace
