// What the players of a pass-and-play match are shown: the names they
// entered on their seats and in the end texts, the callouts of what just
// happened, and the end of the match with every seat's place.
#include "local_match_fixture.h"

namespace {

class LocalSeatMoments : public LocalMatchTest {
protected:
    void start_with(int colour, int players, const std::string& first, const std::string& second) {
        ASSERT_TRUE(run("pref_text player1_name " + first + "\npref_text player2_name " + second));
        start_match(colour, players);
    }
    std::string seat_text(int player_id) { return text_of("user_names_" + std::to_string(gm().board_position_of(player_id))); }
    // The seat on turn brings its last pawn home with a 2 (moved by itself: it is the only choice).
    void finish_seat_on_turn() {
        const std::string id = std::to_string(gm().player_turn);
        ASSERT_TRUE(run("place " + id + " 0 57\nplace " + id + " 1 57\nplace " + id + " 2 57\nplace " + id +
                        " 3 55\ndice 2\ntap dice_container" + id + "\nwait 1.5"));
    }
};

}  // namespace

TEST_F(LocalSeatMoments, TheEnteredNamesSitAtTheSeatsInTurnOrder) {
    struct Case { int colour, players; const char* first; const char* second; std::vector<std::string> seats; };
    // Seats listed in turn order from the configured colour.
    const Case cases[] = {{1, 3, "Asha", "Ravi", {"Asha", "Ravi", "Player C"}},
                          {3, 2, "Asha", "Ravi", {"Asha", "Ravi"}},
                          {2, 4, "", "Ravi", {"Ravi", "Player C", "Player D", "Player A"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + std::string("/") + c.second);
        start_with(c.colour, c.players, c.first, c.second);
        std::vector<std::string> seats;
        for (int id : gm().total_join) seats.push_back(seat_text(id));
        EXPECT_EQ(seats, c.seats);
    }
}

TEST_F(LocalSeatMoments, TheEndTextsNameTheSeatsAndThePanelListsEveryPlace) {
    start_with(1, 3, "Asha", "Ravi");
    ASSERT_NO_FATAL_FAILURE(finish_seat_on_turn());
    EXPECT_EQ(text_of("position_text"), "Congratulations to player Asha.You have achieved 1st Position");
    ASSERT_TRUE(run("tap cancel_posion_panel\nwait 0.2"));
    engine().frame();
    EXPECT_TRUE(shown("place_medal_0"));
    EXPECT_EQ(text_of("place_text_0"), "1st");
    ASSERT_TRUE(run("place 3 0 20"));
    ASSERT_NO_FATAL_FAILURE(finish_seat_on_turn());
    ASSERT_TRUE(run("tap cancel_posion_panel\nwait 0.3"));
    ASSERT_TRUE(shown("game_over_panel"));
    EXPECT_EQ(text_of("game_over_text"), "Game Over");
    std::vector<std::string> rows;
    for (int k = 0; k < 4; ++k)
        if (shown("place_row_" + std::to_string(k)))
            rows.push_back(text_of("place_row_place_" + std::to_string(k)) + " " + text_of("place_row_name_" + std::to_string(k)));
    EXPECT_EQ(rows, (std::vector<std::string>{"1st Asha", "2nd Ravi", "3rd Player C"}));
    // The winner's celebration waits for the advertisement to close.
    EXPECT_FALSE(shown("confetti"));
    ASSERT_TRUE(run("tap ad_close\nwait 0.1"));
    EXPECT_TRUE(shown("confetti"));
}

TEST_F(LocalSeatMoments, ACaptureAndALostTurnAreCalledOut) {
    start_with(1, 3, "Asha", "Ravi");
    // Red lands on the lone yellow pawn on cell 28.
    ASSERT_TRUE(run("place 1 0 27\nplace 3 0 3\ndice 2\ntap dice_container1\nwait 1.45"));
    EXPECT_TRUE(shown("callout"));
    EXPECT_EQ(text_of("callout_text"), "Player C's pawn goes home");
    EXPECT_TRUE(shown("capture_flash"));
    // Red rolls again and moves; green, all in base, cannot move a three.
    ASSERT_TRUE(run("wait 1\ndice 3\ntap dice_container1\nwait 2"));
    ASSERT_EQ(gm().player_turn, 2);
    ASSERT_TRUE(run("dice 3\ntap dice_container2\nwait 0.75"));
    EXPECT_EQ(text_of("callout_text"), "No move");
    EXPECT_TRUE(shown("callout"));
}
