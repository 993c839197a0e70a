// The human's turns in a match against the computer, played through the
// headless driver: rolls, walks, captures, the home run, crowds, lost turns,
// automatic and forced moves, and the turn hand-over.
#include "match_fixture.h"

#include <array>
#include <random>

#include "board/turn_play.h"

namespace {

constexpr float pc = 0.08f;

}  // namespace

class PawnRules : public MatchFixture {
protected:
    void SetUp() override { start(1, 2); }   // the human is red (1), the computer yellow (3)
    std::string face_of(int player) { return gm().objects.container[player - 1]->sprite()->image; }
    engine::Vec2 pos(int player, int k) { return pawn(player, k).object().world_position(); }
    static void expect_near(engine::Vec2 a, engine::Vec2 b, const char* what) {
        EXPECT_NEAR(a.x, b.x, 1e-4) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    }
};

TEST_F(PawnRules, LeavingBaseWithASixTakesOneStepToTheStartCellAndRollsAgain) {
    const double t0 = now();
    run("dice 6\ntap dice_container1");
    ASSERT_TRUE(run_until([&] { return gm().rolling_complete; }, 2));
    EXPECT_GE(now() - t0, 0.6 - 1e-9);
    EXPECT_LT(now() - t0, 0.6 + 2.0 / 60);
    EXPECT_EQ(face_of(1), "dice_6");
    // The only choice is made for the human after 0.2 s; the walk is one step of 0.2 s.
    ASSERT_TRUE(run_until([&] { return gm().turn_complete && pawn(1, 0).my_total_move == 1; }, 2));
    EXPECT_EQ(pawn(1, 0).my_current_position, 0);
    ASSERT_EQ(common(0).count(), 1);
    EXPECT_EQ(common(0).at(0), &pawn(1, 0));
    EXPECT_EQ(gm().destination[0][0], 1);
    EXPECT_EQ(gm().player_turn, 1);
    EXPECT_TRUE(gm().rolling_dice);
    EXPECT_EQ(gm().num_of_six, 1);
}

TEST_F(PawnRules, Total49WithAFourWalksTwoCommonCellsThenUpTheHomeColumn) {
    run("place 1 0 49\ndice 4\ntap dice_container1");
    ASSERT_TRUE(run_until([&] { return pawn(1, 0).anim->get_bool("move"); }, 2));
    auto& path = gm().path_holder->red_path_points;
    const engine::Vec2 expected[4] = {common(49).world_xy(), common(50).world_xy(), path[0]->world_xy(), path[1]->world_xy()};
    for (int step = 0; step < 4; ++step) {
        expect_near(pos(1, 0), expected[step], "step");
        engine().run_for(0.2);
    }
    ASSERT_TRUE(run_until([&] { return gm().turn_complete; }, 1));
    EXPECT_EQ(pawn(1, 0).my_total_move, 53);
    EXPECT_EQ(pawn(1, 0).my_current_position, 1);
    EXPECT_FALSE(pawn(1, 0).first_move_in_different_path);
    EXPECT_EQ(path[1]->count(), 1);
    for (int c = 0; c < 52; ++c) EXPECT_EQ(common(c).count(), 0) << c;
}

TEST_F(PawnRules, Total55RefusesAThreeAndTakesATwoHome) {
    run("place 1 0 55\nplace 1 1 10\ndice 3\ntap dice_container1\nwait 0.65");
    EXPECT_FALSE(pawn(1, 0).anim->get_bool("pawn_anim"));
    EXPECT_TRUE(pawn(1, 1).anim->get_bool("pawn_anim"));
    run("tap_pawn 1 0");
    EXPECT_EQ(pawn(1, 0).my_total_move, 55);
    EXPECT_EQ(gm().move_id, 1);
    // The single choice (pawn 1) is made after 0.2 s; the three steps take 0.6 s.
    ASSERT_TRUE(run_until([&] { return gm().turn_complete && pawn(1, 1).my_total_move == 13; }, 3));
    // The computer plays its turn; then a two brings pawn 0 home, with another roll.
    ASSERT_TRUE(run_until([&] { return gm().player_turn == 1 && gm().rolling_dice && gm().turn_complete; }, 20));
    run("dice 2\ntap dice_container1\nwait 0.65\ntap_pawn 1 0");
    ASSERT_TRUE(run_until([&] { return pawn(1, 0).my_total_move == 57 && gm().turn_complete; }, 2));
    EXPECT_EQ(pawn(1, 0).my_current_position, 5);
    EXPECT_EQ(gm().player_turn, 1);
    EXPECT_TRUE(gm().rolling_dice);
}

