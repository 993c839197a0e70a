/*
 * Drives the match configuration screen with scripted taps and checks its level menu, its bet, its
 * colour and seat choices, and what Play passes on. The parameterised cases put stored values or
 * settings in place first, open the screen, and then read the outcome from shown objects, texts,
 * the engine dump and the Game_Config statics. Colour, seats and bet sit in those statics until
 * Play hands the match its values, to ComputerMatch or LocalMatch depending on which Home button
 * opened the screen. Choosing a level closes the level menu, so a script has to reopen it before
 * the next choice.
 */
#include <optional>

#include "ai/levels.h"
#include "menu_fixture.h"
#include "records/pref_keys.h"

namespace {

const char* const kLevel2Refusal = "After winning level-1,You can play level-2";
const char* const kLevel3Refusal = "After winning level-2,You can play level-3";

// One stored state of the unlock keys and what the level menu must do with it. An absent key and a
// stored 0 are separate cases, because both have to leave the level locked.
struct LockCase {
    const char* name;
    std::optional<int> level2, level3;   // stored unlock values, none: absent
    bool lock1_shown, lock2_shown;
    // After choosing 2, then 3: the level chosen and the last refusal (empty: none).
    int level_after_2;
    // A refused choice keeps the level already held rather than falling back to 1: with only level
    // 2 open, choosing 2 and then 3 leaves 2.
    int level_after_3;
    // Must be an empty string and not null when level 3 is accepted, since the test reads its
    // first character to pick the branch.
    const char* refusal_of_3;
};

// GoogleTest prints the parameter through this operator, so a failure names its case instead of
// dumping the bytes of the struct.
inline std::ostream& operator<<(std::ostream& out, const LockCase& c) { return out << c.name; }

class ConfigLevels : public MenuTest, public ::testing::WithParamInterface<LockCase> {};

}  // namespace

TEST_P(ConfigLevels, LocksAndRefusalsFollowTheWonLevels) {
    const LockCase& c = GetParam();
    make_game();
    std::string prefs;
    // An absent value writes no line at all, which keeps the fresh install distinct from a stored
    // 0.
    if (c.level2) prefs += "pref level-2 " + std::to_string(*c.level2) + "\n";
    if (c.level3) prefs += "pref level-3 " + std::to_string(*c.level3) + "\n";
    ASSERT_TRUE(run(prefs + "scene Home\ntap single_player\nwait 0.05\ntap show_menu_option"));
    ASSERT_TRUE(shown("menu_panel"));
    EXPECT_EQ(shown("lock1"), c.lock1_shown);
    EXPECT_EQ(shown("lock2"), c.lock2_shown);

    ASSERT_TRUE(run("tap choose_level:2"));
    // The menu closes whether the choice was accepted or refused; a refusal shows up in
    // error_panel instead.
    EXPECT_FALSE(shown("menu_panel"));
    EXPECT_EQ(dump_of("Game_Config")["level_name"], c.level_after_2);
    // The level starts at 1, so still being at 1 after choosing 2 means the choice was refused.
    EXPECT_EQ(shown("error_panel"), c.level_after_2 == 1);
    if (c.level_after_2 == 1) {
        EXPECT_EQ(text_of("message"), kLevel2Refusal);
        EXPECT_EQ(text_of("level_name_text"), "Level-1");
        ASSERT_TRUE(run("tap error_ok"));
        EXPECT_FALSE(shown("error_panel"));
    } else {
        EXPECT_EQ(text_of("level_name_text"), "Level-2");
    }

    ASSERT_TRUE(run("tap show_menu_option\ntap choose_level:3"));
    EXPECT_EQ(dump_of("Game_Config")["level_name"], c.level_after_3);
    if (*c.refusal_of_3) {
        EXPECT_TRUE(shown("error_panel"));
        EXPECT_EQ(text_of("message"), c.refusal_of_3);
        ASSERT_TRUE(run("tap error_ok"));
    } else {
        EXPECT_FALSE(shown("error_panel"));
        EXPECT_EQ(text_of("level_name_text"), "Level-3");
    }

    // Level 1 has no lock, so it can be chosen again from whatever level the earlier steps left.
    ASSERT_TRUE(run("tap show_menu_option\ntap choose_level:1"));
    EXPECT_EQ(dump_of("Game_Config")["level_name"], 1);
    EXPECT_EQ(text_of("level_name_text"), "Level-1");
}

