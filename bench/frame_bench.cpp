// The game's frame figures, in process, through the real Game: headless on the
// virtual clock, drawn by the software renderer into the 1080x1920 offscreen
// picture, as `ludo --headless` draws. Prints one JSON object of flat keys.
//
// Times are the main thread's CPU time (CLOCK_THREAD_CPUTIME_ID) of each
// frame, reported as medians: a whole frame is the clock step, input, starts,
// updates, due sequences, scene changes and the drawing; an update is all of
// that but the drawing. Under the virtual clock the search thread runs in
// lock-step while the frame loop waits, so its time is not the frame's.
//
//   update_us_match       a four-seat match against the computer, mid-game, crowds on
//                         cells, frames in which a pawn walks
//   frame_ms_home         the home screen
//   frame_ms_match        the same match frames as update_us_match, drawn
//   frame_ms_local        the pass-and-play match, four seats, crowds, a pawn walking
//   frame_ms_history_10k  the statistics screen over 10,000 history rows
//   history_open_ms_10k   wall time from loading that screen to its first frame drawn
//   history_open_ms_1m    the same over 1,000,000 history rows
//   history_open_added_mb_1m  the resident memory that opening it adds at its peak, up to
//                         its first frame drawn: the high-water mark over what the process
//                         held on the home screen just before
//   headless_minute_ms    CPU ms of the whole process for one virtual minute of a four-seat
//                         match against the computer, headless, nothing looked at
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game.h"
#include "app/script_runner.h"
#include "engine/log.h"
#include "match_ai/person_autoplay.h"
#include "match_local/local_match.h"
#include "records/database_manager.h"
#include "records/db_connector.h"
#include "headless_game_options.h"
#include "temp_folder.h"