TEST_F(PawnRules, ACaptureSendsTheLonePawnBackStepByStepAndTheCapturerRollsAgain) {
    // The computer's pawn stands alone on cell 4 (its total 31); the human's pawn on cell 1.
    run("place 1 0 2\nplace 3 0 31\ndice 3\ntap dice_container1");
    ASSERT_TRUE(run_until([&] { return pawn(3, 0).my_total_move == 0; }, 3));
    // At the capture the victim's total and place are reset at once...
    EXPECT_EQ(pawn(3, 0).my_current_position, 25);
    EXPECT_FALSE(gm().rolling_dice);
    EXPECT_EQ(gm().num_of_six, 0);
    // ...and it walks back one cell each 0.05 s to its start cell 26.
    expect_near(pos(3, 0), common(3).world_xy(), "first step back");
    engine().run_for(0.05);
    expect_near(pos(3, 0), common(2).world_xy(), "second step back");
    ASSERT_TRUE(run_until([&] { return gm().turn_complete; }, 3));
    expect_near(pos(3, 0), pawn(3, 0).init_position, "base spot");
    EXPECT_EQ(gm().destination[2][0], -1);
    EXPECT_EQ(gm().player_turn, 1);
    EXPECT_TRUE(gm().rolling_dice);
    EXPECT_EQ(gm().num_of_six, 0);
    ASSERT_EQ(common(4).count(), 1);
    EXPECT_EQ(common(4).at(0), &pawn(1, 0));
}

TEST_F(PawnRules, NoCaptureOnSafeCellsOnTwoPawnsOrOnTheOwnSeat) {
    struct Case { const char* name; const char* placements; int cell; int expected_count; };
    const Case cases[] = {
        {"safe cell", "place 1 0 6\nplace 3 0 35\n", 8, 2},
        {"two pawns", "place 1 0 2\nplace 3 0 31\nplace 3 1 31\n", 4, 3},
        {"own pawn", "place 1 0 2\nplace 1 1 5\n", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(1, 2);
        run(std::string(c.placements) + "dice 3\ntap dice_container1\nwait 0.65");
        if (gm().move_id == 1) run("tap_pawn 1 0");
        ASSERT_TRUE(run_until([&] { return pawn(1, 0).my_current_position == c.cell && gm().turn_complete; }, 3));
        EXPECT_EQ(common(c.cell).count(), c.expected_count);
        for (int k = 0; k < 4; ++k) EXPECT_NE(pawn(3, k).my_total_move == 0 && gm().destination[2][k] != -1, true);
    }
}

TEST_F(PawnRules, CrowdsStandAtTheirOffsets) {
    // Eight pawns on cell 4, in order of arrival: four red, then four yellow.
    run("place 1 0 5\nplace 1 1 5\nplace 1 2 5\nplace 1 3 5\nplace 3 0 31\nplace 3 1 31\nplace 3 2 31\nplace 3 3 31");
    const board::Offset eight[8] = {{-1, 1, 0}, {1, 1, 0}, {-1, -0.5f, -0.2f}, {1, -0.5f, -0.2f},
                                    {-1, -1.5f, -0.4f}, {1, -1.5f, -0.4f}, {-1, -2, -0.6f}, {1, -2, -0.6f}};
    auto& cell = common(4);
    ASSERT_EQ(cell.count(), 8);
    for (int k = 0; k < 8; ++k) {
        auto* p = cell.at(k);
        expect_near(p->object().world_position(), {cell.world_xy().x + eight[k].dx * pc, cell.world_xy().y + eight[k].dy * pc}, "8");
        EXPECT_FLOAT_EQ(p->object().depth, cell.local_depth() + eight[k].dz);
        EXPECT_TRUE(p->anim->get_bool("idle2"));
    }

    // A fifth pawn walking onto four stands centred below them.
    start(1, 2);
    run("place 1 1 5\nplace 1 2 5\nplace 1 3 5\nplace 3 1 31\nplace 1 0 2\ndice 3\ntap dice_container1\nwait 0.65\ntap_pawn 1 0");
    ASSERT_TRUE(run_until([&] { return gm().turn_complete && common(4).count() == 5; }, 3));
    auto& five = common(4);
    EXPECT_EQ(five.at(4), &pawn(1, 0));
    expect_near(pos(1, 0), {five.world_xy().x, five.world_xy().y - pc}, "fifth");
    EXPECT_FLOAT_EQ(pawn(1, 0).object().depth, five.local_depth() - 0.4f);

    // Three on a home column cell.
    start(1, 2);
    run("place 1 0 53\nplace 1 1 53\nplace 1 2 53");
    auto& home = *gm().path_holder->red_path_points[1];
    const board::Offset three[3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, -0.5f}};
    ASSERT_EQ(home.count(), 3);
    for (int k = 0; k < 3; ++k) {
        expect_near(home.at(k)->object().world_position(),
                    {home.world_xy().x + three[k].dx * pc, home.world_xy().y + three[k].dy * pc}, "home");
        EXPECT_FLOAT_EQ(home.at(k)->object().depth, home.local_depth() + three[k].dz);
    }
}

