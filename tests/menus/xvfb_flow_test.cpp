// The real windowed program under Xvfb, driven from outside with real pointer
// and key events (xdotool): home, a match against the computer and back, the
// statistics, both overlays, and quitting; the advertisements closed with
// their control and with Escape, and clicks on them reaching nothing beneath. The program writes its state dump
// to a file (LUDO_DUMP_FILE) that the test reads to know where things stand and
// where each control is; a picture of the window is kept for every screen.
//
// Run under xvfb-run (see CMakeLists.txt); the program's path is the first argument.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace {

std::string g_program;
std::string g_shots;

using nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string shell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int st = ::pclose(pipe);
    if (status) *status = st;
    return out;
}

// An XWD picture of a window (ZPixmap, 24 or 32 bits a pixel) written as a PNG.
bool xwd_to_png(const std::string& xwd_path, const std::string& png_path) {
    std::ifstream in(xwd_path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 100) return false;
    auto header = [&](int i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    };
    const std::uint32_t header_size = header(0), format = header(2), width = header(4), height = header(5),
                        byte_order = header(7), bpp = header(11), line = header(12), red = header(14), green = header(15),
                        blue = header(16), ncolors = header(19);
    const std::size_t pixels = header_size + 12ull * ncolors;
    if (format != 2 || bpp != 32 || bytes.size() < pixels + std::size_t(line) * height) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    auto channel = [](std::uint32_t v, std::uint32_t mask) {
        if (!mask) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        return (v & mask) >> shift;
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(bytes.data()) + pixels + std::size_t(line) * y;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(s->pixels) + s->pitch * y);
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + 4 * x;
            const std::uint32_t v = byte_order == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24)
                                                    : (std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
            out[x] = 0xFF000000u | channel(v, red) << 16 | channel(v, green) << 8 | channel(v, blue);
        }
    }
    const bool ok = IMG_SavePNG(s, png_path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(g_program.empty()) << "the program's path is the first argument";
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        char pattern[] = "/tmp/ludo-xvfb-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        state_ = dir_ + "/state.json";
        if (start_at_set_up_ &&
            !std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).starts_with("Advertisement"))
            start_program({"--dev"});
    }

    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The program with `args`; a script of `setup` lines, when given, sets its game up first.
    void start_program(std::vector<std::string> args, const std::string& setup = "") {
        if (!setup.empty()) {
            std::ofstream(dir_ + "/setup.txt") << setup;
            args.push_back("--script");
            args.push_back(dir_ + "/setup.txt");
        }
        std::remove(state_.c_str());
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::setenv("LUDO_DUMP_FILE", state_.c_str(), 1);
            const std::string data = dir_ + "/data";
            const std::string log = dir_ + "/ludo.log";
            std::freopen(log.c_str(), "w", stdout);
            std::freopen(log.c_str(), "a", stderr);
            std::vector<std::string> all = {g_program, "--data-dir", data};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(g_program.c_str(), argv.data());
            std::_Exit(127);
        }
        window_ = shell("timeout 30 xdotool search --sync --onlyvisible --name '^Ludo$' | head -1");
        while (!window_.empty() && std::isspace(static_cast<unsigned char>(window_.back()))) window_.pop_back();
        ASSERT_FALSE(window_.empty()) << "no window appeared";
        std::istringstream geometry(shell("xdotool getwindowgeometry --shell " + window_));
        for (std::string line; std::getline(geometry, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int v = std::atoi(line.c_str() + eq + 1);
            if (key == "X") x_ = v;
            if (key == "Y") y_ = v;
            if (key == "WIDTH") w_ = v;
            if (key == "HEIGHT") h_ = v;
        }
        ASSERT_GT(w_, 0);
        ASSERT_GT(h_, 0);
    }

    // The latest dump that satisfies `ok`, waiting up to `seconds` for one.
    json wait_for(const std::string& what, const std::function<bool(const json&)>& ok, double seconds = 20) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        json last;
        while (Clock::now() < end) {
            std::ifstream in(state_);
            if (in) {
                json d = json::parse(in, nullptr, false);
                if (!d.is_discarded()) {
                    last = d;
                    if (ok(d)) return d;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "timed out waiting for " << what << "; scenes were "
                      << (last.is_object() ? last["scenes"].dump() : std::string("(no dump)"));
        return last;
    }

    static const json* object(const json& d, const std::string& name) {
        const json* found = nullptr;
        if (d.is_object())
            for (const json& o : d["objects"])
                if (o["name"] == name && o["active"]) found = &o;
        return found;
    }

    json on_scenes(const std::vector<std::string>& scenes, const std::string& shown = "") {
        return wait_for(json(scenes).dump() + (shown.empty() ? "" : " with " + shown), [&](const json& d) {
            return d["scenes"] == json(scenes) && (shown.empty() || object(d, shown));
        });
    }

    // A real click at the centre of a control, from its place on the 1080 x 1920
    // screen mapped into the window as SDL letterboxes the logical screen.
    void click(const std::string& name) {
        const json d = wait_for(name + " on screen", [&](const json& s) { return object(s, name) != nullptr; });
        const json* o = object(d, name);
        ASSERT_NE(o, nullptr) << name;
        const json& r = (*o)["screen_rect"];
        const double lx = r[0].get<double>() + r[2].get<double>() / 2, ly = r[1].get<double>() + r[3].get<double>() / 2;
        const double scale = std::min(w_ / 1080.0, h_ / 1920.0);
        const double ox = (w_ - 1080 * scale) / 2, oy = (h_ - 1920 * scale) / 2;
        const long sx = std::lround(x_ + ox + lx * scale), sy = std::lround(y_ + oy + ly * scale);
        int status = -1;
        shell("xdotool mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy) + " click 1", &status);
        ASSERT_EQ(status, 0) << "xdotool could not click " << name;
    }

    void back_key() {
        int status = -1;
        shell("xdotool windowfocus " + window_ + " && xdotool key Escape", &status);
        ASSERT_EQ(status, 0);
    }

    void picture(const std::string& name) {
        if (g_shots.empty()) return;
        std::filesystem::create_directories(g_shots);
        const std::string xwd = dir_ + "/" + name + ".xwd";
        int status = -1;
        shell("xwd -silent -id " + window_ + " > " + xwd + " 2>/dev/null", &status);
        if (status != 0 || !xwd_to_png(xwd, g_shots + "/" + name + ".png"))
            std::fprintf(stderr, "note: no picture of %s (is xwd from x11-apps installed?)\n", name.c_str());
    }

    void stop_program() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    static bool shown(const json& d, const std::string& name) { return object(d, name) != nullptr; }

    int wait_exit(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -2;
    }

    bool start_at_set_up_ = true;   // the program starts with --dev before the test
    std::string dir_, state_, window_;
    pid_t pid_ = -1;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

}  // namespace

TEST_F(RealWindow, HomeMatchStatisticsOverlaysAndQuit) {
    json d = on_scenes({"Home"}, "total_point_text");
    ASSERT_NE(object(d, "total_point_text"), nullptr);
    EXPECT_EQ((*object(d, "total_point_text"))["text"], "1000 $");
    picture("01_home");

    click("single_player");
    on_scenes({"game_config"}, "select_blue");
    click("select_blue");
    click("three_player");
    d = wait_for("blue and three seats", [](const json& s) {
        return s["statics"]["Game_Config"]["pawn_choosed"] == 4 && s["statics"]["Game_Config"]["number_of_player"] == 3;
    });
    picture("02_config");

    click("play");
    d = on_scenes({"2Player_AI"});
    EXPECT_EQ(d["statics"]["GameManager_For_2Player_AI"]["my_player_id"], 4);
    EXPECT_EQ(d["statics"]["GameManager_For_2Player_AI"]["number_of_player"], 3);
    const double match_start = d["time"];
    d = wait_for("the match running", [&](const json& s) { return s["time"].get<double>() > match_start + 1; });
    EXPECT_TRUE(d["components"].contains("GameManager_For_2Player_AI"));
    picture("03_match");

    back_key();
    on_scenes({"2Player_AI"}, "exit2");
    picture("04_match_exit");
    click("exit2");
    on_scenes({"Home"}, "statistics");

    click("statistics");
    on_scenes({"History"});
    picture("05_statistics");
    back_key();
    on_scenes({"Home"}, "Settings");

    click("Settings");
    on_scenes({"Home", "CommonMenu"}, "_settings_panel");
    picture("06_settings");
    click("CloseSettingsPanel");
    on_scenes({"Home"});

    click("help");
    on_scenes({"Home", "Help"}, "how_to_play");
    picture("07_help");
    click("close");
    on_scenes({"Home"}, "help");

    back_key();
    on_scenes({"Home"}, "yes_exit");
    picture("08_quit");
    click("yes_exit");
    EXPECT_EQ(wait_exit(20), 0) << "the program quits and exits cleanly";
}

// In a match against the computer: a real press on the own dice container,
// then on a pawn it highlights, and the pawn walks.
TEST_F(RealWindow, DiceAndAHighlightedPawnByRealPresses) {
    on_scenes({"Home"}, "single_player");
    click("single_player");
    on_scenes({"game_config"}, "play");
    click("play");
    on_scenes({"2Player_AI"}, "dice_container1");
    auto gm = [](const json& d) -> const json& { return d["components"]["GameManager_For_2Player_AI"]; };
    bool walked = false;
    for (int attempt = 0; attempt < 12 && !walked; ++attempt) {
        // The human's turn, waiting for the roll.
        json d = wait_for("the human's roll", [&](const json& s) {
            return s["components"].contains("GameManager_For_2Player_AI") && gm(s)["player_turn"] == 1 &&
                   gm(s)["rolling_dice"] == true && gm(s)["turn_complete"] == true;
        }, 30);
        click("dice_container1");
        d = wait_for("the face shown", [&](const json& s) { return gm(s)["rolling_complete"] == true || gm(s)["player_turn"] != 1; });
        // A pawn it highlights, pressed for real (a single choice may already be moving by itself).
        std::string pawn;
        for (const json& p : d["pawns"])
            if (p["anim"]["pawn_anim"] == true && pawn.empty()) pawn = p["object"];   // the one a single choice moves too
        if (pawn.empty()) continue;
        const int before = [&] { for (const json& p : d["pawns"]) if (p["object"] == pawn) return p["total"].get<int>(); return -1; }();
        click(pawn);
        wait_for(pawn + " walking", [&](const json& s) {
            for (const json& p : s["pawns"])
                if (p["object"] == pawn) return p["total"].get<int>() > before || p["anim"]["move"] == true;
            return false;
        });
        picture("09_pawn_walking");
        walked = true;
    }
    EXPECT_TRUE(walked) << "no roll let a pawn move in twelve tries";
}

// Minimising the window in the middle of a computer turn: while it is away
// no frame runs (the state file, written by the frame loop, stands still),
// and restored, the match goes on from where it stood: the game's clock and
// the turn timer moved on by a fraction of a second, not by the time away.
// Without a window manager under Xvfb the window is iconified as a window
// manager does it, by unmapping it, and restored by mapping it again.
TEST_F(RealWindow, MinimisedDuringAComputerTurnTheBoardAndTimerStandStill) {
    on_scenes({"Home"}, "single_player");
    click("single_player");
    on_scenes({"game_config"}, "play");
    click("play");
    on_scenes({"2Player_AI"}, "dice_container1");
    auto gm = [](const json& d) -> const json& { return d["components"]["GameManager_For_2Player_AI"]; };
    auto computer_on_turn = [&](const json& s) {
        return s["components"].contains("GameManager_For_2Player_AI") && gm(s)["player_turn"] != 1 &&
               gm(s)["rolling_dice"] == true;
    };
    // The human rolls until the turn passes to the computer.
    json d;
    for (int attempt = 0; attempt < 12; ++attempt) {
        d = wait_for("the human's roll or the computer's turn", [&](const json& s) {
            return computer_on_turn(s) || (s["components"].contains("GameManager_For_2Player_AI") &&
                                           gm(s)["player_turn"] == 1 && gm(s)["rolling_dice"] == true &&
                                           gm(s)["turn_complete"] == true);
        }, 30);
        if (computer_on_turn(d)) break;
        click("dice_container1");
        d = wait_for("the face shown", [&](const json& s) { return gm(s)["rolling_complete"] == true || gm(s)["player_turn"] != 1; });
        for (const json& p : d["pawns"])   // a choice of pawns: the first it highlights
            if (p["anim"]["pawn_anim"] == true && gm(d)["player_turn"] == 1) {
                click(p["object"]);
                break;
            }
    }
    ASSERT_TRUE(computer_on_turn(d)) << "the turn never passed to the computer";
    auto timer = [](const json& s) {
        double fill = 0;
        for (const json& o : s["objects"])
            if (o["name"].get<std::string>().rfind("progress_bar_", 0) == 0 && o.contains("fill"))
                fill = std::max(fill, o["fill"].get<double>());
        return fill;
    };
    auto board = [](const json& s) { return s["pawns"].dump() + s["cells"].dump(); };

    int status = -1;
    const auto went_away = Clock::now();
    shell("xdotool windowunmap --sync " + window_, &status);
    ASSERT_EQ(status, 0);
    // The program writes its dump as it goes away; no frame runs after it.
    const json away = wait_for("the dump of the window going away", [](const json& s) { return s.value("hidden", false); });
    ASSERT_TRUE(computer_on_turn(away)) << "the computer moved before the window went away";
    std::this_thread::sleep_for(std::chrono::seconds(3));   // away for a while
    const json still = wait_for("a dump", [](const json&) { return true; });
    EXPECT_EQ(still["time"], away["time"]) << "frames ran while the window was minimised";
    EXPECT_EQ(board(still), board(away));
    EXPECT_EQ(timer(still), timer(away));

    shell("xdotool windowmap --sync " + window_, &status);
    ASSERT_EQ(status, 0);
    const double seconds_away = std::chrono::duration<double>(Clock::now() - went_away).count();
    const double away_time = away["time"];
    // The first frames after it came back: the clock goes on from where it
    // stood, so it has moved on by a few frames, not by the time away.
    const json back = wait_for("frames again", [&](const json& s) {
        return !s.value("hidden", true) && s["time"].get<double>() > away_time;
    });
    EXPECT_LT(back["time"].get<double>() - away_time, seconds_away) << "the clock caught up on the time away";
    EXPECT_LT(timer(back) - timer(away), seconds_away / 60) << "the turn timer caught up on the time away";
    EXPECT_GE(timer(back), timer(away));
    picture("10_restored_after_minimise");
    // The computer's turn goes on and hands the turn back.
    wait_for("the computer's move", [&](const json& s) {
        return board(s) != board(away) || gm(s)["player_turn"] != away["components"]["GameManager_For_2Player_AI"]["player_turn"];
    }, 20);
}

// After a match against the computer the interstitial comes up over the
// game-over panel: it closes with its close control, and again with Escape,
// and then the player sees the result.
TEST_F(RealWindow, AdvertisementAfterAMatchClosesWithItsControlOrEscape) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "close control");
        // Three pawns home and the fourth a step before: the next roll, a one, wins.
        start_program({"--scene", "2Player_AI", "--color", "1", "--players", "2"},
                      "place 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 56\ndice 1\n");
        wait_for("the interstitial loaded", [](const json& d) {
            return d["components"]["AdManager"]["interstitial_loaded"] == true &&
                   d["components"]["GameManager_For_2Player_AI"]["rolling_dice"] == true;
        });
        click("dice_container1");
        json d = wait_for("the interstitial over the result", [](const json& s) { return shown(s, "ad_interstitial"); });
        EXPECT_TRUE(shown(d, "menu")) << "the game-over panel lies beneath";
        picture(escape ? "10_interstitial_escape" : "10_interstitial");
        // A click where the panel's Home control lies is the advertisement's.
        const double t0 = d["time"];
        click("exit2:Home");
        d = wait_for("a few frames", [&](const json& s) { return s["time"].get<double>() > t0 + 0.5; });
        EXPECT_EQ(d["scenes"], json({"2Player_AI"})) << "a click on the advertisement reached the panel beneath";
        EXPECT_TRUE(shown(d, "ad_interstitial"));
        if (escape) back_key();
        else click("ad_close");
        d = wait_for("the result", [](const json& s) { return !shown(s, "ad_interstitial") && shown(s, "menu"); });
        EXPECT_EQ(d["scenes"], json({"2Player_AI"}));
        ASSERT_NE(object(d, "position_text"), nullptr);
        EXPECT_EQ((*object(d, "position_text"))["text"], "You Have Won The Match And Earn");
        picture(escape ? "11_result_after_escape" : "11_result");
        stop_program();
    }
}

