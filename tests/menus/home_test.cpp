#include <SDL.h>
#include <sqlite3.h>

#include <cmath>
#include <optional>

#include "art/art.h"

#include "menu_fixture.h"
#include "menus/home_controller.h"
#include "records/pref_keys.h"
#include "screen/program_settings.h"
#include "screen/screen_kit.h"

namespace {

// Opened read-only and without the create flag, so looking for the file can't make it: a missing
// file just gives false. The handle is closed even when opening fails, because SQLite usually
// hands one back then too.
bool history_table_exists(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // On an error SQLite leaves the statement null, and finalizing null does nothing, so the
        // finalize below needs no check.
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='Gomoku'", -1, &st, nullptr) ==
            SQLITE_OK)
            found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return found;
}

struct BalanceCase {
    const char* name;
    // Empty means that nothing was stored before the start, which is not the same as a stored 0:
    // the first must become 1000, the second must stay 0.
    std::optional<int> stored;
    const char* shown;
    int stored_after;
};

inline std::ostream& operator<<(std::ostream& out, const BalanceCase& c) { return out << c.name; }

class HomeBalance : public MenuTest, public ::testing::WithParamInterface<BalanceCase> {};

}  // namespace

// The first frame shows the balance without waiting for the disk: a fresh
// data folder stays empty until it has been shown; then the first balance is
// stored and the history table made.
TEST_P(HomeBalance, StartShowsTheBalanceThenStoresItAndMakesTheHistoryTable) {
    const BalanceCase& c = GetParam();
    make_game();
    // The script's pref command already creates prefs.db, so a fresh install must skip it for the
    // file check below to mean anything.
    if (c.stored) {
        ASSERT_TRUE(run("pref total_point " + std::to_string(*c.stored)));
    }
    ASSERT_TRUE(run("scene Home"));
    EXPECT_EQ(text_of("total_point_text"), c.shown);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "GameHistory"));
    EXPECT_EQ(std::filesystem::exists(dir_ / "prefs.db"), c.stored.has_value());
    // Up to here no frame has run since the scene was opened. This single frame must do both the
    // storing and the table making.
    engine().frame();
    // The fallback of -99 is no case's balance, so a missing key can't pass for a stored 0.
    EXPECT_EQ(engine().prefs().get_int(pref_keys::total_point, -99), c.stored_after);
    // A second store opened on the same file reads what has reached the disk, not what the running
    // engine holds.
    EXPECT_EQ(engine::PreferenceStore((dir_ / "prefs.db").string()).get_int(pref_keys::total_point, -99), c.stored_after);
    EXPECT_TRUE(history_table_exists(dir_ / "GameHistory"));
    EXPECT_EQ(text_of("total_point_text"), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, HomeBalance,
                         ::testing::Values(BalanceCase{"FreshInstall", std::nullopt, "1000 $", 1000},
                                           BalanceCase{"BelowZeroIsAFreshInstall", -250, "1000 $", 1000},
                                           BalanceCase{"Nothing", 0, "0.00 $", 0},
                                           BalanceCase{"Some", 250, "250 $", 250}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct GateCase {
    int balance;
    bool opens_configuration;
};

inline std::ostream& operator<<(std::ostream& out, const GateCase& c) { return out << "balance " << c.balance; }

class HomeGate : public MenuTest, public ::testing::WithParamInterface<GateCase> {};

}  // namespace

TEST_P(HomeGate, SinglePlayerNeedsABalanceOfOneHundred) {
    const GateCase& c = GetParam();
    make_game(false);
    // The balance is set before Home opens, since the gate uses the value read at the start. The
    // wait leaves time for the scene change or for the rewarded advertisement to load.
    ASSERT_TRUE(run("pref total_point " + std::to_string(c.balance) + "\nscene Home\ntap single_player\nwait 2"));
    if (c.opens_configuration) {
        EXPECT_EQ(scenes(), std::vector<std::string>{"game_config"});
        EXPECT_EQ(Game_Config::level, "2Player_AI");
        EXPECT_TRUE(shown("level_panel"));
        EXPECT_EQ(find("ad_banner"), nullptr) << "the banner goes with the home screen";
    } else {
        EXPECT_EQ(scenes(), std::vector<std::string>{"Home"});
        EXPECT_TRUE(shown("earning_panel"));
        EXPECT_TRUE(dump_of("AdManager")["rewarded_loaded"]) << "a rewarded advertisement was requested";
        ASSERT_TRUE(run("tap close_earning_panel"));
        EXPECT_FALSE(shown("earning_panel"));
    }
}

// 99 and 100 stand on the two sides of the limit: 99 still gets the earning panel, 100 is already
// enough.
INSTANTIATE_TEST_SUITE_P(Balances, HomeGate,
                         ::testing::Values(GateCase{0, false}, GateCase{99, false}, GateCase{100, true}));

// The reward counts at once: the gate reads the balance as it is now, not as
// it was when the home screen started.
TEST_F(MenuTest, ARewardOnTheHomeScreenOpensTheGateAtOnce) {
    make_game(false);
    ASSERT_TRUE(run("pref total_point 50\nscene Home\ntap single_player\nwait 2\ntap earn_dollar\nwait 6"));
    EXPECT_EQ(engine().prefs().get_int(pref_keys::total_point, 0), 550);
    ASSERT_TRUE(run("tap ad_close\nwait 0.5\ntap ok_message_panel"));
    EXPECT_NE(text_of("total_point_text").find("550"), std::string::npos) << text_of("total_point_text");
    ASSERT_TRUE(run("tap single_player\nwait 0.05"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"game_config"});
    EXPECT_EQ(Game_Config::level, "2Player_AI");
}

TEST_F(MenuTest, TwoPlayerOpensTheLocalConfigurationWithoutLevels) {
    make_game();
    // With a balance of 0 the single-player button would stop at the earning panel; the local game
    // has no such gate.
    ASSERT_TRUE(run("pref total_point 0\nscene Home\ntap twoplayer\nwait 0.05"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"game_config"});
    EXPECT_EQ(Game_Config::level, "4Player_Online");
    EXPECT_FALSE(shown("level_panel"));
}

TEST_F(MenuTest, NamesPanelNeedsOneNameAndStoresBoth) {
    make_game();
    ASSERT_TRUE(run("scene Home\ntap open_player_name_panel"));
    ASSERT_TRUE(shown("player_name_panel"));

    ASSERT_TRUE(run("tap Ok\nwait 0.05"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"Home"}) << "both names empty: nothing happens";
    EXPECT_FALSE(engine().prefs().has(pref_keys::player1_name));

    ASSERT_TRUE(run("type player2 Ben\ntap Ok\nwait 0.05"));
    // The empty name is stored as an empty text rather than left out, so the key exists once
    // either name has been given.
    EXPECT_EQ(engine().prefs().get_text(pref_keys::player1_name), std::optional<std::string>(""));
    EXPECT_EQ(engine().prefs().get_text(pref_keys::player2_name), std::optional<std::string>("Ben"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"game_config"});
    EXPECT_EQ(Game_Config::level, "4Player_Online");
}

TEST_F(MenuTest, NamesPanelCancelStoresNothing) {
    make_game();
    ASSERT_TRUE(run("scene Home\ntap open_player_name_panel\ntype player1 Asha\ntap cancel"));
    EXPECT_FALSE(shown("player_name_panel"));
    EXPECT_FALSE(engine().prefs().has(pref_keys::player1_name));
    EXPECT_EQ(scenes(), std::vector<std::string>{"Home"});
}

TEST_F(MenuTest, StatisticsOpensHistoryInPlace) {
    make_game();
    ASSERT_TRUE(run("scene Home\ntap statistics\nwait 0.05"));
    // History is the only scene left, so it took the place of Home instead of lying on top of it.
    EXPECT_EQ(scenes(), std::vector<std::string>{"History"});
}

TEST_F(MenuTest, ShareHandsTheStoreLinkToTheDevice) {
    write_settings({{"store_link", "https://example.org/ludo"}});
    make_game();
    ASSERT_TRUE(run("scene Home\ntap share"));
    // An assertion rather than an expectation, because the next lines index the first entry.
    ASSERT_EQ(bridge_->shares.size(), 1u);
    EXPECT_EQ(bridge_->shares[0].first, "https://example.org/ludo");
    EXPECT_EQ(bridge_->shares[0].second, HomeController::kShareSubject);
}

TEST_F(MenuTest, BackKeyAsksBeforeQuitting) {
    make_game();
    ASSERT_TRUE(run("scene Home\nback"));
    EXPECT_TRUE(shown("exit_panel"));
    ASSERT_TRUE(run("tap no"));
    EXPECT_FALSE(shown("exit_panel"));
    EXPECT_FALSE(engine().quit_requested());
    ASSERT_TRUE(run("back\ntap yes_exit"));
    EXPECT_TRUE(engine().quit_requested());
}

// A headless run stays on this machine: with the default settings its
// connectivity check asks no page and answers "not connected" at once; a
// probe named in settings.json is asked.
TEST_F(MenuTest, AHeadlessRunAsksNoPageUnlessTheSettingsNameOne) {
    for (const char* named : {"", "http://127.0.0.1:9/"}) {
        SCOPED_TRACE(named);
        nlohmann::json settings = {{"ads_fill", "no-fill"}};   // no advertisement loads: the earn control checks first
        // The key is written only in the round that names a page; the other round runs on the
        // program's default.
        if (*named) settings["probe_url"] = named;
        write_settings(settings);
        make_game(false);
        EXPECT_EQ(program_settings(engine()).probe_url, named);
        engine::LogCapture log;
        // A balance of 0 makes the single-player button open the earning panel, which holds the
        // earn control.
        ASSERT_TRUE(run("pref total_point 0\nscene Home\ntap single_player\nwait 1\ntap earn_dollar\nwait 0.1"));
        EXPECT_TRUE(shown("connection_fail"));
        EXPECT_EQ(log.contains("Connection Error: no probe page is set"), !*named);
        EXPECT_TRUE(log.contains("Connection Error") || log.contains("Connection Error: no probe page is set"));
        // The old game goes before the next round. Otherwise make_game would build the new one
        // while the old one was still alive on the same data folder.
        game_.reset();
    }
}

// Text input (a phone's keyboard) goes away with the field that had it: when
// the back key closes its panel, and when the screen changes.
TEST_F(MenuTest, TextInputStopsWhenItsFieldGoes) {
    for (const char* away : {"back", "scene History"}) {
        SCOPED_TRACE(away);
        make_game();
        ASSERT_TRUE(run("scene Home\ntap open_player_name_panel\ntap player1"));
        ASSERT_EQ(engine().focused_text_field(), find("player1"));
        // SDL keeps its own text input state apart from the engine's focus, so both are checked
        // here and again after the field has gone.
        EXPECT_TRUE(SDL_IsTextInputActive());
        ASSERT_TRUE(run(std::string(away) + "\nwait 0.05"));
        EXPECT_EQ(engine().focused_text_field(), nullptr);
        EXPECT_FALSE(SDL_IsTextInputActive());
        game_.reset();
    }
}

// The home screen's glimpse of the board is turned: its picture is painted
// turned at the size it is shown at and copied as it is. The screen shows
// each seat's base at the board's corners turned the right way round (a
// glimpse drawn unturned, turned the other way or shifted shows the
// background or another colour there).
TEST_F(MenuTest, HomeShowsTheBoardGlimpseTurnedAtItsPicturesSize) {
    make_game(true, true);
    ASSERT_TRUE(run("scene Home\nwait 1"));
    const engine::Object* glimpse = find("board_glimpse");
    ASSERT_NE(glimpse, nullptr);
    engine::Renderer2D& r = *engine().renderer();
    const engine::ScreenRect at = r.screen_rect(engine().camera(), *glimpse);
    EXPECT_NEAR(at.w, art::board_glimpse_box, 0.01);
    EXPECT_NEAR(at.h, art::board_glimpse_box, 0.01);
    engine().draw_frame();   // a headless run draws only what is looked at
    std::vector<std::uint32_t> screen;
    ASSERT_TRUE(r.read_pixels(screen));
    // The pixel index below uses 1080 as the row length, so any other width would read the wrong
    // pixels.
    ASSERT_EQ(r.width(), 1080);
    const float cx = at.x + at.w / 2, cy = at.y + at.h / 2, half = art::board_glimpse_side / 2.0f;
    // Degrees to radians. With c and s the corners below are turned about the centre: a quarter
    // turn would give c = 0 and s = 1 and take a point on the right to the top.
    const float turn = art::board_glimpse_turn * 3.14159265f / 180, c = std::cos(turn), s = std::sin(turn);
    // Positions count from the board's centre before turning, with y running down, so blue at
    // (-in, -in) is the upper left corner.
    struct Corner { const char* seat; float x, y; std::uint32_t rgb; };
    const float in = half - 14;   // clear of the rounded corner, on the base's coloured rim
    for (const Corner& k : {Corner{"blue", -in, -in, 0x1E88E5}, Corner{"yellow", in, -in, 0xFBC02D},
                            Corner{"green", in, in, 0x43A047}, Corner{"red", -in, in, 0xE53935}}) {
        SCOPED_TRACE(k.seat);
        // Anticlockwise as seen, with y running down.
        const int x = static_cast<int>(cx + k.x * c + k.y * s), y = static_cast<int>(cy - k.x * s + k.y * c);
        const std::uint32_t p = screen[static_cast<std::size_t>(y) * 1080 + x];
        // The channels become signed before subtracting, as an unsigned difference would wrap
        // below zero. Blue's 0x1E88E5, for example, splits into 30, 136 and 229.
        const int dr = int(p >> 16 & 255) - int(k.rgb >> 16 & 255), dg = int(p >> 8 & 255) - int(k.rgb >> 8 & 255),
                  db = int(p & 255) - int(k.rgb & 255);
        // The three differences are summed. The closest two seat colours, yellow and red, differ
        // by 22 + 135 + 8 = 165, so a limit of 90 allows for shading but not for a neighbour's
        // colour.
        EXPECT_LE(std::abs(dr) + std::abs(dg) + std::abs(db), 90) << std::hex << p;
    }
}

// The title's letters lean each its own way (L and D to the left, U and O to
// the right) and stand where they would stand upright. On the drawn screen,
// each letter's ink (its seat colour) is its ink drawn upright, turned about
// the letter's centre by the letter's angle: its centre turns with it, and
// the upright ink turned so covers the shown ink far better than turned the
// other way or not at all. A letter drawn upright, turned the other way,
// moved by a pixel or scaled fails.
TEST_F(MenuTest, HomeTitleLettersStandTurnedAboutTheirCentres) {
    make_game(true, true);
    ASSERT_TRUE(run("scene Home\nwait 1"));
    engine::Renderer2D& r = *engine().renderer();
    auto screen = [&] {
        engine().draw_frame();
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(r.read_pixels(pixels));
        EXPECT_EQ(r.width(), 1080);
        EXPECT_EQ(r.height(), 1920);
        return pixels;
    };
    auto ink = [](const std::vector<std::uint32_t>& pixels, engine::Color c, int x, int y) {
        if (x < 0 || y < 0 || x >= 1080 || y >= 1920) return false;
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * 1080 + x];
        return std::abs(int(p >> 16 & 255) - c.r) + std::abs(int(p >> 8 & 255) - c.g) + std::abs(int(p & 255) - c.b) < 60;
    };
    const char* names[] = {"title_L", "title_U", "title_D", "title_O"};
    const std::vector<std::uint32_t> shown = screen();
    std::vector<float> angles;
    for (const char* name : names) {
        engine::Object* letter = find(name);
        ASSERT_NE(letter, nullptr);
        angles.push_back(letter->rotation);
        letter->rotation = 0;
    }
    const std::vector<std::uint32_t> upright = screen();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_NEAR(std::fabs(angles[i]), 4, 0.01);
        const engine::Color colour = kit::color::seat(i + 1);
        const engine::Vec2 centre = r.world_to_screen(engine().camera(), find(names[i])->world_position());
        const int x0 = static_cast<int>(centre.x) - 120, y0 = static_cast<int>(centre.y) - 160;
        // The ink's centre and amount, shown and upright.
        struct Middle { double x, y, n; };
        auto middle = [&](const std::vector<std::uint32_t>& pixels) {
            double n = 0, sx = 0, sy = 0;
            for (int y = y0; y < y0 + 320; ++y)
                for (int x = x0; x < x0 + 240; ++x)
                    if (ink(pixels, colour, x, y)) n += 1, sx += x + 0.5, sy += y + 0.5;
            EXPECT_GT(n, 3000);
            return Middle{sx / n, sy / n, n};
        };
        const Middle at = middle(shown), up = middle(upright);
        EXPECT_NEAR(at.n, up.n, up.n * 0.03);   // the same size
        // Turned anticlockwise as seen, with y running down.
        const double a = angles[i] * M_PI / 180, c = std::cos(a), s = std::sin(a);
        const double dx = up.x - centre.x, dy = up.y - centre.y;
        EXPECT_NEAR(at.x, centre.x + dx * c + dy * s, 0.5);
        EXPECT_NEAR(at.y, centre.y - dx * s + dy * c, 0.5);
        // Pixels where the shown ink and the upright ink turned by `degrees` differ.
        auto misses = [&](double degrees) {
            const double t = degrees * M_PI / 180, tc = std::cos(t), ts = std::sin(t);
            int n = 0;
            for (int y = y0; y < y0 + 320; ++y)
                for (int x = x0; x < x0 + 240; ++x) {
                    const double px = x + 0.5 - centre.x, py = y + 0.5 - centre.y;
                    const int ux = static_cast<int>(std::floor(centre.x + px * tc - py * ts));
                    const int uy = static_cast<int>(std::floor(centre.y + px * ts + py * tc));
                    n += ink(shown, colour, x, y) != ink(upright, colour, ux, uy);
                }
            return n;
        };
        const int right = misses(angles[i]), unturned = misses(0), other_way = misses(-angles[i]);
        // (An O changes least as it turns: about 1.5 times as many, and 3 times turned the other way.)
        EXPECT_LT(right * 4, unturned * 3) << right << " pixels differ turned, " << unturned << " upright";
        EXPECT_LT(right * 2, other_way) << right << " pixels differ turned, " << other_way << " turned the other way";
    }
}
