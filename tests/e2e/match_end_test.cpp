// The end of a match against the computer: payouts, the balance, level
// unlocks and the history row, through the real stores on a fresh data folder;
// the exit panel's warning.
#include "match_fixture.h"

#include <limits>

#include "ai/levels.h"
#include "engine/ui.h"
#include "records/db_connector.h"

class MatchEndAI : public MatchFixture {
protected:
    int balance() { return engine().prefs().get_int("total_point", -99); }
    std::vector<std::string> rows() { return DBConnector::getInstance().get_data().value_or(std::vector<std::string>{}); }
    // The human's last pawn comes home with a one.
    void human_finishes() {
        run("place 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 56\ndice 1\ntap dice_container1");
        ASSERT_TRUE(run_until([&] { return !gm().game_continue && !gm().show_game_over_menu; }, 5));
    }
    std::string text(const char* name) { return engine().find_object(name)->text()->text; }
};

TEST_F(MatchEndAI, FourSeatsHumanFirstAtLevelOnePaysThreeHundredAndUnlocksLevelTwo) {
    start(1, 4, 1);
    engine().prefs().set_int("total_point", 1000);
    const int sounds_before = engine().mixer().plays(4);
    human_finishes();
    EXPECT_EQ(engine().mixer().plays(4), sounds_before + 1);
    EXPECT_TRUE(gm().menu->active_in_hierarchy());
    EXPECT_EQ(text("position_text"), "You Have Achieved 1st Position And Earn");
    EXPECT_EQ(text("win_money_text"), "300");
    EXPECT_EQ(text("current_balance_text"), "1300");
    EXPECT_EQ(balance(), 1300);
    EXPECT_EQ(engine().prefs().get_int("level-2", -1), 1);
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].substr(0, r[0].rfind(',') + 1), "1,Level-1,Win,300,");
    EXPECT_FALSE(gm().search_thread_running());
    engine().run_for(2);   // shown once
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(engine().mixer().plays(4), sounds_before + 1);
    // The statistics screen lists the match.
    run("scene History");
    EXPECT_EQ(text("total_match_text"), "Total Matches : 1");
    EXPECT_EQ(text("win_text"), "1");
    EXPECT_EQ(text("total_point_text"), "Total Point : 1300.00$");
}

TEST_F(MatchEndAI, PayoutsByPlaceAndSeats) {
    struct Case { int seats, level, finished_before; const char* text; int amount; };
    const Case cases[] = {
        {2, 1, 0, "You Have Won The Match And Earn", 100},
        {3, 1, 0, "You Have Achieved 1st Position And Earn", 200},
        {3, 2, 1, "You Have Achieved 2nd Position And Earn", 100},
        {4, 2, 1, "You Have Achieved 2nd Position And Earn", 200},
        {4, 2, 2, "You Have Achieved 3rd Position And Earn", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        start(1, c.seats, c.level);
        engine().prefs().set_int("total_point", 500);
        for (int k = 0; k < c.finished_before; ++k) {   // computer seats that finished first
            gm().win[k + 1] = k + 1;
            gm().player_position = k + 1;
        }
        human_finishes();
        EXPECT_EQ(text("position_text"), c.text);
        EXPECT_EQ(balance(), 500 + c.amount);
        EXPECT_EQ(engine().prefs().get_int("level-" + std::to_string(c.level + 1), -1), c.level);
    }
}

// A won match at each level of the table names the level in its history row
// and opens the next level of the table on the configuration screen.
TEST_F(MatchEndAI, AWinAtEveryLevelOpensTheNextOnTheConfigurationScreen) {
    for (const ai::Level& l : ai::levels) {
        SCOPED_TRACE(l.label);
        start(1, 2, l.number);
        human_finishes();
        const auto r = rows();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].substr(0, r[0].rfind(',') + 1), std::string("1,") + l.label + ",Win,100,");
        const ai::Level* next = ai::find_level(l.number + 1);
        if (!next) continue;
        run("scene game_config\nwait 0.05\ntap show_menu_option");
        EXPECT_FALSE(engine().find_object("lock" + std::to_string(l.number))->active_in_hierarchy());
        run("tap choose_level:" + std::to_string(next->number));
        EXPECT_FALSE(engine().find_object("error_panel")->active_in_hierarchy());
        EXPECT_EQ(text("level_name_text"), next->label);
        if (const ai::Level* after = ai::find_level(next->number + 1)) {
            run("tap show_menu_option\ntap choose_level:" + std::to_string(after->number));
            EXPECT_EQ(text("message"), after->lock_message);
        }
    }
}

