// The seating of a match for every colour and number of seats.
#include "match_fixture.h"

#include <set>

// Each parameter pair is the human's colour (1 to 4) and the number of seats; the body recomputes
// the expected seating from these two alone and compares it with the match's state.
class Seating : public MatchFixture, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(Seating, SeatsEveryColourForTwoThreeAndFourPlayers) {
    const auto [color, players] = GetParam();
    start(color, players);
    auto& g = gm();
    std::vector<int> expected_positions;
    // Board positions run round from the human's colour, wrapping after 4: colour 3 gives 3, 4, 1,
    // 2.
    for (int p = 0; p < 4; ++p) expected_positions.push_back((color - 1 + p) % 4 + 1);
    EXPECT_EQ(g.index_controller, expected_positions);

    std::vector<int> expected_join;
    // Two players sit opposite each other, two steps round: colour 4 meets 5 % 4 + 1 = 2.
    if (players == 2) expected_join = {color, (color + 1) % 4 + 1};
    else for (int k = 0; k < players; ++k) expected_join.push_back((color - 1 + k) % 4 + 1);
    EXPECT_EQ(g.total_join, expected_join);

    for (int id = 1; id <= 4; ++id) {
        const bool seated = std::find(expected_join.begin(), expected_join.end(), id) != expected_join.end();
        // Two indexings meet below: j counts places from the human's seat, id - 1 is fixed to the
        // colour. Swapping them would still pass for colour 1, where both agree.
        const int j = g.board_position_of(id);
        EXPECT_EQ(g.win[id - 1], seated ? -1 : 0) << id;
        EXPECT_EQ(g.objects.user_profile[j]->active_in_hierarchy(), seated) << id;
        EXPECT_EQ(g.objects.player_pieces[j]->active_in_hierarchy(), seated) << id;
        EXPECT_EQ(g.objects.container[id - 1]->active_in_hierarchy(), seated) << id;
        // Pawns by board position: their seat and initial index.
        for (int k = 0; k < 4; ++k) {
            auto* p = g.parentPlayer[j][k];
            EXPECT_EQ(p->player_type, id);
            EXPECT_EQ(p->my_initial_index, board::kInitialIndex[j]);
            EXPECT_EQ(p->my_current_position, board::kInitialIndex[j]);
            EXPECT_EQ(g.parentPlayer2[id - 1][k], p);
        }
        // The panel of a seat is mirrored unless i == j or i + j == 3.
        const int i = id - 1;
        // With colour 2, id 2 has i = 1, j = 0 and is mirrored; id 1 has i = 0, j = 3 and is not.
        EXPECT_EQ(g.objects.user_profile[j]->scale.x < 0, i != j && i + j != 3) << id;
    }
    EXPECT_FLOAT_EQ(g.objects.board->rotation, 90.0f - 90.0f * color);
    EXPECT_EQ(g.objects.stake_text->text()->text, std::to_string(players * 100) + "$");
    std::set<std::string> names;
    for (auto* n : g.objects.user_names) names.insert(n->text()->text);
    // Unseated places need distinct names too, so four are expected even with two players.
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(g.player_turn, color);
    EXPECT_EQ(g.human_turn, color);
}

INSTANTIATE_TEST_SUITE_P(AllColours, Seating,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4), ::testing::Values(2, 3, 4)));

TEST_F(MatchFixture, ThreePlayersLeaveTheSeatBeforeTheHumanOut) {
    start(4, 3);
    EXPECT_EQ(gm().total_join, (std::vector<int>{4, 1, 2}));
    EXPECT_EQ(gm().board_position_of(3), 3);
    EXPECT_EQ(gm().win[2], 0);
}
