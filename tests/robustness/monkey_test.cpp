// A long monkey run through the whole game on the virtual clock: random taps
// on random objects and at random pixels, the back key, odd text into
// whatever field has the focus, and now and then a jump to another screen,
// across every scene and every scene change. After every frame the board,
// lifetime and controller invariants hold (robust_support.h). Now and then
// the monkey leaves a match alone: its turn timers must play it to its end,
// and a match against the computer must then have settled the balance and
// written its history row. Quitting is the one control it never presses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <thread>

#include "engine/log.h"
#include "records/db_connector.h"
#include "records/pref_keys.h"
#include "robust_support.h"

// The sanitizer builds run a share of the game hours (they are many times slower).
#ifndef ROBUST_RUN_SHARE
#define ROBUST_RUN_SHARE 1.0
#endif

namespace {

using robust::frame_problem;

struct MonkeyCase {
    const char* name;
    std::uint64_t seed;
    double game_hours;
    double longest_episode;   // game seconds of tapping after each jump, at most
    double alone_chance;      // that a match, once started, is left alone
    bool draw;                // render every frame too (slower; the text and picture paths run)
};

void PrintTo(const MonkeyCase& c, std::ostream* os) { *os << c.name; }

// What a player may type; the field keeps what fits.
const std::array<std::string, 8> kTexts = {
    "Ann", "O'Brien \"the rock\"", "a,b,,c", "\xF0\x9F\x8E\xB2\xF0\x9F\x91\x91\xE2\x9D\xA4\xEF\xB8\x8F",
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "'; DROP TABLE Gomoku; --",
    std::string(10000, 'x'), "\t\n\\0%s%n"};

// The screens a jump goes to, in turn; overlays only over the home screen.
const std::array<const char*, 8> kJumps = {"Home", "Help", "CommonMenu", "game_config", "2Player_AI",
                                           "4Player_Online", "History", "AdsTest"};
bool is_overlay(const std::string& name) { return name == "Help" || name == "CommonMenu"; }

class Monkey : public ::testing::TestWithParam<MonkeyCase> {};

TEST_P(Monkey, EveryFrameKeepsTheInvariantsAndMatchesLeftAloneEnd) {
    const MonkeyCase c = GetParam();
    engine::set_log_quiet(true);
    TempFolder dir;
    // Any web request of the run (the connectivity check) and any online room's
    // connection (Play Online) fails at once, on this machine.
    robust::write_file(dir.file("settings.json"), R"({"probe_url": "http://127.0.0.1:9/", "online_server": "ws://127.0.0.1:9/"})");
    Game game(headless_game_options(dir.path(), c.seed, c.draw));
    engine::Engine& e = game.engine();
    game.open("Home");
    // ThreadSanitizer starts a thread of its own with the program's first
    // thread; one started and joined here puts it in the base count.
    std::thread([] {}).join();
    const int base_threads = robust::os_threads();

    std::mt19937_64 rng(c.seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };

    const engine::Nanos end = engine::seconds_to_nanos(c.game_hours * ROBUST_RUN_SHARE * 3600);
    long long frames = 0;
    std::set<std::string> visited;
    std::size_t next_jump = 0;
    double episode_end = 0;
    int jumps = 0;
    // The match the monkey leaves alone, if any.
    std::uint64_t last_match = 0;
    std::uint64_t alone = 0;
    double alone_since = 0;
    std::size_t rows_before = 0;
    int balance_before = 0;
    int matches_alone = 0, matches_ended = 0;
    double longest_alone = 0;

    auto context = [&] {
        std::ostringstream o;
        o << c.name << " frame " << frames << " at " << e.clock().seconds() << " s, scenes";
        for (auto* s : e.loaded_scenes()) o << " " << s->name();
        return o.str();
    };
    auto history_rows = [] { return DBConnector::getInstance().get_data().value_or(std::vector<std::string>{}); };

    // A match left alone when the hours are up is played on to its end (the
    // full runs; a sanitizer build's share of the hours leaves it there).
    while (e.clock().now() < end || (alone && ROBUST_RUN_SHARE >= 1)) {
        auto* ai = ComputerMatch::gm;
        auto* local = LocalMatch::gm;
        engine::Component* match = ai ? static_cast<engine::Component*>(ai) : local;

        // A match seen for the first time, once it has started: leave it alone now and then.
        if (match && match->started() && match->serial() != last_match) {
            last_match = match->serial();
            const bool running = ai ? ai->game_continue.load() : !local->game_over;
            // Only once every screen has been seen, and only matches that end
            // within a few game hours (the longer local matches are left
            // alone to their end in left_alone_test.cpp).
            const bool short_match = ai || LocalMatch::number_of_player == 2;
            const bool seen_all = std::all_of(kJumps.begin(), kJumps.end(), [&](const char* j) { return visited.count(j) > 0; });
            if (running && short_match && seen_all && chance(c.alone_chance)) {
                alone = match->serial();
                alone_since = e.clock().seconds();
                ++matches_alone;
                if (ai) {
                    rows_before = history_rows().size();
                    balance_before = e.prefs().get_int(pref_keys::total_point, 0);
                }
            }
        }

        if (alone) {
            ASSERT_EQ(match ? match->serial() : 0, alone) << context() << ": a match left alone went away";
            const bool over = ai ? !ai->show_game_over_menu : local->game_over;
            const double took = e.clock().seconds() - alone_since;
            if (over) {
                ++matches_ended;
                longest_alone = std::max(longest_alone, took);
                alone = 0;
                if (ai) {
                    // The match against the computer has settled and written its row.
                    const auto rows = history_rows();
                    ASSERT_EQ(rows.size(), rows_before + 1) << context();
                    const std::string& row = rows.back();
                    const int balance = e.prefs().get_int(pref_keys::total_point, 0);
                    if (row.find(",Lose,") != std::string::npos) {
                        EXPECT_EQ(balance, std::max(0, balance_before - 100)) << context() << " row " << row;
                        EXPECT_NE(row.find(",Lose," + std::to_string(balance) + ","), std::string::npos) << row;
                    } else {
                        ASSERT_NE(row.find(",Win,"), std::string::npos) << row;
                        EXPECT_GT(balance, balance_before) << context() << " row " << row;
                        EXPECT_NE(row.find(",Win," + std::to_string(balance - balance_before) + ","), std::string::npos)
                            << row;
                    }
                }
            } else {
                ASSERT_LT(took, 12 * 3600.0) << context() << ": a match left alone to its timers did not end";
            }
        } else {
            // Input, at random.
            auto objects = [&] {
                std::vector<engine::Object*> out;
                for (auto* s : e.running_scenes())
                    for (auto* o : s->objects())
                        if (o->name != "yes_exit") out.push_back(o);
                return out;
            };
            // A press goes to what the player sees on top there, and to nothing
            // beneath it. A press the hit test would give to the quit button is not made.
            auto tap = [&](engine::Vec2 at) {
                const engine::Object* hit = e.hit_test(e.screen_to_world(at));
                const engine::Object* top = robust::drawn_on_top(e, e.screen_to_world(at));
                // On the very edge of a collider the two sums may round apart (a
                // fused multiply-add in one and not the other): no verdict there.
                const bool on_edge = robust::on_collider_edge(hit, e.screen_to_world(at)) ||
                                     robust::on_collider_edge(top, e.screen_to_world(at));
                if (!on_edge) {
                    ASSERT_EQ(hit, top) << context() << ": a press at " << at.x << "," << at.y << " reached "
                                    << (hit ? hit->name : "nothing") << " beneath " << (top ? top->name : "nothing");
                }
                if (!hit || hit->name != "yes_exit") e.inject_tap(at);
            };
            if (chance(0.04)) {
                auto all = objects();
                std::vector<engine::Object*> live;
                for (auto* o : all)
                    if (o->collider && o->active_in_hierarchy()) live.push_back(o);
                const auto& from = !live.empty() && chance(0.8) ? live : all;
                if (!from.empty()) tap(e.world_to_screen(from[pick(from.size())]->world_position()));
            } else if (chance(0.01)) {
                tap({static_cast<float>(pick(1080)), static_cast<float>(pick(1920))});
            } else if (chance(0.004)) {
                e.inject_back();
            } else if (ai && ai->player_turn == ComputerMatch::my_player_id && ai->rolling_dice &&
                       chance(0.05)) {
                tap(e.world_to_screen(ai->objects.container[ComputerMatch::my_player_id - 1]->world_position()));
            } else if (local && local->player_turn >= 1 && local->rolling_dice && chance(0.05)) {
                tap(e.world_to_screen(local->objects.container[local->player_turn - 1]->world_position()));
            }
            if (e.focused_text_field() && chance(0.05)) e.inject_text(kTexts[pick(kTexts.size())]);
            // At the end of an episode, a jump to the next screen in turn, as a
            // script's `scene` does (an overlay over the home screen).
            if (e.clock().seconds() >= episode_end) {
                const std::string to = kJumps[next_jump++ % kJumps.size()];
                if (is_overlay(to)) {
                    e.load_scene("Home");
                    e.apply_scene_changes();
                    e.load_scene_additive(to);
                } else {
                    e.load_scene(to);
                }
                ++jumps;
                const double longest = c.longest_episode * ROBUST_RUN_SHARE;
                episode_end = e.clock().seconds() + std::uniform_real_distribution<double>(longest / 10, longest)(rng);
            }
        }

        e.frame();
        ++frames;
        ASSERT_FALSE(e.quit_requested()) << context();
        const std::string problem = frame_problem(game);
        ASSERT_EQ(problem, "") << context();
        // The search thread is the only thread a screen adds, and only a match has one.
        const int threads = robust::os_threads();
        if (e.find_scene("2Player_AI") || e.find_scene("4Player_Online")) {
            ASSERT_LE(threads, base_threads + 1) << context();
        }
        for (auto* s : e.loaded_scenes()) visited.insert(s->name());
        if (frames % 1800 == 0) {
            // The dump of whatever is on screen is whole JSON, odd texts included.
            const std::string text = e.dump().dump();
            ASSERT_FALSE(text.empty());
        }
    }
    for (const char* scene : kJumps) EXPECT_TRUE(visited.count(scene)) << "never on " << scene;
    // A share of the hours (the sanitizer builds) may end before a match left alone
    // does; left_alone_test.cpp plays such matches to their end there.
    if (c.alone_chance > 0 && ROBUST_RUN_SHARE >= 1) {
        EXPECT_GT(matches_ended, 0);
    }
    if (alone) {
        nlohmann::json state;
        if (auto* gm = ComputerMatch::gm) gm->dump(state);
        if (auto* gm = LocalMatch::gm) gm->dump(state);
        std::printf("[ monkey   ] left alone since %.0f s: %s %s\n", alone_since, context().c_str(), state.dump().c_str());
    }
    EXPECT_EQ(matches_ended + (alone ? 1 : 0), matches_alone);
    std::printf("[ monkey   ] %s: %.2f game hours, %lld frames checked, %d jumps, %d matches left alone, %d ended "
                "(longest %.0f s)\n",
                c.name, e.clock().seconds() / 3600, frames, jumps, matches_alone, matches_ended, longest_alone);
    engine::set_log_quiet(false);
}

INSTANTIATE_TEST_SUITE_P(Runs, Monkey,
                         ::testing::Values(MonkeyCase{"seed1", 1, 4.0, 600, 0.3, false},
                                           MonkeyCase{"seed2", 2, 4.0, 300, 0.3, false},
                                           MonkeyCase{"seed3", 3, 4.0, 120, 0.2, false},
                                           MonkeyCase{"seed4", 4, 4.0, 600, 0.4, false},
                                           MonkeyCase{"drawn", 5, 1.5 / 60, 10, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