TEST_F(PawnRules, AThirdSixInARowLosesTheTurnHalfASecondAfterItIsShown) {
    run("place 1 0 10\ndice 6 6 6");
    for (int roll = 0; roll < 2; ++roll) {
        run("tap dice_container1\nwait 0.65");
        EXPECT_EQ(gm().move_id, 1) << "a six with a pawn out and pawns in base is a real choice";
        run("tap_pawn 1 0");
        ASSERT_TRUE(run_until([&] { return gm().turn_complete && gm().rolling_dice; }, 3));
        EXPECT_EQ(gm().player_turn, 1);
    }
    run("tap dice_container1");
    ASSERT_TRUE(run_until([&] { return gm().rolling_complete; }, 1));
    const double shown = now();
    EXPECT_EQ(gm().num_of_six, 0);
    EXPECT_EQ(gm().move_id, -1);
    ASSERT_TRUE(run_until([&] { return gm().player_turn == 3; }, 1));
    EXPECT_NEAR(now() - shown, 0.5, 1.5 / 60);
    EXPECT_EQ(pawn(1, 0).my_total_move, 22);
}

TEST_F(PawnRules, ARollWithoutAMoveLosesTheTurn) {
    run("dice 3\ntap dice_container1");
    ASSERT_TRUE(run_until([&] { return gm().rolling_complete; }, 1));
    const double shown = now();
    ASSERT_TRUE(run_until([&] { return gm().player_turn == 3; }, 1));
    EXPECT_NEAR(now() - shown, 0.5, 1.5 / 60);
    EXPECT_TRUE(gm().rolling_dice);
}

TEST_F(PawnRules, ARealChoiceWaitsForTheHuman) {
    run("place 1 0 10\nplace 1 1 20\ndice 3\ntap dice_container1\nwait 2");
    EXPECT_EQ(gm().move_id, 1);
    EXPECT_EQ(pawn(1, 0).my_total_move, 10);
    EXPECT_EQ(pawn(1, 1).my_total_move, 20);
    EXPECT_TRUE(pawn(1, 0).anim->get_bool("pawn_anim"));
    EXPECT_TRUE(pawn(1, 1).anim->get_bool("pawn_anim"));
    run("tap_pawn 1 1");
    run("tap_pawn 1 1");   // a second tap on the same roll does nothing
    ASSERT_TRUE(run_until([&] { return gm().turn_complete; }, 2));
    EXPECT_EQ(pawn(1, 1).my_total_move, 23);
}