TEST_F(MatchEndAI, ALossCostsAHundredNeverBelowZero) {
    struct Case { int seats; int before; int after; const char* text; };
    const Case cases[] = {{2, 50, 0, "You Have Lost The Match And Lost"},
                          {2, 1000, 900, "You Have Lost The Match And Lost"},
                          {3, 300, 200, "You Have Achieved Last Position And Lost"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seats);
        start(1, c.seats);
        engine().prefs().set_int("total_point", c.before);
        // The computer seat after the human finishes the match: three pawns home, one a step away.
        const int rival = gm().total_join[1];
        if (c.seats == 3) { gm().win[gm().total_join[2] - 1] = 1; gm().player_position = 1; }
        const std::string p = std::to_string(rival);
        run("place " + p + " 0 57\nplace " + p + " 1 57\nplace " + p + " 2 57\nplace " + p + " 3 56\n");
        run("dice 3 1\ntap dice_container1");   // the human cannot move; the computer draws its one
        ASSERT_TRUE(run_until([&] { return !gm().game_continue && !gm().show_game_over_menu; }, 10));
        EXPECT_EQ(text("position_text"), c.text);
        EXPECT_EQ(balance(), c.after);
        EXPECT_EQ(text("current_balance_text"), std::to_string(c.after));
        EXPECT_EQ(text("win_money_text"), "100");
        const auto r = rows();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NE(r[0].find(",Lose," + std::to_string(c.after) + ","), std::string::npos) << r[0];
        EXPECT_EQ(engine().prefs().get_int("level-2", -1), -1);
    }
}

// A win that would carry the balance past the largest int stops there: the
// next start shows that balance, not the first balance of a fresh install.
TEST_F(MatchEndAI, AWinNearTheIntLimitStopsAtTheLargestInt) {
    start(1, 2);
    const int near = std::numeric_limits<int>::max() - 50;
    engine().prefs().set_int("total_point", near);
    human_finishes();
    EXPECT_EQ(balance(), std::numeric_limits<int>::max());
    EXPECT_EQ(text("current_balance_text"), std::to_string(std::numeric_limits<int>::max()));
    run("scene Home\nwait 0.1");
    EXPECT_EQ(balance(), std::numeric_limits<int>::max());
    EXPECT_EQ(text("total_point_text"), std::to_string(std::numeric_limits<int>::max()) + " $");
}

// A computer seat's finish that ends the match hands the turn to the human:
// nothing plays on behind the game-over panel, however long it stands.
TEST_F(MatchEndAI, ALostMatchPlaysNoMoreBehindThePanel) {
    start(1, 2);
    const std::string p = std::to_string(gm().total_join[1]);
    run("place 1 0 50\nplace " + p + " 0 57\nplace " + p + " 1 57\nplace " + p + " 2 57\nplace " + p + " 3 56\n");
    run("dice 3 1\ntap dice_container1");   // the human walks three; the computer brings its last pawn home
    ASSERT_TRUE(run_until([&] { return !gm().game_continue && !gm().show_game_over_menu; }, 10));
    const int rolls = gm().number_of_turn;
    const std::string shown = text("position_text");
    engine().run_for(200);
    EXPECT_EQ(pawn(1, 0).my_total_move, 53);
    EXPECT_EQ(gm().number_of_turn, rolls);
    EXPECT_TRUE(gm().menu->active_in_hierarchy());
    EXPECT_EQ(text("position_text"), shown);
    EXPECT_EQ(rows().size(), 1u);
}