// The generator turns each name into part of the test's name, so names must be unique here and
// hold only letters, digits or underscores. Level2Won stores 2 under level-3 where Level1Won
// stores 1 under level-2: the two unlock values differ, and both open their level.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigLevels,
    ::testing::Values(LockCase{"FreshInstall", std::nullopt, std::nullopt, true, true, 1, 1, kLevel3Refusal},
                      LockCase{"Level1Won", 1, std::nullopt, false, true, 2, 2, kLevel3Refusal},
                      LockCase{"Level2Won", 1, 2, false, false, 2, 3, ""},
                      LockCase{"StoredZero", 0, 0, true, true, 1, 1, kLevel3Refusal}),
    [](const auto& info) { return std::string(info.param.name); });

// The level list is the table of levels: one row per level with its label, a
// lock on each level that is won open, and that level's own refusal; once its
// key is stored each level can be chosen, and Play starts the match at it.
TEST_F(MenuTest, TheLevelListShowsEveryLevelOfTheTableWithItsLabelAndLock) {
    make_game();
    ASSERT_TRUE(run("scene Home\ntap single_player\nwait 0.05"));
    for (const ai::Level& l : ai::levels) {
        SCOPED_TRACE(l.label);
        const std::string row = "choose_level:" + std::to_string(l.number);
        // Locks are numbered one below their level, so level 2 carries lock1 and level 3 carries
        // lock2.
        const std::string lock = "lock" + std::to_string(l.number - 1);
        ASSERT_TRUE(run("tap show_menu_option"));
        EXPECT_EQ(text_of(row + "_text"), l.label);
        EXPECT_EQ(shown(lock), l.unlock_key != nullptr);
        if (l.unlock_key) {
            // Being shown is not enough: the lock must hang under its own row, or a lock placed on
            // the wrong level would pass.
            EXPECT_EQ(find(lock)->parent(), find(row));
        }
        ASSERT_TRUE(run("tap " + row));
        EXPECT_FALSE(shown("menu_panel"));
        if (l.unlock_key) {
            EXPECT_TRUE(shown("error_panel"));
            EXPECT_EQ(text_of("message"), l.lock_message);
            // Nothing is stored in this first pass, so each level with a key is refused and the
            // level stays at 1.
            EXPECT_EQ(dump_of("Game_Config")["level_name"], 1);
            ASSERT_TRUE(run("tap error_ok"));
        } else {
            EXPECT_FALSE(shown("error_panel"));
            EXPECT_EQ(text_of("level_name_text"), l.label);
        }
    }

    // Goes back to Home, stores a 1 under each unlock key there, and then enters the configuration
    // afresh for the second pass.
    std::string open_all = "tap ok\nwait 0.05\n";
    for (const ai::Level& l : ai::levels)
        if (l.unlock_key) open_all += std::string("pref ") + l.unlock_key + " 1\n";
    ASSERT_TRUE(run(open_all + "tap single_player\nwait 0.05"));
    for (const ai::Level& l : ai::levels) {
        SCOPED_TRACE(l.label);
        ASSERT_TRUE(run("tap show_menu_option"));
        EXPECT_FALSE(shown("lock" + std::to_string(l.number - 1)));
        ASSERT_TRUE(run("tap choose_level:" + std::to_string(l.number)));
        EXPECT_FALSE(shown("error_panel"));
        EXPECT_EQ(text_of("level_name_text"), l.label);
        EXPECT_EQ(dump_of("Game_Config")["level_name"], l.number);
    }
    ASSERT_TRUE(run("tap play\nwait 0.05"));
    // The loop above ended on the table's last row, so that is the level Play must hand over.
    EXPECT_EQ(ComputerMatch::level, ai::levels.back().number);
    EXPECT_EQ(scenes(), std::vector<std::string>{"2Player_AI"});
}

