// The local pawns: the move queue, the capture with its walk back, a seat's
// finish, and the crowd layout of a common cell.
#include <algorithm>

#include "local_match_fixture.h"

using LocalPawn = LocalMatchTest;

namespace {

bool moved(engine::Vec2 from, engine::Vec2 to) { return from.x != to.x || from.y != to.y; }

}  // namespace

// Seat 1 rolls a six with two pawns out and waits; at 60.0 s it moves `walker`
// six steps (1.2 s). The time-out at 60.1 s rolls a 3 for the seat, still on
// turn, and at 61.1 s forces the first movable pawn, pawn 0, while the six is
// still walking.
class TimeOutDuringAWalk : public LocalPawn {
protected:
    void play(int walker) {
        start_match(1, 2);
        ASSERT_TRUE(run("place 1 0 20\nplace 1 1 10\ndice 6 3"));
        run_until(58);
        ASSERT_TRUE(run("tap dice_container1"));
        run_until(60);
        ASSERT_EQ(gm().move_id, 1);
        ASSERT_TRUE(run("tap_pawn 1 " + std::to_string(walker)));
        ASSERT_TRUE(pawn(1, walker).anim->get_bool("move"));
        engine::Vec2 a = pawn(1, 0).object().world_position(), b = pawn(1, 1).object().world_position();
        while (now() < match_start_ + 63) {
            engine().frame();
            const engine::Vec2 a2 = pawn(1, 0).object().world_position(), b2 = pawn(1, 1).object().world_position();
            const bool a_moved = moved(a, a2), b_moved = moved(b, b2);
            EXPECT_FALSE(a_moved && b_moved) << "both pawns stepped at " << now() - match_start_ << " s";
            if (a_moved) last_step_of[0] = now(), first_step_of[0] = first_step_of[0] > 0 ? first_step_of[0] : now();
            if (b_moved) last_step_of[1] = now(), first_step_of[1] = first_step_of[1] > 0 ? first_step_of[1] : now();
            a = a2;
            b = b2;
        }
    }
    double first_step_of[2] = {0, 0};
    double last_step_of[2] = {0, 0};
};

TEST_F(TimeOutDuringAWalk, QueuedMoveWaitsForTheTokenAndNeverWalksBesideTheOther) {
    play(1);
    EXPECT_TRUE(log_.contains("waiting:common path"));
    EXPECT_EQ(log_.count("waiting complete:common path"), 2u);
    ASSERT_GT(first_step_of[0], 0) << "the forced move never walked";
    EXPECT_GT(first_step_of[0], last_step_of[1]);
    EXPECT_EQ(pawn(1, 1).my_total_move2, 16);
    EXPECT_EQ(pawn(1, 0).my_total_move2, 23);
    auto& cells = pawn(1, 0).paths->common_path_points;
    EXPECT_EQ(cells[15]->pieces, std::vector<Pawn*>{&pawn(1, 1)});
    EXPECT_EQ(cells[22]->pieces, std::vector<Pawn*>{&pawn(1, 0)});
    EXPECT_TRUE(gm().turn_complete2);
}

TEST_F(TimeOutDuringAWalk, ForcedMoveOfThePawnStillWalkingIsRefused) {
    play(0);
    EXPECT_FALSE(log_.contains("waiting:common path"));
    EXPECT_EQ(pawn(1, 0).my_total_move2, 26);
    EXPECT_EQ(pawn(1, 1).my_total_move2, 10);
    EXPECT_EQ(first_step_of[1], 0);
    auto& cells = pawn(1, 0).paths->common_path_points;
    EXPECT_EQ(cells[25]->pieces, std::vector<Pawn*>{&pawn(1, 0)});
    EXPECT_TRUE(gm().turn_complete2);
}

TEST_F(LocalPawn, CaptureWithAThreeShowsTheNextSeatDuringTheWalkBackThenTheCapturerRollsAgain) {
    start_match(1, 2);
    // Seat 3 (initial index 25) stands alone on cell 12, three cells ahead of seat 1's pawn.
    ASSERT_TRUE(run("place 1 0 10\nplace 3 0 39\ndice 3\ntap dice_container1"));
    Pawn& captured = pawn(3, 0);
    ASSERT_EQ(captured.my_current_position, 12);
    // 0.7 s roll, 0.3 s before the only pawn moves, three steps of 0.2 s.
    ASSERT_TRUE(run("wait 1.7"));
    EXPECT_EQ(pawn(1, 0).my_total_move2, 13);
    EXPECT_EQ(gm().player_turn, 3);
    EXPECT_FALSE(gm().rolling_dice);
    EXPECT_EQ(captured.my_total_move2, 39) << "the captured pawn is reset only when its walk back is over";
    EXPECT_TRUE(moved(captured.object().world_position(),
                      captured.paths->common_path_points[12]->world_xy()));

    log_.clear();
    ASSERT_TRUE(run("tap dice_container3\nwait 0.5"));
    EXPECT_FALSE(log_.contains("more six")) << "seat 3 rolled during the walk back";
    EXPECT_FALSE(log_.contains("less six")) << "seat 3 rolled during the walk back";

    // 38 cells back to its start cell 26, 0.05 s each.
    ASSERT_TRUE(run("wait 1.5"));
    EXPECT_EQ(captured.my_total_move2, 0);
    EXPECT_EQ(captured.my_current_position, 25);
    EXPECT_EQ(gm().destination[2][0], -1);
    EXPECT_EQ(captured.object().world_position(), captured.init_position);
    EXPECT_EQ(gm().player_turn, 1);
    EXPECT_TRUE(gm().rolling_dice);
    EXPECT_EQ(gm().num_of_six, 0);
    EXPECT_TRUE(gm().turn_complete2);
    EXPECT_TRUE(log_.contains("swap Turn:1"));
    EXPECT_EQ(sound_plays(2), 1);
}

