// A press on a crowded cell, in both kinds of match: another seat's pawns that
// arrived later are drawn over the glowing pawn of the seat on turn, and the
// press on the cell still moves the glowing pawn.
#include "match_fixture.h"

#include "match_local/local_match.h"

namespace {

using nlohmann::json;

const json& pawn_in(const json& dump, int player, int k) {
    for (const json& p : dump["pawns"])
        if (p["player_type"] == player && p["my_id"] == k) return p;
    static const json none;
    return none;
}

}  // namespace

class CrowdedCellPress : public ::testing::TestWithParam<const char*> {};

TEST_P(CrowdedCellPress, MovesTheGlowingPawnBeneathAnotherSeatsPawns) {
    Game game(headless_game_options(fresh_data_dir(), 1));
    auto run = [&](const std::string& script) {
        const ScriptResult r = run_script_text(game, script, "script");
        ASSERT_TRUE(r.ok) << r.error;
    };
    ComputerMatch::my_player_id = LocalMatch::my_player_id = 4;   // blue, on turn first
    ComputerMatch::number_of_player = LocalMatch::number_of_player = 4;
    ComputerMatch::level = 1;
    game.open(GetParam());

    // Blue's pawn 0 on the cell first, then two yellow pawns on it; blue's pawn 1
    // elsewhere, so that the roll leaves the choice to the player.
    constexpr int crowded = 4;
    const json start = game.engine().dump();
    auto total_to = [&](int player, int cell) { return (cell - pawn_in(start, player, 0)["my_initial_index"].get<int>() + 52) % 52; };
    const int blue = total_to(4, crowded), blue_elsewhere = total_to(4, crowded + 5), yellow = total_to(3, crowded);
    run("place 4 0 " + std::to_string(blue) + "\nplace 4 1 " + std::to_string(blue_elsewhere) + "\nplace 3 0 " +
        std::to_string(yellow) + "\nplace 3 1 " + std::to_string(yellow) + "\ndice 3\ntap dice_container4\nwait 1");
    json d = game.engine().dump();
    ASSERT_EQ(pawn_in(d, 4, 0)["anim"]["pawn_anim"], true) << "blue's pawn on the crowded cell glows";
    ASSERT_EQ(pawn_in(d, 4, 1)["anim"]["pawn_anim"], true);

    // A press at the cell's centre lands on a yellow pawn, drawn on top.
    engine::Object* cell = game.engine().find_object("cell_" + std::to_string(crowded));
    ASSERT_NE(cell, nullptr);
    const engine::Object* on_top = game.engine().hit_test(cell->world_position());
    ASSERT_NE(on_top, nullptr);
    EXPECT_TRUE(on_top->name == pawn_in(d, 3, 0)["object"] || on_top->name == pawn_in(d, 3, 1)["object"]) << on_top->name;
    const engine::Vec2 at = game.engine().world_to_screen(cell->world_position());
    run("tap_at " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nwait 1");

    d = game.engine().dump();
    EXPECT_EQ(pawn_in(d, 4, 0)["total"], blue + 3) << "the press on the cell moved blue's glowing pawn";
    EXPECT_EQ(d["cells"]["common"][crowded + 3], json::array({pawn_in(d, 4, 0)["object"]}));
    EXPECT_EQ(pawn_in(d, 4, 1)["total"], blue_elsewhere);
    for (int k : {0, 1}) EXPECT_EQ(pawn_in(d, 3, k)["total"], yellow);
}

INSTANTIATE_TEST_SUITE_P(BothMatches, CrowdedCellPress, ::testing::Values("2Player_AI", "4Player_Online"));