TEST_F(MenuTest, OutsideTheListTheLevelMenuCloses) {
    make_game();
    // Taps a bare screen position instead of a named control. The level stays at 1, so closing the
    // menu this way chooses nothing.
    ASSERT_TRUE(run("scene Home\ntap single_player\nwait 0.05\ntap show_menu_option\ntap_at 540 1880"));
    EXPECT_FALSE(shown("menu_panel"));
    EXPECT_EQ(dump_of("Game_Config")["level_name"], 1);
}

namespace {

struct BetCase {
    const char* name;
    // Limits are doubles because a setting may be fractional, while the bet itself is a whole
    // number.
    double min, max;
    int start;
    const char* taps;            // bet_increase / bet_decrease, one a line
    int amount_after;
    const char* refusal;         // empty: none
};

inline std::ostream& operator<<(std::ostream& out, const BetCase& c) { return out << c.name; }

class ConfigBet : public MenuTest, public ::testing::WithParamInterface<BetCase> {};

}  // namespace

TEST_P(ConfigBet, StepsOfTenWithinTheLimits) {
    const BetCase& c = GetParam();
    write_settings({{"bet_min", c.min}, {"bet_max", c.max}});
    // The bet is a static that does not belong to one game object, so each case sets its own
    // starting amount before the game is made.
    Game_Config::bet_amount = c.start;
    make_game();
    ASSERT_TRUE(run(std::string("scene game_config\nwait 0.05\n") + c.taps));
    EXPECT_EQ(Game_Config::bet_amount, c.amount_after);
    EXPECT_EQ(text_of("bet_amount_tv"), std::to_string(c.amount_after));
    EXPECT_EQ(shown("error_panel"), *c.refusal != '\0');
    if (*c.refusal) {
        EXPECT_EQ(text_of("message"), c.refusal);
    }
}