TEST_F(PawnRules, TapsThatMustNotMoveAnything) {
    run("place 1 0 10\nplace 3 0 10");
    run("tap_pawn 1 0");   // before the roll
    run("tap_pawn 3 0");   // the computer's pawn
    EXPECT_EQ(pawn(1, 0).my_total_move, 10);
    EXPECT_EQ(pawn(3, 0).my_total_move, 10);
    run("dice 5\ntap dice_container1\nwait 0.65");
    run("tap_pawn 3 0");
    run("tap dice_container1");   // a second roll while the first waits for its move
    EXPECT_EQ(pawn(3, 0).my_total_move, 10);
    EXPECT_EQ(gm().move_id, 1);
}

TEST_F(PawnRules, TheTimeOutRollsAndMovesTheFirstMovablePawn) {
    run("dice 6");
    ASSERT_TRUE(run_until([&] { return gm().rolling_complete; }, 62));
    EXPECT_GE(now(), 60.0);
    EXPECT_EQ(face_of(1), "dice_6");
    ASSERT_TRUE(run_until([&] { return pawn(1, 0).my_total_move == 1 && gm().turn_complete; }, 2));
    EXPECT_FALSE(gm().turn_end);
}

TEST_F(PawnRules, TheHumanWhoRolledAndWaitsHasTheFirstPawnMovedAtTheTimeOut) {
    run("place 1 0 10\nplace 1 1 20\ndice 3\ntap dice_container1");
    ASSERT_TRUE(run_until([&] { return pawn(1, 0).my_total_move == 13; }, 62));
    EXPECT_GE(now(), 60.0);
    EXPECT_EQ(pawn(1, 1).my_total_move, 20);
}

// Where nothing is drawn (simulate), the turn bar's steps need no frames of
// their own: a match run from one needed frame to the next shows the bar as
// full as one run frame by frame at the same moment, and times the human out
// at the same moment with the same time gone, in a few frames.
TEST_F(MatchFixture, TheTurnTimesOutAtTheSameMomentWhenOnlyTheNeededFramesRun) {
    const auto bar_fill = [&] { return gm().objects.progress_bar[0]->fill_bar()->fill; };
    start(1, 2);   // the human's turn: nobody rolls
    int frames = 0;
    const auto to_next_needed_frame = [&] {
        engine::Engine& e = engine();
        engine::Nanos due = 0;
        bool every_frame = false;
        ASSERT_TRUE(e.scheduler().next_due(&due, &every_frame, false));
        ASSERT_FALSE(every_frame);
        e.clock().begin_frame_at(std::max(due, e.clock().now()));
        e.frame_after_clock();
        ++frames;
    };
    to_next_needed_frame();   // close to the time-out: the steps before it were no frame's
    engine().frame();         // a frame that would be drawn shows the steps gone meanwhile
    const double shown_at = now();
    const float shown_fill = bar_fill();
    while (gm().rolling_dice && frames < 100) to_next_needed_frame();
    const double rolled_at = now();
    const float elapsed = gm().turn_elapsed;
    EXPECT_LT(frames, 40);

    start(1, 2);
    ASSERT_TRUE(run_until([&] { return now() >= shown_at; }, 70));
    EXPECT_EQ(now(), shown_at);
    EXPECT_EQ(bar_fill(), shown_fill);
    EXPECT_GT(shown_fill, 0.5f);
    ASSERT_TRUE(run_until([&] { return !gm().rolling_dice; }, 30));
    EXPECT_EQ(now(), rolled_at);
    EXPECT_GE(rolled_at, 60.0);
    EXPECT_EQ(gm().turn_elapsed, elapsed);
}