// A seat that finishes on a six hands the turn on with no count of sixes:
// the next seat's first six is its first.
TEST_F(MatchEndAI, TheSeatAfterOneThatFinishedOnASixCountsItsSixesAfresh) {
    start(1, 3);   // seats 1 (the human), 2 and 3; seat 3 hands the turn to the human
    run("place 3 0 57\nplace 3 1 57\nplace 3 2 57\nplace 3 3 45\n");
    // The human and seat 2 cannot move; seat 3 walks 6 and 6 home and finishes.
    run("dice 3 3 6 6\ntap dice_container1");
    ASSERT_TRUE(run_until([&] { return gm().win[2] >= 0 && gm().player_turn == 1 && gm().rolling_dice && gm().turn_complete; }, 20));
    EXPECT_TRUE(gm().game_continue);
    run("dice 6\ntap dice_container1");
    ASSERT_TRUE(run_until([&] { return pawn(1, 0).my_total_move == 1; }, 3)) << "the human's first six was taken as a third";
    EXPECT_EQ(gm().num_of_six, 1);
}

TEST(MatchEndDate, TwelveHourClockWithoutAmPm) {
    std::tm t{};
    t.tm_year = 2027 - 1900; t.tm_mon = 0; t.tm_mday = 3; t.tm_hour = 14; t.tm_min = 5; t.tm_sec = 9;
    EXPECT_EQ(ComputerMatch::history_date(t), "03-01-2027 02:05:09");
    t.tm_hour = 0;
    EXPECT_EQ(ComputerMatch::history_date(t), "03-01-2027 12:05:09");
    t.tm_hour = 12;
    EXPECT_EQ(ComputerMatch::history_date(t), "03-01-2027 12:05:09");
}

TEST_F(MatchEndAI, TheExitPanelWarnsByTheNumberOfRolls) {
    start(1, 4);
    const std::pair<float, std::string> cases[] = {
        {2, "Are You Sure To Exit ?"},
        {4, "Are You Sure To Exit ?\nIf You Exit You Will Lose 60 TK"},
        {31, "Are You Sure To Exit ?\nIf You Exit You Will Lose 400 TK"},
    };
    for (const auto& [rolls, expected] : cases) {
        gm().number_of_turn = rolls;
        gm().show_exit_panel();
        EXPECT_EQ(text("exit_message"), expected);
        EXPECT_TRUE(gm().exit_panel->active_in_hierarchy());
        gm().no();
        EXPECT_FALSE(gm().exit_panel->active_in_hierarchy());
    }
    // Opened from the open menu and cancelled: the next tap on the menu button opens the menu again.
    gm().show_menu();
    gm().show_exit_panel();
    gm().no();
    gm().show_menu();
    EXPECT_TRUE(gm().menu_panel->active_in_hierarchy());
    // Leaving takes nothing off the balance and writes no row.
    engine().prefs().set_int("total_point", 700);
    gm().exit2();
    engine().frame();
    EXPECT_EQ(engine().prefs().get_int("total_point", 0), 700);
    EXPECT_TRUE(DBConnector::getInstance().get_data().value_or(std::vector<std::string>{"x"}).empty());
}

TEST_F(MatchEndAI, TheSettingsPanelFollowsTheMixer) {
    start(1, 2);
    auto* sfx = gm().sFXManager;
    sfx->VolumeChange(-40);
    gm().show_settings_panel();
    EXPECT_FALSE(gm().sound_on);
    EXPECT_EQ(gm().volume_btn->sprite()->image, "icon_sound_off");
    gm().sound_on_off();
    EXPECT_FLOAT_EQ(sfx->GetVolume(), -7);
    EXPECT_EQ(gm().volume_btn->sprite()->image, "icon_sound_on");
    gm().volume_controller->get_component<engine::Slider>()->drag_to(-39);
    EXPECT_FLOAT_EQ(sfx->GetVolume(), -39);
}

TEST_F(MatchEndAI, TheEndOfAMatchShowsTheInterstitialThatTheStartPreloaded) {
    start(1, 2, 1, 1, false, /*dev=*/false);
    engine().run_for(1.0);   // the preloaded interstitial has loaded
    human_finishes();
    engine().frame();
    EXPECT_NE(engine().find_object("ad_close"), nullptr);
    EXPECT_EQ(engine().loaded_scenes()[0]->name(), "2Player_AI");   // no scene change after it
}
