// The end of a local match, its panels and the ways out; the in-match menu.
#include "local_match_fixture.h"
#include "screen/sfx_manager.h"
#include "records/db_connector.h"

namespace {

class MatchEnd : public LocalMatchTest {
protected:
    // The seat on turn brings its last pawn home with a 2 (moved by itself: it is the only choice).
    void finish_seat_on_turn() {
        // Pawns 0 to 2 are set down at 57, which is home, and pawn 3 at 55 needs exactly the
        // queued 2. Roll 0.7 s, pause 0.3 s and two steps of 0.2 s make 1.4 s, inside the wait of
        // 1.5 s. A failed ASSERT only leaves this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        const std::string id = std::to_string(gm().player_turn);
        ASSERT_TRUE(run("place " + id + " 0 57\nplace " + id + " 1 57\nplace " + id + " 2 57\nplace " + id +
                        " 3 55\ndice 2\ntap dice_container" + id + "\nwait 1.5"));
    }
};

}  // namespace

TEST_F(MatchEnd, TwoSeatsThreeAndOneSeatThreeFinishingWinsTheMatch) {
    const std::size_t rows = DBConnector::getInstance().get_data().value_or(std::vector<std::string>{}).size();
    start_match(3, 2);
    ASSERT_TRUE(run("pref total_point 1000"));
    ASSERT_NO_FATAL_FAILURE(finish_seat_on_turn());

    EXPECT_TRUE(gm().game_over);
    EXPECT_EQ(gm().winningPlayer, 3);
    EXPECT_TRUE(shown("position_panel"));
    EXPECT_EQ(text_of("position_text"), "Congratulations to player C.You have achieved 1st Position");

    const int over_sounds = sound_plays(4);
    ASSERT_TRUE(run("tap cancel_posion_panel"));
    EXPECT_FALSE(shown("position_panel"));
    EXPECT_EQ(sound_plays(4), over_sounds + 1);
    EXPECT_FALSE(shown("game_over_panel")) << "the panel follows 0.2 s later";
    ASSERT_TRUE(run("wait 0.2"));
    EXPECT_TRUE(shown("game_over_panel"));
    EXPECT_EQ(text_of("game_over_text"), "Congratulations! Player C Have Won The Match");

    // The advertisement that follows covers it until the player closes it.
    ASSERT_TRUE(shown("ad_interstitial"));
    EXPECT_FALSE(run("tap yes_exit"));
    ASSERT_TRUE(run("tap ad_close"));
    EXPECT_FALSE(engine().find_object("ad_interstitial"));
    EXPECT_TRUE(shown("game_over_panel"));

    // Nobody plays on behind the panel: a press where the dice lies and the turn timer do nothing.
    log_.clear();
    const engine::Vec2 dice_at = engine().world_to_screen(object("dice_container1").world_position());
    EXPECT_FALSE(run("tap dice_container1"));
    ASSERT_TRUE(run("tap_at " + std::to_string(dice_at.x) + " " + std::to_string(dice_at.y) + "\nwait 65"));
    EXPECT_FALSE(log_.contains("more six") || log_.contains("less six"));
    EXPECT_TRUE(shown("game_over_panel"));

    // The local match keeps no score.
    EXPECT_EQ(engine().prefs().get_int("total_point", -1), 1000);
    EXPECT_FALSE(engine().prefs().has("level-2") || engine().prefs().has("level-3"));
    EXPECT_EQ(DBConnector::getInstance().get_data()->size(), rows);

    ASSERT_TRUE(run("tap yes_exit\nwait 0.1"));
    EXPECT_NE(engine().find_scene("Home"), nullptr);
    EXPECT_EQ(LocalMatch::gm, nullptr);
}

TEST_F(MatchEnd, FourSeatsPlayOnUntilTheThirdFinishesThenGameOver) {
    start_match(1, 4);
    const char* places[] = {"1st", "2nd", "3rd"};
    const char* letters[] = {"A", "B", "C"};
    for (int finisher = 0; finisher < 3; ++finisher) {
        // A finish gives no extra roll: the turn goes to the next seat, so seats 1, 2 and 3 finish
        // in that order.
        ASSERT_EQ(gm().player_turn, finisher + 1);
        ASSERT_NO_FATAL_FAILURE(finish_seat_on_turn());
        EXPECT_EQ(text_of("position_text"), std::string("Congratulations to player ") + letters[finisher] +
                                                ".You have achieved " + places[finisher] + " Position");
        // win is indexed by seat - 1 and holds the place reached, 1 for the first.
        EXPECT_EQ(gm().win[finisher], finisher + 1);
        EXPECT_EQ(gm().game_over, finisher == 2);
        // 0.3 s is longer than the panel's delay of 0.2 s, so after the first two finishes a
        // hidden panel is really absent and not just late.
        ASSERT_TRUE(run("tap cancel_posion_panel\nwait 0.3"));
        EXPECT_EQ(shown("game_over_panel"), finisher == 2);
    }
    EXPECT_EQ(gm().winningPlayer, 3);
    EXPECT_EQ(text_of("game_over_text"), "Game Over");

    // A seat outside 1..4 shows the panel with the text it had.
    gm().show_position_panel(7);
    // The last tap in the loop closed this panel, so the call itself must have opened it again.
    EXPECT_TRUE(shown("position_panel"));
    EXPECT_EQ(text_of("position_text"), "Congratulations to player C.You have achieved 3rd Position");
}

