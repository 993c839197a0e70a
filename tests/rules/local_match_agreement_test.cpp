// The rules library and the local match cannot drift apart: seeded local
// matches are played through the real game, headless on the virtual clock,
// with taps on the dice and the pawns and now and then a turn left to its
// timer, and after every roll the match stands exactly where the rules
// library puts it for that face: the same pawns, the same seat on turn, the
// same count of sixes, the same places.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "local_match_fixture.h"
#include "board/turn_play.h"
#include "rules/match_rules.h"

namespace {

class RulesAgreeWithLocalMatch : public LocalMatchTest, public ::testing::WithParamInterface<int> {
protected:
    rules::Match read_match() {
        rules::Match m = rules::new_match(gm().total_join, gm().total_join.front());
        for (int id = 1; id <= 4; ++id) {
            m.win[static_cast<std::size_t>(id - 1)] = gm().win[static_cast<std::size_t>(id - 1)];
            for (int k = 0; k < 4; ++k) m.totals[static_cast<std::size_t>(id - 1)][static_cast<std::size_t>(k)] = pawn(id, k).my_total_move2;
        }
        m.places_taken = gm().player_position;
        m.turn = gm().player_turn;
        m.sixes = gm().num_of_six;
        m.over = gm().game_over;
        return m;
    }
    static std::string describe(const rules::Match& m) {
        std::ostringstream out;
        out << "turn " << m.turn << " sixes " << m.sixes << " over " << m.over << " |";
        for (int id = 1; id <= 4; ++id) {
            out << " " << id << ":" << m.win[static_cast<std::size_t>(id - 1)] << "[";
            for (int k = 0; k < 4; ++k) out << (k ? "," : "") << m.total(id, k);
            out << "]";
        }
        return out.str();
    }
    // The match between turns: the seat on turn may roll, nothing is under way.
    bool settled() {
        if (gm().game_over) return true;
        if (shown("position_panel")) return false;
        return gm().at_quiet_point();
    }
    bool settle() {
        for (int tries = 0; tries < 8; ++tries) {
            if (run_until_true([this] { return gm().game_over || shown("position_panel") || gm().at_quiet_point(); }, 70) &&
                shown("position_panel") && !gm().game_over) {
                if (!run("tap cancel_posion_panel")) return false;
                continue;
            }
            return settled();
        }
        return false;
    }
};

TEST_P(RulesAgreeWithLocalMatch, EveryRollEndsWhereTheRulesPutIt) {
    const int seed = GetParam();
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    const int players = 2 + seed % 3;
    const int colour = 1 + seed % 4;
    start_match(colour, players);
    ASSERT_TRUE(settle());
    // Half the matches start from pawns spread over the board, so that
    // captures, crowds, the home columns and finishes come soon.
    if (seed % 2 == 1) {
        static constexpr int kSpread[] = {0, 3, 9, 14, 20, 27, 33, 40, 46, 50, 51, 53, 55, 56, 57};
        std::ostringstream script;
        for (int id : gm().total_join)
            for (int k = 0; k < 4; ++k) script << "place " << id << " " << k << " " << kSpread[rng() % std::size(kSpread)] << "\n";
        ASSERT_TRUE(run(script.str()));
    }
    rules::Match m = read_match();
    int rolls = 0, choices = 0, captures = 0, time_outs = 0;
    for (; rolls < 400 && !m.over; ++rolls) {
        ASSERT_EQ(describe(read_match()), describe(m)) << "before roll " << rolls;
        const int seat = m.turn;
        const int face = static_cast<int>(rng() % 8) < 6 ? static_cast<int>(rng() % 6) + 1 : 6;
        const bool leave_to_timer = rng() % 8 == 0;
        ASSERT_TRUE(run("dice " + std::to_string(face)));
        const rules::Match before = m;
        const rules::RollResult r = rules::roll(m, face);
        const auto apply = [&](int pawn) { captures += rules::move(m, pawn, face).captured_seat != 0; };
        if (leave_to_timer) {
            // Nobody taps: the timer rolls and makes the time-out's move.
            ++time_outs;
            ASSERT_TRUE(run("wait 61"));
            if (!r.lost) apply(r.forced);
        } else {
            ASSERT_TRUE(run("tap dice_container" + std::to_string(seat)));
            if (!r.lost && r.automatic >= 0) {
                apply(r.automatic);
            } else if (!r.lost) {
                // The seat chooses: the local match waits for it.
                ASSERT_TRUE(run("wait 1.5"));
                ASSERT_FALSE(gm().at_quiet_point()) << "the local match moved by itself where the rules give a choice";
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(board::pawn_can_move(gm(), seat, k, face), rules::may_move(before, k, face)) << "pawn " << k;
                std::vector<int> legal;
                for (int k = 0; k < 4; ++k)
                    if (rules::may_move(before, k, face)) legal.push_back(k);
                const int chosen = legal[rng() % legal.size()];
                ++choices;
                if (rng() % 6 == 0) {
                    ++time_outs;
                    ASSERT_TRUE(run("wait 61"));
                    apply(r.forced);
                } else {
                    // A tap where the pawn is drawn: on a crowd the press goes to a pawn
                    // the seat may move on that cell, maybe another of the seat's pawns
                    // there (the same total).
                    const engine::Vec2 at = engine().world_to_screen(pawn(seat, chosen).object().world_position());
                    ASSERT_TRUE(run("tap_at " + std::to_string(at.x) + " " + std::to_string(at.y)));
                    ASSERT_TRUE(settle());
                    int moved = -1;
                    for (int k = 0; k < 4; ++k)
                        if (pawn(seat, k).my_total_move2 != before.total(seat, k)) moved = k;
                    ASSERT_GE(moved, 0) << "the tap moved no pawn";
                    ASSERT_EQ(before.total(seat, moved), before.total(seat, chosen));
                    apply(moved);
                    continue;
                }
            }
        }
        ASSERT_TRUE(settle()) << "roll " << rolls;
    }
    ASSERT_EQ(describe(read_match()), describe(m)) << "at the end";
    RecordProperty("rolls", rolls);
    RecordProperty("choices", choices);
    RecordProperty("captures", captures);
    RecordProperty("time_outs", time_outs);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RulesAgreeWithLocalMatch, ::testing::Range(1, 9));

}  // namespace