TEST_F(MatchFixture, HandOverPassesOverSeatsThatAreOut) {
    start(1, 4);
    auto& g = gm();
    g.win[2] = 1;   // seat 3 has finished
    board::pass_turn(g, 2, 3);
    EXPECT_EQ(g.player_turn, 4);
    EXPECT_FALSE(g.objects.container[2]->active_in_hierarchy());
    EXPECT_EQ(g.current_enable, g.cover(4));

    start(1, 2);   // seats 1 and 3: the turn alternates
    board::pass_turn(gm(), 1, 2);
    EXPECT_EQ(gm().player_turn, 3);
    board::pass_turn(gm(), 3, 4);
    EXPECT_EQ(gm().player_turn, 1);
}

// Random taps on anything at any moment, and the back key, through a long
// run: every pawn stands in exactly the list its place names, and totals stay
// in 0..57.
TEST_F(MatchFixture, RandomTapsNeverBreakTheBoard) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        start(1, 4, 1, seed);
        std::mt19937_64 rng(seed);
        const long budget = 10 * 60 * 60;   // ten minutes of play, across the matches started
        long frames = 0;
        while (frames < budget && gm().game_continue) {
            auto& e = engine();
            if (e.loaded_scenes().empty()) break;
            const int what = static_cast<int>(rng() % 100);
            if (what < 8) {
                auto objects = e.loaded_scenes()[0]->objects();
                engine::Object* o = objects[rng() % objects.size()];
                // Never a press that the hit test gives to a control that leaves the match.
                const engine::Object* hit = o->active_in_hierarchy() ? e.hit_test(o->world_position()) : nullptr;
                const std::string n = hit ? hit->name : "";
                if (hit && n != "exit2" && n != "yes" && n != "exit2:Home") e.inject_tap(e.world_to_screen(o->world_position()));
            } else if (what < 10) {
                const engine::Vec2 at{static_cast<float>(rng() % 1080), static_cast<float>(rng() % 1920)};
                const engine::Object* hit = e.hit_test(e.screen_to_world(at));
                if (!hit || (hit->name != "exit2" && hit->name != "yes" && hit->name != "exit2:Home")) e.inject_tap(at);
            } else if (what < 11) {
                e.inject_back();
            } else if (what < 12 && gm().player_turn == 1 && gm().rolling_dice) {
                e.inject_tap(e.world_to_screen(gm().objects.container[0]->world_position()));
            }
            e.frame();
            ++frames;
            if (!ComputerMatch::gm) {   // a random tap left the match: start another
                start(1, 4, 1, seed + frames);
                continue;
            }
            auto& g = gm();
            for (int id = 1; id <= 4; ++id) {
                for (int k = 0; k < 4; ++k) {
                    auto& p = *g.parentPlayer2[id - 1][k];
                    ASSERT_GE(p.my_total_move, 0);
                    ASSERT_LE(p.my_total_move, 57);
                    const int position = g.board_position_of(id);
                    for (int c = 0; c < 52; ++c) {
                        const auto& list = g.path_holder->common_path_points[c]->pieces;
                        const bool here = std::find(list.begin(), list.end(), &p) != list.end();
                        const bool should = p.my_total_move >= 1 && p.my_total_move <= 51 && p.my_current_position == c &&
                                            !p.anim->get_bool("move");
                        if (!p.anim->get_bool("move")) {
                            ASSERT_EQ(here, should) << "seed " << seed << " frame " << frames;
                        }
                    }
                    if (p.my_total_move >= 52 && !p.anim->get_bool("move")) {
                        const auto& list = (*g.path_holder->home_column(position))[p.my_total_move - 52]->pieces;
                        ASSERT_NE(std::find(list.begin(), list.end(), &p), list.end());
                    }
                }
            }
        }
        EXPECT_GT(frames, 1000);
    }
}