// A step that would pass a limit is refused whole and the bet stays put, while landing on the
// limit is allowed. From 60 with a minimum of 50, one minus gives 50 without a message, and the
// second would give 40 and is refused. With a minimum of 12.5, a minus from 20 would give 10, so
// the bet stays at 20 instead of being cut to 12.5. PlusAndMinus runs 100, 110, 120, 110.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigBet,
    ::testing::Values(BetCase{"PlusAtTheTop", 50, 500, 500, "tap bet_increase", 500, "Bet Amount Limit : 50-500 TK"},
                      BetCase{"MinusToTheBottom", 50, 500, 60, "tap bet_decrease", 50, ""},
                      BetCase{"MinusPastTheBottom", 50, 500, 60, "tap bet_decrease\ntap bet_decrease", 50,
                              "Bet Amount Limit : 50-500 TK"},
                      BetCase{"PlusAndMinus", 50, 1000, 100, "tap bet_increase\ntap bet_increase\ntap bet_decrease", 110, ""},
                      BetCase{"FractionalLimit", 12.5, 1000, 20, "tap bet_decrease", 20, "Bet Amount Limit : 12.5-1000 TK"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, EachVisitStartsAtRedAndTwoSeatsButKeepsTheBet) {
    make_game();
    ASSERT_TRUE(run("scene Home\ntap single_player\nwait 0.05"));
    EXPECT_TRUE(shown("red"));
    EXPECT_TRUE(shown("two_players"));
    EXPECT_TRUE(shown("two_players2"));

    // All three choices are moved off their starting values, so the second visit can tell what is
    // reset from what is kept.
    ASSERT_TRUE(run("tap select_blue\ntap four_player\ntap bet_increase"));
    for (const char* marker : {"red", "green", "yellow"}) EXPECT_FALSE(shown(marker)) << marker;
    EXPECT_TRUE(shown("blue"));
    for (const char* marker : {"two_players", "two_players2", "three_players", "three_players2"})
        EXPECT_FALSE(shown(marker)) << marker;
    EXPECT_TRUE(shown("four_players"));
    EXPECT_TRUE(shown("four_players2"));
    // Colours count red 1, green 2, yellow 3, blue 4.
    EXPECT_EQ(Game_Config::pawn_choosed, 4);
    EXPECT_EQ(Game_Config::number_of_player, 4);

    ASSERT_TRUE(run("tap ok\nwait 0.05"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"Home"});
    ASSERT_TRUE(run("tap single_player\nwait 0.05"));
    EXPECT_TRUE(shown("red"));
    EXPECT_FALSE(shown("blue"));
    EXPECT_TRUE(shown("two_players"));
    EXPECT_FALSE(shown("four_players"));
    EXPECT_EQ(Game_Config::pawn_choosed, 1);
    EXPECT_EQ(Game_Config::number_of_player, 2);
    // The one step up from 100 survives the trip to Home, unlike the colour and the seats.
    EXPECT_EQ(text_of("bet_amount_tv"), "110");
}

TEST_F(MenuTest, BackKeyOnTheConfigurationGoesHome) {
    make_game();
    ASSERT_TRUE(run("scene Home\ntap single_player\nwait 0.05\nback"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"Home"});
}

TEST_F(MenuTest, PlayHandsColourSeatsAndLevelToTheMatchAgainstTheComputer) {
    make_game();
    // Level 2 has to be unlocked first; otherwise the choice would be refused and the match would
    // start at level 1.
    ASSERT_TRUE(run("pref level-2 1\nscene Home\ntap single_player\nwait 0.05\ntap select_blue\ntap four_player\n"
                    "tap show_menu_option\ntap choose_level:2\ntap play\nwait 0.05"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"2Player_AI"});
    EXPECT_EQ(ComputerMatch::my_player_id, 4);
    EXPECT_EQ(ComputerMatch::number_of_player, 4);
    EXPECT_EQ(ComputerMatch::level, 2);
}

TEST_F(MenuTest, PlayHandsOnlyColourAndSeatsToTheLocalMatch) {
    make_game();
    ASSERT_TRUE(run("scene Home\ntap twoplayer\nwait 0.05\ntap select_green\ntap three_player\ntap play\nwait 0.05"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"4Player_Online"});
    EXPECT_EQ(LocalMatch::my_player_id, 2);
    EXPECT_EQ(LocalMatch::number_of_player, 3);
    // The local choices, 2 and 3, differ from the 1 and 4 expected here, so a value written to the
    // wrong match would be noticed.
    EXPECT_EQ(ComputerMatch::my_player_id, 1) << "the other match's statics stay as they were";
    EXPECT_EQ(ComputerMatch::number_of_player, 4);
}

TEST_F(MenuTest, OutsideADevelopmentRunPlayShowsTheInterstitialFirst) {
    make_game(false);
    // No balance is stored, so Home starts with 1000, well above the 100 that single_player asks
    // for outside a development run.
    ASSERT_TRUE(run("scene Home\ntap single_player\nwait 2\ntap play\nwait 0.5"));
    // Half a second after Play the configuration is still the current scene: the match opens once
    // the advertisement is closed.
    EXPECT_EQ(scenes(), std::vector<std::string>{"game_config"});
    ASSERT_TRUE(shown("ad_close"));
    ASSERT_TRUE(run("tap ad_close\nwait 0.1"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"2Player_AI"});
}

TEST_F(MenuTest, ConfigurationStaticsAreInTheDump) {
    make_game();
    ASSERT_TRUE(run("scene Home\ntap twoplayer\nwait 0.05\ntap select_yellow\ntap three_player"));
    const nlohmann::json statics = engine().dump()["statics"]["Game_Config"];
    // Here level is the name of the match scene that Play opens, not the difficulty, which the
    // dump gives as level_name.
    EXPECT_EQ(statics["level"], "4Player_Online");
    EXPECT_EQ(statics["pawn_choosed"], 3);
    EXPECT_EQ(statics["number_of_player"], 3);
    EXPECT_EQ(statics["bet_amount"], 100);
}
