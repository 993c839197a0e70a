// The match's rules on a table of positions: what a roll does, and where a
// move leaves the pawns, the turn and the count of sixes.
#include <gtest/gtest.h>

#include <vector>

#include "rules/final_places.h"
#include "rules/match_rules.h"

namespace {

using Totals = std::array<std::array<int, 4>, 4>;

// Builds a match in mid-play: new_match sets up the seats, then turn, totals and the count of
// sixes are overwritten. The win marks and places_taken are not derived from the totals, so a seat
// with four pawns on 57 is not marked as finished unless the test does it. The seat list must not
// be empty, because front() is read.
rules::Match position(std::vector<int> seats, int turn, const Totals& totals, int sixes = 0) {
    rules::Match m = rules::new_match(seats, seats.front());
    m.turn = turn;
    m.totals = totals;
    m.sixes = sixes;
    return m;
}

// One row: a position with the count of sixes before the roll, the face, and the expected answer.
// In automatic and forced, -1 stands for no pawn: both are -1 when the turn is lost, and automatic
// alone is -1 when the seat has a choice to make.
struct RollCase {
    const char* what;
    std::vector<int> seats;
    int turn;
    Totals totals;
    int sixes;
    int face;
    bool lost;
    bool three_sixes;
    int automatic;
    int forced;
    int turn_after;  // the seat on turn after the roll
};

TEST(MatchRules, WhatARollDoes) {
    // Seats left out of a Totals initialiser are zeroed, which means all four pawns are in base.
    // In the exact-count row, 55 + 3 = 58 would overshoot 57 and the other pawns are already home,
    // so nothing can move. In the third-six row the pawn on 5 could walk, yet the count going from
    // 2 to 3 loses the turn.
    const RollCase cases[] = {
        {"all in base, no six: the turn is lost", {1, 2, 3, 4}, 1, {}, 0, 3, true, false, -1, -1, 2},
        {"all in base, a six brings the first pawn out", {1, 2, 3, 4}, 2, {}, 0, 6, false, false, 0, 0, 2},
        {"the third six in a row loses the turn", {1, 2, 3, 4}, 3, {{{}, {}, {5, 0, 0, 0}, {}}}, 2, 6, true, true, -1, -1, 4},
        {"one pawn out, no six: it moves by itself", {1, 3}, 1, {{{0, 12, 57, 0}}}, 0, 4, false, false, 1, 1, 1},
        {"one pawn out and a six: the seat chooses", {1, 3}, 1, {{{0, 12, 0, 0}}}, 0, 6, false, false, -1, 0, 1},
        {"two pawns out: the seat chooses, the time-out takes the first", {1, 3}, 1, {{{0, 12, 30, 0}}}, 0, 2, false, false, -1, 1, 1},
        {"home only by the exact count", {1, 3}, 1, {{{55, 57, 57, 57}}}, 0, 3, true, false, -1, -1, 3},
        {"a lost turn passes over seats out of the match", {1, 3}, 3, {}, 0, 5, true, false, -1, -1, 1},
        {"the last seat hands the turn to the first", {1, 2, 3, 4}, 4, {}, 0, 1, true, false, -1, -1, 1},
    };
    for (const RollCase& c : cases) {
        rules::Match m = position(c.seats, c.turn, c.totals, c.sixes);
        const rules::RollResult r = rules::roll(m, c.face);
        EXPECT_EQ(r.lost, c.lost) << c.what;
        EXPECT_EQ(r.three_sixes, c.three_sixes) << c.what;
        EXPECT_EQ(r.automatic, c.automatic) << c.what;
        EXPECT_EQ(r.forced, c.forced) << c.what;
        // A lost roll hands the turn on at once, while any other roll leaves it with the seat
        // until rules::move is called.
        EXPECT_EQ(m.turn, c.turn_after) << c.what;
        // The next seat must start counting from zero, so even the third six, which brings the
        // count to 3, leaves 0 behind.
        if (c.lost) {
            EXPECT_EQ(m.sixes, 0) << c.what;
        }
    }
}

// One row: here sixes already includes the face being played, unlike in RollCase, so a row with a
// six needs at least 1. The field to is the pawn's new total, not a board cell. No capture is
// written as seat 0 and pawn -1, and place stays 0 unless the move brings the seat's last pawn
// home.
struct MoveCase {
    const char* what;
    std::vector<int> seats;
    int turn;
    Totals totals;
    int sixes;
    int face;
    int pawn;
    int to;
    int captured_seat;
    int captured_pawn;
    int turn_after;
    int sixes_after;
    int place;
    bool over;
};

// Red's total t stands on cell t - 1, green's on (38 + t) mod 52, yellow's on
// (25 + t) mod 52, blue's on (12 + t) mod 52. Stars: 0 8 13 21 26 34 39 47.
TEST(MatchRules, WhereAMoveLeavesTheMatch) {
    // Captures depend on cells, not on equal totals. Red going 5 + 3 = 8 lands on cell 7, where
    // green's 21 also stands, since (38 + 21) mod 52 = 7. One step further, red's 9 and green's 22
    // share cell 8, a star, and both stay. Across the wrap, green's 12 + 4 = 16 gives 54 mod 52 =
    // 2, the cell of red's 3.
    const MoveCase cases[] = {
        {"a six brings a pawn out onto its start cell, and the seat rolls again", {1, 2, 3, 4}, 1, {}, 1, 6, 0, 1, 0, -1, 1, 1, 0, false},
        {"a walk without a six hands the turn on", {1, 2, 3, 4}, 1, {{{5, 0, 0, 0}}}, 0, 3, 0, 8, 0, -1, 2, 0, 0, false},
        {"a six keeps the turn and the count", {1, 2, 3, 4}, 1, {{{5, 0, 0, 0}}}, 2, 6, 0, 11, 0, -1, 1, 2, 0, false},
        {"a lone pawn of another seat off the stars is captured, and the capturer rolls again",
         {1, 2, 3, 4}, 1, {{{5, 0, 0, 0}, {21, 0, 0, 0}}}, 0, 3, 0, 8, 2, 0, 1, 0, 0, false},
        {"a capture with a six starts the count of sixes afresh",
         {1, 2, 3, 4}, 1, {{{2, 0, 0, 0}, {21, 0, 0, 0}}}, 2, 6, 0, 8, 2, 0, 1, 0, 0, false},
        {"on a star nobody is captured", {1, 2, 3, 4}, 1, {{{6, 0, 0, 0}, {22, 0, 0, 0}}}, 0, 3, 0, 9, 0, -1, 2, 0, 0, false},
        {"another seat's start cell is a star", {1, 2, 3, 4}, 1, {{{10, 0, 0, 0}, {}, {}, {1, 0, 0, 0}}}, 0, 4, 0, 14, 0, -1, 2, 0, 0, false},
        {"two pawns of a seat on a cell stand", {1, 2, 3, 4}, 1, {{{5, 0, 0, 0}, {21, 21, 0, 0}}}, 0, 3, 0, 8, 0, -1, 2, 0, 0, false},
        {"a pawn beside one of the mover's own stands", {1, 2, 3, 4}, 1, {{{5, 8, 0, 0}, {21, 0, 0, 0}}}, 0, 3, 0, 8, 0, -1, 2, 0, 0, false},
        {"a capture by a pawn across the start of the cells", {1, 2, 3, 4}, 2, {{{3, 0, 0, 0}, {12, 0, 0, 0}}}, 0, 4, 0, 16, 1, 0, 2, 0, 0, false},
        {"into the home column: nobody there to capture", {1, 2, 3, 4}, 1, {{{49, 0, 0, 0}}}, 0, 4, 0, 53, 0, -1, 2, 0, 0, false},
        {"reaching home rolls again", {1, 2, 3, 4}, 1, {{{54, 0, 0, 0}}}, 0, 3, 0, 57, 0, -1, 1, 0, 0, false},
        {"the last pawn home: the first place, the turn passes on", {1, 2, 3, 4}, 1, {{{55, 57, 57, 57}}}, 0, 2, 0, 57, 0, -1, 2, 0, 1, false},
        {"the last pawn home with a six: the turn still passes on", {1, 2, 3, 4}, 1, {{{51, 57, 57, 57}}}, 1, 6, 0, 57, 0, -1, 2, 0, 1, false},
        {"of two seats, the first to finish ends the match", {1, 3}, 3, {{{}, {}, {57, 56, 57, 57}}}, 0, 1, 1, 57, 0, -1, 1, 0, 1, true},
        {"a walk passes the turn over seats out of the match", {2, 4}, 2, {{{}, {5, 0, 0, 0}}}, 0, 2, 0, 7, 0, -1, 4, 0, 0, false},
    };
    for (const MoveCase& c : cases) {
        rules::Match m = position(c.seats, c.turn, c.totals, c.sixes);
        // Checked before the roll, as a precondition: a row whose pawn cannot make the move would
        // say nothing about where a move leads.
        ASSERT_TRUE(rules::may_move(m, c.pawn, c.face)) << c.what;
        // The roll first, as a match plays it (a six counts here).
        m.sixes = c.face == 6 ? c.sixes - 1 : 0;
        // The roll counts the six again, so a row with sixes 2 enters with 1 and comes out with 2,
        // short of the three that would lose the turn.
        const rules::RollResult r = rules::roll(m, c.face);
        ASSERT_FALSE(r.lost) << c.what;
        // The roll only names the automatic and forced pawns and walks none of them, so the row's
        // own pawn can be moved here.
        const rules::MoveResult out = rules::move(m, c.pawn, c.face);
        EXPECT_EQ(out.to, c.to) << c.what;
        EXPECT_EQ(m.total(c.turn, c.pawn), c.to) << c.what;
        EXPECT_EQ(out.captured_seat, c.captured_seat) << c.what;
        EXPECT_EQ(out.captured_pawn, c.captured_pawn) << c.what;
        // Without a capture the row holds seat 0 and pawn -1, which are not valid indexes for
        // total().
        if (c.captured_seat) {
            EXPECT_EQ(m.total(c.captured_seat, c.captured_pawn), 0) << c.what;
        }
        EXPECT_EQ(m.turn, c.turn_after) << c.what;
        EXPECT_EQ(m.sixes, c.sixes_after) << c.what;
        EXPECT_EQ(out.place, c.place) << c.what;
        EXPECT_EQ(out.over, c.over) << c.what;
        // Rolling again is derived from the turn staying put, except that a finished match gives
        // no further roll.
        EXPECT_EQ(out.again, !c.over && c.turn_after == c.turn) << c.what;
    }
}

TEST(MatchRules, FinishedSeatsArePassedOverAndThePlacesFollowTheFinishes) {
    // Four seats; red has finished first. Green brings its last pawn home (second place).
    rules::Match m = position({1, 2, 3, 4}, 2, {{{57, 57, 57, 57}, {57, 57, 57, 54}, {0, 0, 0, 0}, {30, 20, 0, 0}}});
    // Red's finish has to be entered by hand, in both fields: win is indexed by seat - 1, and
    // places_taken makes green's finish the second place.
    m.win[0] = 1;
    m.places_taken = 1;
    ASSERT_FALSE(rules::roll(m, 3).lost);
    const rules::MoveResult second = rules::move(m, 3, 3);
    EXPECT_EQ(second.place, 2);
    EXPECT_FALSE(second.over);
    // Reaching home normally earns another roll, but green has no pawn left to move, so the turn
    // goes to yellow.
    EXPECT_EQ(m.turn, 3);
    // Blue's turn after yellow's lost one; after blue, red and green are passed over.
    ASSERT_TRUE(rules::roll(m, 5).lost);
    EXPECT_EQ(m.turn, 4);
    ASSERT_FALSE(rules::roll(m, 1).lost);
    rules::move(m, 0, 1);
    // Blue walks from 30 to 31 without a six or a capture, and the turn goes past seats 1 and 2 to
    // seat 3.
    EXPECT_EQ(m.turn, 3);

    m.win = {1, 2, -1, -1};
    // A finished seat's progress is 228, four pawns at 57. Blue's pawns stand on 31 and 20 while
    // yellow's are all in base, so the unfinished seats rank blue before yellow.
    const auto places = rules::final_places(m.win, {228, 228, m.progress(3), m.progress(4)}, m.turn_order);
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[2].player_id, 4) << "blue has walked further than yellow";
    EXPECT_EQ(places[2].place, 3);
    EXPECT_EQ(places[3].player_id, 3);
}


