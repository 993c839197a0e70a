// What the player of a match against the computer is shown: their name and
// "You" on their seat, the callouts of what just happened, the medals of
// finished seats, the first match's hints, and the end of the match with
// every seat's place and a loss's own picture.
#include "match_fixture.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "match_ai/computer_match.h"

namespace {

class SeatMoments : public MatchFixture {
protected:
    // A match opened after `prefs` are stored, as the player meets it after the names panel.
    void start_with(int players, const std::vector<std::pair<std::string, std::string>>& texts,
                    std::uint64_t seed = 1) {
        start(1, players, 1, seed);
        for (const auto& [key, value] : texts) engine().prefs().set_text(key, value);
        run("scene 2Player_AI\nwait 0.05");
    }
    engine::Object& object(const std::string& name) { return *engine().find_object(name); }
    bool shown(const std::string& name) { return object(name).active_in_hierarchy(); }
    std::string text(const std::string& name) { return object(name).text()->text; }
    std::string callout() { return shown("callout") ? text("callout_text") : ""; }
    std::vector<std::string> seat_names() {
        std::vector<std::string> out;
        for (auto* n : gm().objects.user_names) out.push_back(n->text()->text);
        return out;
    }
    // The rows of the game-over panel that are shown: place and name.
    std::vector<std::string> place_rows() {
        std::vector<std::string> out;
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k);
            if (shown("place_row_" + n)) out.push_back(text("place_row_place_" + n) + " " + text("place_row_name_" + n));
        }
        return out;
    }
};

}  // namespace

TEST_F(SeatMoments, ThePersonsSeatShowsTheFirstEnteredNameAndNoComputerSeatTakesAnEnteredName) {
    struct Case { const char* first; const char* second; const char* seat; };
    // "Rahim" and "nadia" are names of the computers' list: entered, they are the person's alone.
    // A stored value that is not text the names panel could have typed is no name.
    const Case cases[] = {{"Asha", "", "Asha"}, {"", "Ravi", "Ravi"}, {"Rahim", "nadia", "Rahim"}, {"  Mina ", "Rahim", "Mina"},
                          {"\xFF\xFE" "Ann", "Ravi", "Ravi"}};
    for (const Case& c : cases) {
        for (std::uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(c.first) + "/" + c.second + " seed " + std::to_string(seed));
            start_with(4, {{"player1_name", c.first}, {"player2_name", c.second}}, seed);
            const auto names = seat_names();
            EXPECT_EQ(names[0], c.seat);
            for (int j = 1; j < 4; ++j)
                for (std::string entered : {c.first, c.second}) {
                    entered.erase(std::remove(entered.begin(), entered.end(), ' '), entered.end());
                    if (entered.rfind("\xFF", 0) == 0) continue;
                    if (!entered.empty()) entered[0] = static_cast<char>(std::toupper(entered[0]));
                    EXPECT_NE(names[j], entered) << j;
                }
            EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 4u);
        }
    }
    // With no name entered the person's seat keeps a drawn name; it says "You" either way.
    start_with(2, {});
    const auto list = ComputerMatch::computer_names(lang::Language::English);
    EXPECT_NE(std::find(list.begin(), list.end(), seat_names()[0]), list.end());
    EXPECT_TRUE(shown("you_tag"));
    EXPECT_EQ(text("you_tag_text"), "You");
    EXPECT_EQ(object("you_tag").parent(), gm().objects.profile_image[0]);
}