namespace {

constexpr int kFrames = 240;   // measured frames per figure

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double process_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

std::unique_ptr<Game> make_game(const std::string& dir, bool every_frame = true) {
    auto game = std::make_unique<Game>(headless_game_options(dir, 1, true));
    // Every timed frame rasterises, as a window's frame does: a headless run
    // draws every frame here, and the headless target's shortcut of not
    // drawing a frame equal to the last one is off.
    if (!every_frame) return game;
    game->engine().set_draw_every_frame(true);
    engine::Renderer2D::Options draw = game->engine().renderer()->options();
    draw.persistent_target = false;
    game->engine().renderer()->set_options(draw);
    return game;
}

struct Timing {
    std::vector<double> update, frame;
};

// One frame, timed in its two halves.
void timed_frame(engine::Engine& e, Timing& t) {
    const double a = cpu_seconds();
    e.clock().begin_frame();
    e.update_after_clock();
    const double b = cpu_seconds();
    e.present();
    const double c = cpu_seconds();
    t.update.push_back(b - a);
    t.frame.push_back(c - a);
}

// Runs frames until `want` of them pass `sample`; those are timed. The others
// run whole too (drawn), so that every timed frame follows a drawn one.
Timing sample_frames(engine::Engine& e, const std::function<void()>& act, const std::function<bool()>& sample,
                     int want, int limit) {
    Timing t;
    for (int i = 0; i < limit && static_cast<int>(t.frame.size()) < want; ++i) {
        act();
        if (sample()) timed_frame(e, t);
        else e.frame();
    }
    return t;
}

// A line "Key:   1234 kB" of /proc/self/status, in kB; -1 when it is not there.
long status_kb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

// Sets the process's resident high-water mark (VmHWM) back to what it holds now.
bool reset_peak_resident() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

void fail(const std::string& what) {
    std::fprintf(stderr, "frame_bench: %s\n", what.c_str());
    std::exit(1);
}

void run(Game& game, const std::string& script) {
    const ScriptResult r = run_script_text(game, script, "bench");
    if (!r.ok) fail(r.error);
}

engine::Vec2 screen_of(engine::Engine& e, const engine::Object* o) { return e.world_to_screen(o->world_position()); }

// Crowds: two, three and two pawns on shared cells, others spread out.
const char* kCrowds =
    "place 1 0 10\nplace 1 1 10\nplace 1 2 30\n"
    "place 2 0 14\nplace 2 1 14\nplace 2 2 14\nplace 2 3 40\n"
    "place 3 0 20\nplace 3 1 33\n"
    "place 4 0 8\nplace 4 1 8\nplace 4 2 45\n";

// The human seat of the match against the computer: rolls as soon as it may,
// moves the first pawn that can move.
void act_match_human() {
    if (auto* gm = ComputerMatch::gm) play_person_seat(*gm);
}

// A pawn of the running match of this kind is walking.
template <typename Match>
bool a_pawn_walks() {
    auto* gm = Match::gm;
    if (!gm) return false;
    for (auto& seat : gm->parentPlayer2)
        for (auto* p : seat)
            if (p && p->anim && p->anim->get_bool("move")) return true;
    return false;
}

// Every seat of the pass-and-play match is played on the device: the seat on
// turn taps its dice, then its first pawn that can move.
void act_local(Game& game) {
    auto* gm = LocalMatch::gm;
    if (!gm || gm->game_over) return;
    const int t = gm->player_turn;
    if (t < 1 || t > 4 || !gm->turn_complete2) return;
    engine::Engine& e = game.engine();
    if (gm->rolling_dice && gm->objects.container[t - 1] && gm->objects.container[t - 1]->active_in_hierarchy()) {
        e.inject_tap(screen_of(e, gm->objects.container[t - 1]));
        return;
    }
    if (gm->move_id != t || !gm->rolling_complete) return;
    for (int k = 0; k < 4; ++k) {
        auto* p = gm->parentPlayer2[t - 1][k];
        if (p && p->can_move_with(gm->dice_value)) {
            p->on_mouse_down();
            return;
        }
    }
}

void add_history_rows(const std::string& dir, int rows) {
    DatabaseManager::set_data_folder(dir);
    if (!DBConnector::getInstance().create_table()) fail("the history table could not be made");
    sqlite3* db = nullptr;
    if (sqlite3_open((dir + "/" + DatabaseManager::file_name).c_str(), &db) != SQLITE_OK) fail("no history file");
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Gomoku (LevelName,Result,TotalPoint,Date) VALUES (?,?,?,?)", -1, &stmt, nullptr);
    const char* results[] = {"Win", "Lose", "Draw"};
    for (int i = 0; i < rows; ++i) {
        const std::string level = "Level " + std::to_string(i % 3 + 1);
        const std::string point = std::to_string((i % 7) * 100);
        const std::string date = std::to_string(2020 + i % 5) + "-0" + std::to_string(i % 9 + 1) + "-1" +
                                 std::to_string(i % 10) + " 12:" + std::to_string(10 + i % 50);
        sqlite3_bind_text(stmt, 1, level.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, results[i % 3], -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, point.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, date.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE) fail("a history row could not be written");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

int main() {
    engine::set_log_quiet(true);
    nlohmann::json out;

    {   // The home screen.
        TempFolder dir;
        auto game = make_game(dir.path());
        game->open("Home");
        game->engine().run_for(1.0);
        Timing t = sample_frames(game->engine(), [] {}, [] { return true; }, kFrames, kFrames);
        out["frame_ms_home"] = median(t.frame) * 1e3;
        out["update_us_home"] = median(t.update) * 1e6;
    }

    {   // The match against the computer: four seats, crowds, a pawn walking.
        TempFolder dir;
        auto game = make_game(dir.path());
        ComputerMatch::my_player_id = 1;
        ComputerMatch::number_of_player = 4;
        ComputerMatch::level = 1;
        game->open("2Player_AI");
        run(*game, kCrowds);
        Timing t = sample_frames(game->engine(), [&] { act_match_human(); }, a_pawn_walks<ComputerMatch>, kFrames, 60 * 600);
        if (static_cast<int>(t.frame.size()) < kFrames) fail("the match had too few frames with a pawn walking");
        out["update_us_match"] = median(t.update) * 1e6;
        out["frame_ms_match"] = median(t.frame) * 1e3;
    }

    {   // One virtual minute of a four-seat match as a headless run plays it,
        // nobody looking (no screenshot), the human seat rolling and moving as
        // soon as it may: the process's CPU time, the search thread's included.
        TempFolder dir;
        auto game = make_game(dir.path(), false);
        ComputerMatch::my_player_id = 1;
        ComputerMatch::number_of_player = 4;
        ComputerMatch::level = 2;
        game->open("2Player_AI");
        run(*game, kCrowds);
        const double start = process_cpu_seconds();
        for (int i = 0; i < 60 * 60; ++i) {
            act_match_human();
            game->engine().frame();
        }
        out["headless_minute_ms"] = (process_cpu_seconds() - start) * 1e3;
    }

    {   // The pass-and-play match: four seats, crowds, a pawn walking.
        TempFolder dir;
        auto game = make_game(dir.path());
        LocalMatch::my_player_id = 1;
        LocalMatch::number_of_player = 4;
        game->open("4Player_Online");
        run(*game, kCrowds);
        Timing t = sample_frames(game->engine(), [&] { act_local(*game); }, a_pawn_walks<LocalMatch>, kFrames, 60 * 600);
        if (static_cast<int>(t.frame.size()) < kFrames) fail("the local match had too few frames with a pawn walking");
        out["update_us_local"] = median(t.update) * 1e6;
        out["frame_ms_local"] = median(t.frame) * 1e3;
    }

    {   // The statistics screen over 10,000 rows.
        TempFolder dir;
        add_history_rows(dir.path(), 10000);
        auto game = make_game(dir.path());
        game->open("Home");
        std::vector<double> opens;
        for (int i = 0; i < 5; ++i) {
            const double start = wall_seconds();
            game->open("History");
            opens.push_back(wall_seconds() - start);
            game->open("Home");
        }
        out["history_open_ms_10k"] = median(opens) * 1e3;
        game->open("History");
        game->engine().run_for(0.5);
        Timing t = sample_frames(game->engine(), [] {}, [] { return true; }, kFrames, kFrames);
        out["frame_ms_history_10k"] = median(t.frame) * 1e3;
    }

    {   // The statistics screen over 1,000,000 rows: the time to open it and
        // the memory the opening adds (the first opening: later ones reuse
        // what the allocator kept of the earlier ones).
        TempFolder dir;
        add_history_rows(dir.path(), 1000000);
        auto game = make_game(dir.path());
        game->open("Home");
        game->engine().run_for(0.5);
        const bool peak_reset = reset_peak_resident();
        const long before_kb = status_kb("VmRSS");
        std::vector<double> opens;
        for (int i = 0; i < 5; ++i) {
            const double start = wall_seconds();
            game->open("History");
            opens.push_back(wall_seconds() - start);
            if (i == 0) {
                const long peak_kb = status_kb("VmHWM");
                if (peak_reset && before_kb >= 0 && peak_kb >= 0)
                    out["history_open_added_mb_1m"] = static_cast<double>(peak_kb - before_kb) / 1024.0;
            }
            game->open("Home");
        }
        out["history_open_ms_1m"] = median(opens) * 1e3;
    }

    std::printf("%s\n", out.dump().c_str());
    return 0;
}