// The turn runs out while the captured pawn walks back: nothing is rolled or
// moved for anyone, least of all the captured pawn, and the capturer keeps
// its extra roll once the pawn is in its base.
TEST_F(LocalPawn, ATimeOutDuringACapturesWalkBackLeavesTheCapturerItsExtraRoll) {
    start_match(1, 2);
    ASSERT_TRUE(run("place 1 0 10\nplace 3 0 39\ndice 3 4"));
    run_until(58.2);   // roll 0.7 s, 0.3 s to the only move, three steps: the walk back starts at 59.8 s
    ASSERT_TRUE(run("tap dice_container1"));
    ASSERT_TRUE(run_until_true([&] { return pawn(3, 0).walking_back; }, 3));
    ASSERT_LT(now() - match_start_, 60.0);
    log_.clear();
    Pawn& captured = pawn(3, 0);
    ASSERT_TRUE(run_until_true([&] { return !captured.walking_back; }, 3));
    ASSERT_TRUE(run("wait 1.5"));
    EXPECT_FALSE(log_.contains("more six") || log_.contains("less six")) << "a seat was rolled for during the walk back";
    EXPECT_EQ(captured.my_total_move2, 0);
    EXPECT_EQ(gm().destination[2][0], -1);
    EXPECT_EQ(captured.object().world_position(), captured.init_position);
    EXPECT_EQ(pawn(1, 0).my_total_move2, 13);
    EXPECT_EQ(gm().player_turn, 1);
    EXPECT_TRUE(gm().rolling_dice);
}

TEST_F(LocalPawn, LastPawnHomeWithATwoShowsThePlaceAndTheMatchGoesOn) {
    start_match(1, 4);
    ASSERT_TRUE(run("dice 2\ntap dice_container1\nwait 1.3"));   // seat 1 cannot move: seat 2 is on turn
    ASSERT_EQ(gm().player_turn, 2);
    ASSERT_TRUE(run("place 2 0 57\nplace 2 1 57\nplace 2 2 57\nplace 2 3 55\ndice 2\ntap dice_container2\nwait 0.75"));
    ASSERT_TRUE(run("tap_pawn 2 3\nwait 0.6"));

    EXPECT_EQ(pawn(2, 3).my_total_move2, 57);
    EXPECT_EQ(gm().win[1], 1);
    EXPECT_FALSE(gm().game_over);
    EXPECT_TRUE(shown("position_panel"));
    EXPECT_EQ(text_of("position_text"), "Congratulations to player B.You have achieved 1st Position");
    EXPECT_FALSE(shown("dice_container2"));
    EXPECT_EQ(gm().player_turn, 3);
    EXPECT_EQ(sound_plays(3), 1);

    ASSERT_TRUE(run("tap cancel_posion_panel\nwait 0.5"));
    EXPECT_FALSE(shown("position_panel"));
    EXPECT_FALSE(shown("game_over_panel"));

    // Seats 3, 4 and 1 lose their turns; the turn then passes over seat 2.
    std::vector<int> turns;
    for (int roll = 0; roll < 3; ++roll) {
        ASSERT_TRUE(run("dice 2\ntap dice_container" + std::to_string(gm().player_turn) + "\nwait 1.3"));
        turns.push_back(gm().player_turn);
        EXPECT_FALSE(shown("dice_container2"));
    }
    EXPECT_EQ(turns, (std::vector<int>{4, 1, 3}));
}

TEST_F(LocalPawn, CrowdOfSevenOnACommonCellIsDrawnCloser) {
    start_match(3, 2);
    // Cell 30: seat 3 (board position 0) at total 31, seat 1 (board position 2) at total 5.
    ASSERT_TRUE(run("place 1 0 5\nplace 1 1 5\nplace 1 2 5\nplace 1 3 5\nplace 3 0 31\nplace 3 1 31\n"
                    "place 3 2 28\ndice 3\ntap dice_container3\nwait 1"));
    ASSERT_EQ(gm().move_id, 3) << "three pawns can move: the seat chooses";
    ASSERT_TRUE(run("tap_pawn 3 2\nwait 1"));

    LocalMatchCell& cell = *pawn(3, 2).paths->common_path_points[30];
    ASSERT_EQ(cell.count(), 7);
    EXPECT_EQ(cell.at(6), &pawn(3, 2));
    const engine::Vec2 c = cell.world_xy();
    auto at = [&](int k) { return cell.at(k)->object().world_position(); };
    auto depth = [&](int k) { return cell.at(k)->object().depth; };
    const float pc = 0.08f;
    // The seventh stands centred one unit down, in front of the two at its height.
    EXPECT_FLOAT_EQ(at(6).x, c.x);
    EXPECT_FLOAT_EQ(at(6).y, c.y - pc);
    EXPECT_FLOAT_EQ(depth(6), cell.local_depth() - 0.6f);
    for (int k : {4, 5}) {
        EXPECT_FLOAT_EQ(at(k).y, c.y - pc) << k;
        EXPECT_FLOAT_EQ(depth(k), cell.local_depth() - 0.4f) << k;
    }
    EXPECT_FLOAT_EQ(at(4).x, c.x - pc);
    EXPECT_FLOAT_EQ(at(5).x, c.x + pc);
    for (int k = 0; k < 7; ++k) EXPECT_TRUE(cell.at(k)->anim->get_bool("idle2")) << k;
    EXPECT_EQ(std::count_if(cell.pieces.begin(), cell.pieces.end(), [](Pawn* p) { return p->player_type == 1; }), 4);
}