// A time-out that falls while the human's pawn is still walking forces
// nothing: the move's end starts the next turn, and its timer.
TEST_F(PawnRules, ATimeOutDuringTheHumansWalkForcesNothing) {
    run("place 1 0 10\nplace 1 1 20\ndice 6 6\ntap dice_container1\nwait 0.65");
    gm().player_turn_time = 0.5f;   // runs out within the six-step walk below
    run("tap_pawn 1 0");
    ASSERT_TRUE(run_until([&] { return gm().turn_complete; }, 3));
    EXPECT_EQ(pawn(1, 0).my_total_move, 16);
    EXPECT_EQ(pawn(1, 1).my_total_move, 20);
    EXPECT_EQ(gm().player_turn, 1);
    EXPECT_TRUE(gm().rolling_dice);   // the six's extra roll is the human's to make
    EXPECT_FALSE(gm().turn_end);
}

// A roll started in the last moments of the turn is still being shown when the
// time runs out: it ends in the forced move, as a time-out roll does.
TEST_F(PawnRules, ARollStartedJustBeforeTheTimeOutEndsInTheForcedMove) {
    run("place 1 0 10\nplace 1 1 20\ndice 3");   // two pawns could move: the human would choose
    ASSERT_TRUE(run_until([&] { return now() >= 59.8; }, 61));
    run("tap dice_container1");
    ASSERT_TRUE(run_until([&] { return pawn(1, 0).my_total_move == 13 && gm().turn_complete; }, 3))
        << "the match waits for a tap that the time-out should have made";
    EXPECT_EQ(pawn(1, 1).my_total_move, 20);
    EXPECT_FALSE(gm().turn_end);
}

// The time-out's mark is used up by the forced move: the extra roll after
// the forced six is the human's own choice again.
TEST_F(PawnRules, AfterAForcedMoveTheNextRollIsTheHumansOwnChoice) {
    run("place 1 0 10\nplace 1 1 20\ndice 6 3\ntap dice_container1");
    ASSERT_TRUE(run_until([&] { return pawn(1, 0).my_total_move == 16 && gm().turn_complete && gm().rolling_dice; }, 62));
    EXPECT_GE(now(), 60.0);
    EXPECT_FALSE(gm().turn_end);
    run("tap dice_container1\nwait 1.5");
    EXPECT_EQ(pawn(1, 0).my_total_move, 16);
    EXPECT_EQ(pawn(1, 1).my_total_move, 20);
    EXPECT_EQ(gm().move_id, 1) << "both pawns wait for the human's choice";
    run("tap_pawn 1 1\nwait 1");
    EXPECT_EQ(pawn(1, 1).my_total_move, 23);
}

// The choice both matches make for a roll without a tap, and at a time-out.
TEST(TurnPlay, TheAutomaticAndTheForcedMoveChooseByTheRules) {
    struct Case {
        std::array<int, 4> totals;
        std::array<bool, 4> walking_back;
        int roll;
        int automatic;   // -1: the player chooses
        int forced;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {}, 6, 0, 0, "all in base, a six: the first pawn comes out"},
        {{0, 12, 0, 0}, {}, 3, 1, 1, "one pawn out and no six: it walks"},
        {{0, 12, 0, 0}, {}, 6, -1, 0, "one out and a six: bringing one out is a choice"},
        {{10, 20, 57, 57}, {}, 3, -1, 0, "two out that can walk: a choice"},
        {{55, 10, 57, 57}, {}, 3, 1, 1, "the one near home cannot walk a three"},
        {{55, 56, 57, 57}, {}, 3, -1, -1, "nobody can walk"},
        {{30, 0, 0, 0}, {true, false, false, false}, 6, -1, 1, "a captured pawn on its way back is passed over"},
    };
    for (const Case& c : cases) {
        const board::SeatPawns seat{c.totals, c.walking_back};
        EXPECT_EQ(board::automatic_move(seat, c.roll, 57), c.automatic) << c.what;
        EXPECT_EQ(board::forced_move(seat, c.roll, 57), c.forced) << c.what;
    }
}