// The rewarded advertisement closes once its reward is earned, and the
// message box beneath it then takes the clicks.
TEST_F(RealWindow, AdvertisementWithARewardClosesAfterTheReward) {
    start_program({}, "pref total_point 50\nscene Home\n");
    click("single_player");
    wait_for("the rewarded advertisement loaded", [](const json& d) {
        return shown(d, "earning_panel") && d["components"]["AdManager"]["rewarded_loaded"] == true;
    });
    click("earn_dollar");
    wait_for("the rewarded advertisement", [](const json& s) { return shown(s, "ad_rewarded"); });
    json d = wait_for("the reward", [](const json& s) { return shown(s, "ad_close"); }, 30);
    picture("12_rewarded");
    click("ad_close");
    d = wait_for("the message box", [](const json& s) { return !shown(s, "ad_rewarded") && shown(s, "ok_message_panel"); });
    EXPECT_NE((*object(d, "total_point_text"))["text"].get<std::string>().find("550"), std::string::npos)
        << "the reward of 500 on a balance of 50";
    click("ok_message_panel");
    wait_for("the home screen", [](const json& s) { return !shown(s, "message_panel") && !shown(s, "earning_panel"); });
    stop_program();
}

// With the interstitial shown over a screen, clicks where that screen's
// controls lie change nothing beneath it; once it is closed the same click
// does. (The advertisements' own screen, where one is shown on request.)
TEST_F(RealWindow, AdvertisementOverAScreenTakesItsClicks) {
    start_program({}, "scene AdsTest\ntap loadInterstialAd\nwait 0.7\ntap show_ads:\n");
    json d = wait_for("the interstitial over the screen", [](const json& s) { return shown(s, "ad_interstitial"); });
    auto status = [](const json& s) { return (*object(s, "ads_test_status"))["text"].get<std::string>(); };
    ASSERT_NE(object(d, "ads_test_status"), nullptr);
    const std::string before = status(d);
    ASSERT_NE(before.find("Requests end: fill"), std::string::npos) << before;
    const double t0 = d["time"];
    click("ads_fill:no-fill");
    d = wait_for("a few frames", [&](const json& s) { return s["time"].get<double>() > t0 + 0.5; });
    EXPECT_EQ(status(d), before) << "a click on the advertisement reached the screen beneath";
    EXPECT_TRUE(shown(d, "ad_interstitial"));
    picture("13_interstitial_over_a_screen");
    click("ad_close");
    wait_for("the screen", [](const json& s) { return !shown(s, "ad_interstitial"); });
    click("ads_fill:no-fill");
    wait_for("the click on the screen", [&](const json& s) { return status(s).find("Requests end: no-fill") != std::string::npos; });
    stop_program();
}

