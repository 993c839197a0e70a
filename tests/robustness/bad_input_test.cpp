// Bad input through the real screens: names typed into the home screen's name
// fields with quotes, commas, emoji, control characters, bytes that are not
// UTF-8 and ten thousand characters; settings files with values of the wrong
// type. Each is taken or refused with a clear result, the game goes on, and
// the data that exists is kept.
#include <gtest/gtest.h>

#include "app/script_runner.h"
#include "screen/program_settings.h"
#include "app/storage_notices.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "menus/game_config.h"
#include "records/pref_keys.h"
#include "robust_support.h"

namespace {


// Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(const std::string& s) {
    // Decodes one sequence per round: the lead byte gives the count n of continuation bytes and
    // the top bits of cp, and each continuation byte adds six more. F0 9F 8E B2 gives 0, 0x1F,
    // 0x7CE and at last 0x1F3B2.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        for (int k = 1; k <= n; ++k) {
            // A sequence cut off by the end of the string fails here: for "Bo" and F0 9F 8E, i is
            // 2 and k reaches 3, which is the size, 5.
            if (i + k >= s.size()) return false;
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The length must be the shortest that fits: C0 AF decodes to 0x2F, below 0x80, and is
        // refused. The upper bound is needed because the lead byte test lets F5 to F7 through.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

// One name to type and the text expected back. The case name becomes part of the test's name, so
// it may hold only letters, digits and underscores.
struct NameCase {
    const char* name;
    std::string typed;
    std::string kept;   // what the field keeps: at most 16 whole characters
};
// GoogleTest finds this by its name and prints the short case name instead of the raw bytes, which
// may be invalid or thousands long.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const std::string kDie = "\xF0\x9F\x8E\xB2";   // U+1F3B2, a game die

class TypedNames : public ::testing::TestWithParam<NameCase> {};

// Follows one name through the text field, the stored preference, a started match and a second
// Game on the same folder. The first Game lives in an inner block so that it is destroyed before
// the second one opens the folder.
TEST_P(TypedNames, AreKeptWholeUpToTheLimitStoredAndReadBackAndTheGameGoesOn) {
    const NameCase c = GetParam();
    robust::QuietLog quiet;
    TempFolder dir;
    {
        // Drawn, so that the text renderer meets the names too.
        Game game(headless_game_options(dir.path(), 1, true));
        engine::Engine& e = game.engine();
        game.open("Home");
        auto tap = [&](const char* name) {
            engine::Object* o = e.find_object(name);
            ASSERT_NE(o, nullptr) << name;
            // An empty answer is expected before the tap, so an object that a press would miss is
            // reported here with the reason, not later as missing text.
            ASSERT_EQ(e.why_press_misses(*o), "");
            e.inject_tap(e.world_to_screen(o->world_position()));
            e.frame();
        };
        tap("open_player_name_panel");
        tap("player1");
        e.inject_text(c.typed);
        e.frame();
        // Text goes in without naming a field, so the tap decides who gets it. The second name is
        // plain and short, and shows whether the first one spilled over or upset its neighbour.
        tap("player2");
        e.inject_text("Ben, \"2nd\"");
        e.frame();
        auto* field = e.find_object("player1")->get_component<engine::TextInput>();
        EXPECT_EQ(field->text(), c.kept);
        EXPECT_TRUE(valid_utf8(field->text()));
        EXPECT_TRUE(e.screenshot(dir.file("names.png")));
        const std::string dump = e.dump().dump();   // whole JSON, whatever was typed
        EXPECT_NE(dump.find("\"TextInput\""), std::string::npos);
        tap("Ok");
        e.run_for(0.1);
        // Reached by only_bad_bytes, where nothing typed survives. The preference must then exist
        // as an empty text; an absent one would be nullopt and fail the comparison.
        if (c.kept.empty()) {
            // One name is enough; the second one was given.
            EXPECT_EQ(e.prefs().get_text(pref_keys::player1_name), std::optional<std::string>(""));
        }
        EXPECT_EQ(e.prefs().get_text(pref_keys::player1_name), std::optional<std::string>(c.kept));
        EXPECT_EQ(e.prefs().get_text(pref_keys::player2_name), std::optional<std::string>("Ben, \"2nd\""));
        // Has to hold before front() is called below, which is undefined on an empty list.
        ASSERT_EQ(e.loaded_scenes().size(), 1u);
        EXPECT_EQ(e.loaded_scenes().front()->name(), "game_config");
        // The local match starts with them.
        ASSERT_TRUE(run_script_text(game, "tap play\nwait 1", "play").ok);
        EXPECT_NE(LocalMatch::gm, nullptr);
    }
    // The next run reads them back as they were stored.
    Game again(headless_game_options(dir.path(), 2));
    EXPECT_EQ(again.engine().prefs().get_text(pref_keys::player1_name), std::optional<std::string>(c.kept));
    EXPECT_EQ(again.engine().prefs().get_text(pref_keys::player2_name), std::optional<std::string>("Ben, \"2nd\""));
}

std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The limit counts code points, not bytes: sixteen dice are 64 bytes, and the SQL text stops after
// its 16th character, the p of prefs. Invalid bytes are expected to vanish without a substitute.
// The literals are split after \xFE and \xAF because the A or b that follows would otherwise be
// read as another hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Names, TypedNames,
    ::testing::Values(
        NameCase{"quotes", "O'Brien \"Bob\" `x`", "O'Brien \"Bob\" `x"},
        NameCase{"commas", "Ann,,Bob, ,", "Ann,,Bob, ,"},
        NameCase{"sql", "'); DROP TABLE prefs;--", "'); DROP TABLE p"},
        NameCase{"emoji", kDie + "\xF0\x9F\x91\x91\xE2\x9D\xA4\xEF\xB8\x8F", kDie + "\xF0\x9F\x91\x91\xE2\x9D\xA4\xEF\xB8\x8F"},
        NameCase{"emoji_past_the_limit", times(kDie, 20), times(kDie, 16)},
        NameCase{"ten_thousand_characters", std::string(10000, 'x'), std::string(16, 'x')},
        NameCase{"ten_thousand_emoji", times(kDie, 10000), times(kDie, 16)},
        NameCase{"control_characters", "a\tb\\0%s%n\x01", "a\tb\\0%s%n\x01"},
        NameCase{"bytes_that_are_not_utf8", "\xFF\xFE" "Ann\xC3", "Ann"},
        NameCase{"a_cut_emoji", "Bo\xF0\x9F\x8E", "Bo"},
        NameCase{"an_overlong_slash", "a\xC0\xAF" "b", "ab"},
        NameCase{"only_bad_bytes", "\x80\x80\xBF", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Settings files that cannot be used as they are.

struct SettingsCase {
    const char* name;
    // Written to settings.json as it stands, so it need not be JSON at all.
    std::string text;
    double bet_min, bet_max;       // what the game uses
    std::string store_link;        // likewise
    bool problem;                  // the player is told
};
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

// Taken from a default-constructed ProgramSettings, so the cases follow a changed default link.
// The default limits, 50 and 1000, are written out in the cases and have to be changed by hand.
const std::string kLink = ProgramSettings{}.store_link;

class BadSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(BadSettings, KeepTheirDefaultsAreNamedInTheLogAndTheGameStartsWithItsData) {
    const SettingsCase c = GetParam();
    robust::QuietLog quiet;
    TempFolder dir;
    {
        Game first(headless_game_options(dir.path(), 1));
        // A balance stored by an earlier run; reading "1234 $" later shows that bad settings did
        // not cost the player existing data.
        first.engine().prefs().set_int(pref_keys::total_point, 1234);
    }
    robust::write_file(dir.file("settings.json"), c.text);
    // Has to exist before the Game below, so that messages logged while the settings load are
    // captured too.
    engine::LogCapture log;
    Game game(headless_game_options(dir.path(), 2));
    engine::Engine& e = game.engine();
    EXPECT_EQ(program_settings(e).bet_min, c.bet_min);
    EXPECT_EQ(program_settings(e).bet_max, c.bet_max);
    EXPECT_EQ(program_settings(e).store_link, c.store_link);
    EXPECT_EQ(program_settings(e).problems.empty(), !c.problem);
    // Each problem's text must appear in the log; the line above has already checked whether there
    // should be any.
    for (const std::string& p : program_settings(e).problems) EXPECT_TRUE(log.contains(p)) << p;
    game.open("Home");
    EXPECT_EQ(robust::text_of(e, "total_point_text"), "1234 $");
    if (c.problem) {
        EXPECT_NE(e.note().find("Some settings could not be read"), std::string::npos) << e.note();
    } else {
        EXPECT_EQ(e.note(), "");
    }
    // The configuration screen uses the limits and names them.
    ASSERT_TRUE(run_script_text(game, "tap single_player\nwait 0.1", "config").ok);
    const auto configs = e.components_of<Game_Config>();
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs.front()->bet_limit_message(),
              "Bet Amount Limit : " + Game_Config::shortest(static_cast<float>(c.bet_min)) + "-" +
                  Game_Config::shortest(static_cast<float>(c.bet_max)) + " TK");
}

// A preference text that is not UTF-8 (a script may store one) still gives a whole dump.
TEST(BadPreferences, TextThatIsNotUtf8StillGivesAWholeDump) {
    robust::QuietLog quiet;
    TempFolder dir;
    Game game(headless_game_options(dir.path(), 3));
    game.open("Home");
    const ScriptResult r =
        run_script_text(game, "pref_text player1_name Ann\xFF\xC3\ndump " + dir.file("state.json") + "\n", "bytes");
    ASSERT_TRUE(r.ok) << r.error;
    // With exceptions switched off, a parse error gives a discarded value, which the next line
    // turns into a test failure before anything is looked up in it.
    const auto state = nlohmann::json::parse(robust::read_file(dir.file("state.json")), nullptr, false);
    ASSERT_FALSE(state.is_discarded());
    // rfind with position 0 asks whether the text starts with "Ann". What became of the two
    // invalid bytes after it is left open.
    EXPECT_EQ(state["prefs"]["player1_name"].get<std::string>().rfind("Ann", 0), 0u);
}

// A value of the wrong type loses only itself: with "fifty" as the minimum, 50 is used and the
// good maximum of 500 stays. Limits in the wrong order, 900 and 100, both fall back, since neither
// can be told to be the wrong one. Text that does not parse, an empty file included, gives all the
// defaults and counts as a problem.
INSTANTIATE_TEST_SUITE_P(
    Files, BadSettings,
    ::testing::Values(
        SettingsCase{"good", R"({"bet_min": 100, "bet_max": 500, "store_link": "https://example.org/x"})", 100, 500,
                     "https://example.org/x", false},
        SettingsCase{"a_number_as_text", R"({"bet_min": "fifty", "bet_max": 500})", 50, 500, kLink, true},
        SettingsCase{"a_list_for_a_number", R"({"bet_max": [1000], "bet_min": 60})", 60, 1000, kLink, true},
        SettingsCase{"a_number_for_a_link", R"({"store_link": 42})", 50, 1000, kLink, true},
        SettingsCase{"null_and_object", R"({"store_link": null, "bet_min": {"v": 1}})", 50, 1000, kLink, true},
        SettingsCase{"true_for_a_number", R"({"bet_max": true})", 50, 1000, kLink, true},
        SettingsCase{"limits_the_wrong_way_round", R"({"bet_min": 900, "bet_max": 100})", 50, 1000, kLink, true},
        SettingsCase{"a_negative_limit", R"({"bet_min": -50})", 50, 1000, kLink, true},
        SettingsCase{"a_limit_past_any_float", R"({"bet_max": 1e300})", 50, 1000, kLink, true},
        SettingsCase{"not_json", "bet_min = 50", 50, 1000, kLink, true},
        SettingsCase{"a_list_not_an_object", "[1, 2, 3]", 50, 1000, kLink, true},
        SettingsCase{"cut_off", R"({"bet_min": 50, "bet_)", 50, 1000, kLink, true},
        SettingsCase{"empty", "", 50, 1000, kLink, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