// A seat that finishes on a six hands the turn on with no count of sixes:
// the next seat's first six brings a pawn out instead of losing the turn.
TEST_F(MatchEnd, TheSeatAfterOneThatFinishedOnASixCountsItsSixesAfresh) {
    start_match(1, 3);
    const int id = gm().player_turn;
    const std::string s = std::to_string(id);
    ASSERT_TRUE(run("place " + s + " 0 57\nplace " + s + " 1 57\nplace " + s + " 2 57\nplace " + s +
                    " 3 45\ndice 6 6\ntap dice_container" + s + "\nwait 3\ntap dice_container" + s + "\nwait 3"));
    ASSERT_GE(gm().win[id - 1], 1) << "the seat has not finished";
    ASSERT_TRUE(run("tap cancel_posion_panel\nwait 0.3"));
    const int next = gm().player_turn;
    ASSERT_NE(next, id);
    ASSERT_TRUE(run("dice 6\ntap dice_container" + std::to_string(next) + "\nwait 1.5"));
    EXPECT_EQ(pawn(next, 0).my_total_move2, 1) << "the next seat's first six was taken as a third";
    EXPECT_EQ(gm().num_of_six, 1);
}

TEST_F(MatchEnd, LeavingThroughTheExitPanelLeavesBalanceAndHistoryAlone) {
    ASSERT_TRUE(DBConnector::getInstance().get_data().has_value());
    const std::size_t rows = DBConnector::getInstance().get_data()->size();
    start_match(2, 3);
    ASSERT_TRUE(run("pref total_point 1000\ndice 6\ntap dice_container2\nwait 2"));

    // The back key opens the panel; "No" closes it and the match goes on.
    ASSERT_TRUE(run("back"));
    EXPECT_TRUE(shown("exit_panel"));
    ASSERT_TRUE(run("tap no"));
    EXPECT_FALSE(shown("exit_panel"));

    ASSERT_TRUE(run("tap show_menu\ntap show_exit_panel"));
    EXPECT_TRUE(shown("exit_panel"));
    EXPECT_FALSE(shown("menu"));
    ASSERT_TRUE(run("tap yes\nwait 0.1"));
    EXPECT_EQ(LocalMatch::gm, nullptr) << "the match scene is still loaded";
    EXPECT_EQ(engine().prefs().get_int("total_point", -1), 1000);
    EXPECT_EQ(DBConnector::getInstance().get_data()->size(), rows);
}

TEST_F(MatchEnd, InMatchMenuAndSoundSettings) {
    start_match(1, 2);
    ASSERT_TRUE(run("tap show_menu"));
    EXPECT_TRUE(shown("menu"));
    // One button opens and closes the menu, and its icon has to follow the state.
    EXPECT_EQ(object("show_menu_icon").sprite()->image, "icon_close");
    ASSERT_TRUE(run("tap show_menu"));
    EXPECT_FALSE(shown("menu"));
    EXPECT_EQ(object("show_menu_icon").sprite()->image, "icon_menu");

    // At -40 dB the settings open with the sound counted as off.
    engine().mixer().set_volume_db(SFXManager::kSoundOffDb);
    ASSERT_TRUE(run("tap show_menu\ntap show_settings_panel"));
    EXPECT_TRUE(shown("settings_panel"));
    EXPECT_FALSE(shown("menu"));
    // The menu was closed by its settings entry, not by its own button, so the flag is checked
    // along with the object.
    EXPECT_FALSE(gm().menu_open);
    EXPECT_EQ(object("sound_on_off_icon").sprite()->image, "icon_sound_off");

    ASSERT_TRUE(run("tap sound_on_off"));
    // Only louder than off is required; the exact volume restored is left open.
    EXPECT_GT(engine().mixer().volume_db(), SFXManager::kSoundOffDb);
    EXPECT_EQ(object("sound_on_off_icon").sprite()->image, "icon_sound_on");

    // The slider works in decibels, so dragging it to -40 sets the mixer to -40 and turns the icon
    // off without a tap on the button.
    object("volume_controller").get_component<engine::Slider>()->drag_to(-40);
    EXPECT_FLOAT_EQ(engine().mixer().volume_db(), -40);
    EXPECT_EQ(object("sound_on_off_icon").sprite()->image, "icon_sound_off");

    ASSERT_TRUE(run("tap close_settings_panel"));
    EXPECT_FALSE(shown("settings_panel"));
}