// Run on a screen of 1280 x 1024 (a ctest of its own): a window asked for at
// 1080 x 1920 opens fitted to the screen, portrait as asked, all of it on the
// screen, and plays there: a real click on the home screen reaches its button.
// The window's close button as a desktop sends it: the window manager's
// WM_DELETE_WINDOW request to the window (there is no window manager under
// Xvfb, so the test sends it itself).
bool ask_window_to_close(const std::string& window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(std::stoul(window));
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, e.xclient.window, False, NoEventMask, &e) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

// Closed with the window's close button in the middle of a match, the game
// keeps the match: the next start offers to resume it.
TEST_F(RealWindow, TheCloseButtonKeepsTheUnfinishedMatch) {
    on_scenes({"Home"}, "single_player");
    click("single_player");
    on_scenes({"game_config"}, "play");
    click("play");
    on_scenes({"2Player_AI"}, "dice_container1");
    wait_for("the match saved", [](const json& s) { return s["saved_match"].value("exists", false); });
    ASSERT_TRUE(ask_window_to_close(window_));
    EXPECT_EQ(wait_exit(20), 0) << "the program ends as a closed window ends it";
    start_program({"--dev"});
    const json d = on_scenes({"Home"}, "resume_panel");
    EXPECT_TRUE(shown(d, "resume_panel"));
    EXPECT_TRUE(d["saved_match"].value("exists", false));
    picture("14_resume_after_the_close_button");
}