TEST_F(SeatMoments, ALostTurnAndACaptureAreCalledOutWhereThePlayerLooks) {
    struct Case { const char* name; const char* script; const char* callout; bool flash; };
    const Case cases[] = {
        {"no move", "dice 3\ntap dice_container1\nwait 0.7", "No move", false},
        {"third six",
         "place 1 0 10\nplace 1 1 20\nplace 1 2 30\nplace 1 3 40\n"
         "dice 6\ntap dice_container1\nwait 0.8\ntap_pawn 1 0\nwait 1.6\n"
         "dice 6\ntap dice_container1\nwait 0.8\ntap_pawn 1 1\nwait 1.6\n"
         "dice 6\ntap dice_container1\nwait 0.7",
         "Third six: turn lost", false},
        // Red lands on the lone yellow pawn (cell 28, off the stars).
        {"capture", "place 1 0 27\nplace 3 0 3\nplace 1 1 5\ndice 2\ntap dice_container1\nwait 0.8\ntap_pawn 1 0\nwait 0.45", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_with(4, {});
        EXPECT_EQ(callout(), "");
        run(c.script);
        const std::string expected = c.flash ? gm().seat_name(3) + "'s pawn goes home" : c.callout;
        EXPECT_EQ(callout(), expected);
        EXPECT_EQ(shown("capture_flash"), c.flash);
        if (c.flash) {
            EXPECT_LT(std::abs(object("capture_flash").world_position().x - common(28).object().world_position().x), 1e-4);
        }
        engine().run_for(board::MatchMoments::kCalloutSeconds);
        EXPECT_EQ(callout(), "") << "gone after a moment";
        EXPECT_FALSE(shown("capture_flash"));
    }
}

TEST_F(SeatMoments, AFinishedSeatWearsItsPlaceAndIsVeiled) {
    start_with(4, {});
    // Green (board position 1) brings its last pawn home with the computer's one; the person cannot move.
    run("place 2 0 57\nplace 2 1 57\nplace 2 2 57\nplace 2 3 56\ndice 3 1\ntap dice_container1");
    ASSERT_TRUE(run_until([&] { return gm().win[1] == 1; }, 10));
    engine().frame();
    EXPECT_TRUE(shown("place_medal_1"));
    EXPECT_EQ(text("place_text_1"), "1st");
    EXPECT_EQ(object("place_medal_1").sprite()->image, "medal_1");
    EXPECT_TRUE(shown("finished_veil_1"));
    EXPECT_FALSE(gm().objects.container[1]->active_in_hierarchy());
    for (int j : {0, 2, 3}) {
        EXPECT_FALSE(shown("place_medal_" + std::to_string(j))) << j;
        EXPECT_FALSE(shown("finished_veil_" + std::to_string(j))) << j;
    }
}

TEST_F(SeatMoments, TheEndListsEverySeatsPlaceAWinIsCelebratedALossShowsItsOwnPicture) {
    struct Case { bool won; int players; std::vector<std::string> rows; const char* picture; };
    const Case cases[] = {
        // The person finishes first; the others follow by how far their pawns have gone.
        {true, 4, {"1st Asha", "2nd @3", "3rd @4", "4th @2"}, "trophy"},
        {false, 2, {"1st @3", "2nd Asha"}, "broken_shield"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        start_with(c.players, {{"player1_name", "Asha"}});
        if (c.won) {
            run("place 3 0 30\nplace 4 0 12\nplace 2 0 3\n"
                "place 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 56\ndice 1\ntap dice_container1");
        } else {
            run("place 1 0 30\nplace 3 0 57\nplace 3 1 57\nplace 3 2 57\nplace 3 3 56\ndice 5 1\ntap dice_container1");
        }
        ASSERT_TRUE(run_until([&] { return !gm().show_game_over_menu; }, 10));
        engine().frame();
        EXPECT_TRUE(shown("menu"));
        EXPECT_EQ(object("game_over_picture").sprite()->image, c.picture);
        std::vector<std::string> expected;
        for (std::string row : c.rows) {
            if (auto at = row.find('@'); at != std::string::npos) row = row.substr(0, at) + gm().seat_name(row[at + 1] - '0');
            expected.push_back(row);
        }
        EXPECT_EQ(place_rows(), expected);
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(shown("place_row_you_" + std::to_string(k)), expected[k].find("Asha") != std::string::npos) << k;
        EXPECT_EQ(shown("confetti"), c.won);
        engine().run_for(board::MatchMoments::kCelebrationSeconds + 0.5);
        EXPECT_FALSE(shown("confetti"));
    }
}

// The celebration waits for the advertisement the end of a match shows.
TEST_F(SeatMoments, TheCelebrationComesOnceTheAdvertisementIsClosed) {
    start(1, 2, 1, 1, false, /*dev=*/false);
    engine().run_for(1.0);   // the preloaded interstitial has loaded
    run("place 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 56\ndice 1\ntap dice_container1");
    ASSERT_TRUE(run_until([&] { return !gm().show_game_over_menu; }, 5));
    engine().run_for(0.5);
    ASSERT_TRUE(shown("ad_close"));
    EXPECT_FALSE(shown("confetti"));
    run("tap ad_close\nwait 0.1");
    EXPECT_TRUE(shown("confetti"));
}

TEST_F(SeatMoments, AFirstMatchPointsAtTheDiceThenAtThePawnsUntilEachIsUsedOnce) {
    start_with(4, {});
    EXPECT_TRUE(shown("hint_dice_hand"));
    EXPECT_TRUE(shown("hint_dice_glow"));
    run("place 1 0 10\nplace 1 1 20\ndice 3\ntap dice_container1\nwait 0.8");
    EXPECT_EQ(engine().prefs().get_int("tutorial_rolled", 0), 1);
    EXPECT_FALSE(shown("hint_dice_hand"));
    // Both movable pawns carry the hand, at the pawn.
    for (int k : {0, 1}) {
        ASSERT_TRUE(shown("hint_pawn_hand_" + std::to_string(k))) << k;
        const engine::Vec2 hand = object("hint_pawn_hand_" + std::to_string(k)).world_position();
        const engine::Vec2 p = pawn(1, k).object().world_position();
        EXPECT_LT(std::hypot(hand.x - p.x, hand.y - p.y), 1.0f) << k;
    }
    EXPECT_FALSE(shown("hint_pawn_hand_2"));
    EXPECT_EQ(engine().prefs().get_int("tutorial_moved", 0), 0);
    run("tap_pawn 1 1\nwait 0.1");
    EXPECT_EQ(engine().prefs().get_int("tutorial_moved", 0), 1);
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(shown("hint_pawn_hand_" + std::to_string(k))) << k;
    // The next match teaches nothing again.
    run("scene 2Player_AI\nwait 0.1\nplace 1 0 10\nplace 1 1 20\ndice 3\ntap dice_container1\nwait 0.8");
    EXPECT_FALSE(shown("hint_dice_hand"));
    EXPECT_TRUE(pawn(1, 0).anim->get_bool("pawn_anim"));
    EXPECT_FALSE(shown("hint_pawn_hand_0"));
}
