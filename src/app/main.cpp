// ludo: the windowed game, the headless driver and the match simulator.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "app/command_line.h"
#include "app/game.h"
#include "online_play/online_lobby.h"
#include "app/script_runner.h"
#include "app/simulate.h"
#include "app/state_probe.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/start_marks.h"
#include "engine/stop_signals.h"
#include "match_local/local_match.h"

#ifndef LUDO_VERSION
#define LUDO_VERSION "0.0.0"
#endif
#ifndef LUDO_ASSET_DIR
#define LUDO_ASSET_DIR "assets"
#endif
#ifndef LUDO_INSTALLED_ASSET_DIR
#define LUDO_INSTALLED_ASSET_DIR "../share/ludo/assets"
#endif

namespace {

std::string data_folder(const CommandLine& cl) {
    if (!cl.data_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cl.data_dir, ec);
        if (ec)
            std::fprintf(stderr, "ludo: cannot use the data folder %s (%s); progress will not be saved\n",
                         cl.data_dir.c_str(), ec.message().c_str());
        return cl.data_dir;
    }
    char* pref = SDL_GetPrefPath("LudoGames", "Ludo");
    std::string dir = pref ? pref : ".";
    SDL_free(pref);
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string asset_folder() {
    // Beside the program when it was built; else in the share folder of the
    // prefix it was installed into (bin/../share/ludo/assets); else the folder
    // named at build time.
    char* base = SDL_GetBasePath();
    const std::string at = base ? base : "";
    SDL_free(base);
    if (!at.empty())
        for (const std::string& dir : {at + "assets", at + LUDO_INSTALLED_ASSET_DIR})
            if (std::filesystem::exists(dir + "/DejaVuSans.ttf")) return std::filesystem::path(dir).lexically_normal().string();
    return LUDO_ASSET_DIR;
}

GameOptions options_for(const CommandLine& cl, bool headless) {
    GameOptions o;
    o.engine.headless = headless;
    o.engine.virtual_clock = headless;
    o.engine.data_dir = data_folder(cl);
    o.engine.asset_dir = asset_folder();
    o.dev = cl.dev;
    o.engine.window_width = cl.window_width;
    o.engine.window_height = cl.window_height;
    if (headless && cl.window_given) {
        o.engine.output_width = cl.window_width;
        o.engine.output_height = cl.window_height;
    }
    if (cl.seed) { o.seed = *cl.seed; o.seeded = true; }
    o.language = cl.language;
    return o;
}

// The log goes into the data folder; the terminal shows its warnings (every
// line with --verbose). The browser's console keeps every line.
void keep_log(const CommandLine& cl, const GameOptions& options) {
#if !defined(__EMSCRIPTEN__)
    engine::keep_log_in(options.engine.data_dir + "/ludo.log", cl.verbose);
#else
    (void)cl;
#endif
    engine::log("ludo ", LUDO_VERSION, ": fonts from ", options.engine.asset_dir, ", data in ", options.engine.data_dir);
}


// One game per data folder: two copies on the same files would each store
// their own balance over the other's. The first to start holds the folder's
// lock for as long as it runs; a later one says so and ends before it has
// written anything (in a window, in a message box too). Where the lock file
// cannot be made (a folder that cannot be written) the run goes on, as it
// does on storage that refuses writes.
bool take_data_folder(const std::string& folder, const CommandLine& cl, bool window) {
#if defined(__EMSCRIPTEN__)
    (void)folder, (void)cl, (void)window;
    return true;   // the page's files are the browser's, kept in IndexedDB
#else
    static constexpr char kFolderInUse[] =
        N_("The game is already open on this device. Close it there, then start it again.");
    static std::unique_ptr<engine::FolderLock> lock;   // released when the process ends
    std::error_code made;   // a folder named with --data-dir may not be there yet
    std::filesystem::create_directories(folder.empty() ? std::string(".") : folder, made);
    lock = std::make_unique<engine::FolderLock>(folder, "ludo.lock");
    using State = engine::FolderLock::State;
    if (lock->state() == State::failed)
        engine::log("data folder: could not lock ", lock->path(), " (", lock->error(),
                    "); another copy of the game on this folder would not be noticed");
    if (lock->state() != State::taken) return true;
    std::fprintf(stderr,
                 "ludo: the game is already open on the data folder %s (another copy of it holds %s); close that "
                 "one first, or give this run a folder of its own with --data-dir\n",
                 folder.c_str(), lock->path().c_str());
    if (window) {
        lang::set_language(choose_language(cl.language, std::nullopt, false, [] {
                               return engine::Platform::preferred_locales();
                           }).language);
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Ludo", lang::tr(kFolderInUse).c_str(), nullptr) != 0)
            engine::log("could not show the message that the game is already open: ", SDL_GetError());
    }
    return false;
#endif
}

void apply_match_choices(const CommandLine& cl) {
    if (cl.color) ComputerMatch::my_player_id = LocalMatch::my_player_id = *cl.color;
    if (cl.players) ComputerMatch::number_of_player = LocalMatch::number_of_player = *cl.players;
    if (cl.level) ComputerMatch::level = *cl.level;
    if (!cl.room.empty()) online_play::OnlineLobby::code_to_join = cl.room;
}

// For start-up measurements (scripts/bench, scripts/start-phases): with
// LUDO_FIRST_FRAME_MARK set, the first frame is drawn (a headless run draws
// only what is looked at) and the monotonic clock at that moment is written
// out; set to "phases", the moments on the way too (engine/start_marks.h,
// asked for at the top of main).
void mark_first_frame(Game& game) {
    const char* mark = std::getenv("LUDO_FIRST_FRAME_MARK");
    if (!mark || !*mark) return;
    game.engine().draw_frame();
    engine::start_marks::first_frame_drawn();
    std::fprintf(stderr, "first_frame_monotonic_ns %lld\n", engine::start_marks::monotonic_ns());
}

// Exit status of a run stopped by SIGTERM or SIGINT, as a shell reports one.
int stopped_status() {
    const int signo = engine::stop_signal();
    std::fprintf(stderr, "ludo: stopped by %s; every saved value is kept\n", signo == SIGINT ? "SIGINT" : "SIGTERM");
    return 128 + signo;
}

// A run whose own files could not be written (the balance, the levels or a
// history row) says so and ends with kExitNotSaved.
int storage_status(Game& game, int status) {
    const int failed = game.failed_writes();
    if (failed == 0) return status;
    const std::string folder = std::filesystem::path(game.engine().prefs().path()).parent_path().string();
    std::fprintf(stderr, "ludo: %d write%s of the game's progress into %s failed; see the lines above\n", failed,
                 failed == 1 ? "" : "s", folder.c_str());
    return status == 0 ? kExitNotSaved : status;
}

int run_headless(const CommandLine& cl) {
    GameOptions options = options_for(cl, true);
    if (!take_data_folder(options.engine.data_dir, cl, false)) return kExitFolderInUse;
    keep_log(cl, options);
    const char* mark = std::getenv("LUDO_FIRST_FRAME_MARK");
    options.engine.draws_soon = !cl.screenshot.empty() || (mark && *mark);
    options.first_scene = cl.scene;
    Game game(options);
    engine::start_marks::mark("game");
    apply_match_choices(cl);
    const std::string scene = cl.scene.empty() ? game.first_scene() : cl.scene;
    if (!game.engine().has_scene(scene)) {
        std::fprintf(stderr, "ludo: no scene named \"%s\"\n", scene.c_str());
        return 2;
    }
    game.open(scene);
    engine::start_marks::mark("scene");
    mark_first_frame(game);
    game.engine().finish_start();
    if (!cl.script.empty()) {
        ScriptResult r = run_script_file(game, cl.script);
        if (!r.ok) {
            std::fprintf(stderr, "ludo: %s\n", r.error.c_str());
            return storage_status(game, 1);
        }
    }
    if (cl.after > 0) game.engine().run_for(cl.after);
    if (engine::stop_signal()) return storage_status(game, stopped_status());
    std::string why;
    if (!cl.screenshot.empty() && !write_screenshot(game, cl.screenshot, &why)) {
        std::fprintf(stderr, "ludo: could not write the screenshot %s: %s\n", cl.screenshot.c_str(), why.c_str());
        return storage_status(game, 1);
    }
    if (!cl.dump.empty() && !write_dump(game, cl.dump, &why)) {
        std::fprintf(stderr, "ludo: could not write the dump %s: %s\n", cl.dump.c_str(), why.c_str());
        return storage_status(game, 1);
    }
    return storage_status(game, 0);
}

#if defined(__EMSCRIPTEN__)
// The browser's page reaches the running game through two calls: a headless
// script's commands (place, dice, pref, ... as `ludo --headless --script`
// reads them; a `wait` would hold the browser's thread, so scripts here leave
// it out), and the dump of the state. Tests set up positions with them and
// find where to tap on the screen the player sees.
Game* g_page_game = nullptr;
std::string g_page_answer;
#endif

constexpr char kNoDisplay[] =
    "ludo: no display to open a window on; run it headless instead, e.g. ludo --headless --screenshot shot.png\n";

// Whether a window would be seen. On a desktop without a display SDL falls
// back to its offscreen driver, whose window nobody sees: that is no display.
// A display found stays open for the window: connecting to it again would
// cost the start as much as the first time, or more (X11 under Xvfb: 20 ms,
// then 70).
bool display_available() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (!(chosen && *chosen) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = !driver || ((std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
                                       !(chosen && std::strcmp(chosen, driver) == 0));
    if (invisible) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return !invisible;
#else
    return true;
#endif
}

int run_window(const CommandLine& cl) {
    if (!display_available()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    GameOptions options = options_for(cl, false);
    if (!take_data_folder(options.engine.data_dir, cl, true)) return kExitFolderInUse;
    keep_log(cl, options);
    options.engine.draws_soon = true;
    options.first_scene = cl.scene;
#if defined(__EMSCRIPTEN__)
    // The page's frames run after this call's stack is given up: the main loop
    // leaves it by a JavaScript throw, and the exception wrappers of the
    // calls on the way reset the stack pointer to their callers' frames, so a
    // game in this frame would be overwritten by the next calls. It lives as
    // long as the page.
    static std::unique_ptr<Game> page_game;
    page_game = std::make_unique<Game>(options);
    Game& game = *page_game;
    g_page_game = &game;
#else
    Game game(options);
#endif
    if (!game.engine().renderer()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
#if !defined(__EMSCRIPTEN__)
    std::fprintf(stderr, "ludo: the game keeps its progress, settings and log (ludo.log) in %s\n",
                 options.engine.data_dir.c_str());
#endif
    apply_match_choices(cl);
    if (const char* probe = std::getenv("LUDO_DUMP_FILE"); probe && *probe)
        game.engine().overlay().create("state_probe").add_component<StateProbe>(probe);
    game.open(cl.scene.empty() ? game.first_scene() : cl.scene);
    // A script sets the window's game up before the player takes over (a
    // match near its end, a balance), as it does a headless run.
    if (!cl.script.empty()) {
        if (ScriptResult r = run_script_file(game, cl.script); !r.ok) {
            std::fprintf(stderr, "ludo: %s\n", r.error.c_str());
            return 1;
        }
    }
    game.engine().run_windowed();
    if (engine::stop_signal()) return stopped_status();
    return 0;
}

// What went to standard output must have reached it (a full disk, /dev/full).
int checked_output(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "ludo: could not write the output: %s\n", std::strerror(errno));
        return status == 0 ? 1 : status;
    }
    return status;
}

}  // namespace

#if defined(__EMSCRIPTEN__)
extern "C" {
// Runs the script's lines at once; "" when they ran, else the reason.
EMSCRIPTEN_KEEPALIVE const char* ludo_script(const char* text) {
    if (!g_page_game) return "the game has not started";
    ScriptResult r = run_script_text(*g_page_game, text ? text : "", "page");
    g_page_answer = r.ok ? std::string() : r.error;
    return g_page_answer.c_str();
}
// The state dump as JSON text, as `ludo --headless --dump` writes it.
EMSCRIPTEN_KEEPALIVE const char* ludo_dump() {
    g_page_answer = g_page_game ? g_page_game->engine().dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                : std::string("{}");
    return g_page_answer.c_str();
}
}
#endif

int main(int argc, char** argv) {
    if (const char* mark = std::getenv("LUDO_FIRST_FRAME_MARK"); mark && std::strcmp(mark, "phases") == 0) {
        engine::start_marks::ask();
        engine::start_marks::mark("main");
    }
#if defined(__GLIBC__)
    // The pictures are made at start-up on several threads, in large buffers.
    // With glibc's sliding mmap threshold and a pool per thread, that freed
    // memory would stay resident for the whole run: here blocks of a
    // megabyte or more are mapped and given back when freed (smaller ones
    // are reused, which keeps start-up quick), and the threads share two pools.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
    engine::install_stop_signals();
    std::string error;
    auto cl = parse_command_line(argc - 1, argv + 1, error);
    if (!cl) {
        std::fprintf(stderr, "ludo: %s (see ludo --help)\n", error.c_str());
        return 2;
    }
    switch (cl->mode) {
        case CommandLine::Mode::Help: std::fputs(usage_text(), stdout); return checked_output(0);
        case CommandLine::Mode::Version: std::printf("ludo %s\n", LUDO_VERSION); return checked_output(0);
        case CommandLine::Mode::Headless: return checked_output(run_headless(*cl));
        case CommandLine::Mode::Simulate: {
            const int status = run_simulate(*cl);
            return checked_output(engine::stop_signal() ? stopped_status() : status);
        }
        case CommandLine::Mode::Window: return checked_output(run_window(*cl));
    }
    return 0;
}