class SmallScreen : public RealWindow {
protected:
    SmallScreen() { start_at_set_up_ = false; }
};

TEST_F(SmallScreen, ATallWindowOpensFittedToTheScreen) {
    std::istringstream display(shell("xdotool getdisplaygeometry"));
    int screen_w = 0, screen_h = 0;
    display >> screen_w >> screen_h;
    ASSERT_EQ(screen_h, 1024) << "run on a screen 1024 pixels high";
    start_program({"--dev", "--window", "1080x1920"});
    picture("14_small_screen");
    EXPECT_GE(x_, 0);
    EXPECT_GE(y_, 0) << "the window's top is above the screen";
    EXPECT_LE(x_ + w_, screen_w);
    EXPECT_LE(y_ + h_, screen_h) << "the window's bottom is below the screen";
    EXPECT_EQ(h_, screen_h) << "it takes the screen's height";
    EXPECT_NEAR(double(w_) / h_, 1080.0 / 1920, 1.0 / h_) << "the portrait shape asked for";
    on_scenes({"Home"}, "Settings");
    click("Settings");
    on_scenes({"Home", "CommonMenu"}, "_settings_panel");
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) g_program = argv[1];
    if (argc > 2) g_shots = argv[2];
    return RUN_ALL_TESTS();
}