// The single decisions the local match's walks ask one at a time.
TEST(MatchRules, TheSingleDecisionsOfAMove) {
    struct Again {
        int from, to, face;
        bool captured, again;
    };
    // A six, a capture or arriving on 57 each earns another roll; entering the home column at 53
    // does not. This decision looks at one pawn only: 51 to 57 says true here, although
    // rules::move passes the turn on when that was the seat's last pawn.
    const Again again[] = {
        {10, 14, 4, false, false}, {10, 16, 6, false, true},  {0, 1, 6, false, true},   {10, 14, 4, true, true},
        {50, 53, 3, false, false}, {51, 57, 6, false, true},  {54, 57, 3, false, true}, {47, 51, 4, false, false},
    };
    for (const Again& c : again)
        EXPECT_EQ(rules::rolls_again(c.from, c.to, c.face, c.captured), c.again) << c.from << " -> " << c.to;

    // Each list holds the seats of the pawns already on the cell, without the arriving one. The
    // answer is an index into that list, so 0 means the first entry is captured and -1 means
    // nobody is.
    const std::vector<int> lone_other{3}, lone_own{1}, pair{3, 3}, none;
    EXPECT_EQ(rules::captured_on(5, lone_other, 1), 0);
    EXPECT_EQ(rules::captured_on(8, lone_other, 1), -1) << "a star cell";
    EXPECT_EQ(rules::captured_on(5, lone_own, 1), -1);
    EXPECT_EQ(rules::captured_on(5, pair, 1), -1);
    EXPECT_EQ(rules::captured_on(5, none, 1), -1);

    EXPECT_TRUE(rules::keeps_turn_while_walking(6));
    EXPECT_FALSE(rules::keeps_turn_while_walking(5));
    // Leaving base uses up the whole six for a single step onto total 1.
    EXPECT_EQ(rules::steps_for(0, 6), 1);
    EXPECT_EQ(rules::steps_for(12, 6), 6);
    EXPECT_EQ(rules::count_sixes(2, 6), 3);
    EXPECT_EQ(rules::count_sixes(2, 5), 0);
    // The first argument tells whether some pawn can move, the second is the count of sixes with
    // this roll included; either one can lose the turn.
    EXPECT_TRUE(rules::turn_lost(true, 3));
    EXPECT_TRUE(rules::turn_lost(false, 0));
    EXPECT_FALSE(rules::turn_lost(true, 2));

    // Seats 2 and 3 finished, 4 takes no part: the turn handed to 2 goes to 1.
    const std::array<int, 4> win{-1, 1, 2, 0};
    // Only -1 marks a seat still playing, so >= 0 covers both finished seats and a seat that takes
    // no part.
    auto out = [&win](int seat) { return win[static_cast<std::size_t>(seat - 1)] >= 0; };
    EXPECT_EQ(rules::seat_taking_turn(2, out), 1);
    // The search begins with the seat it is given, so a seat still in play keeps the turn offered
    // to it.
    EXPECT_EQ(rules::seat_taking_turn(1, out), 1);
    EXPECT_TRUE(rules::seat_home({57, 57, 57, 57}));
    EXPECT_FALSE(rules::seat_home({57, 57, 56, 57}));
    // The match ends when one seat is left without a place: 3 - 2 leaves one, 4 - 2 leaves two
    // still playing.
    EXPECT_TRUE(rules::match_over(3, 2));
    EXPECT_FALSE(rules::match_over(4, 2));
}

}  // namespace
