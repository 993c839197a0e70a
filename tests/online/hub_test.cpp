// Rooms as a state machine on a virtual clock: the lobby, a whole match with
// its dice checked, commands sent twice or out of order, gaps, snapshots,
// away seats and their hold, the host leaving, half-open connections, and a
// room read back from its stored log.
#include "hub_harness.h"

#include "online/dice.h"

namespace online_test {
namespace {

using online::Phase;

class Rooms : public HubTest {
protected:
    // A room of Asha (red, host) and Ravi (yellow), started.
    void start_two() {
        host = &create("Asha");
        ravi = &join(*host, "Ravi");
        ASSERT_EQ(command(*host, {{"t", "start"}})["t"], "ack");
        by_seat = {{"red", host}, {"yellow", ravi}};
    }
    Client* host = nullptr;
    Client* ravi = nullptr;
    std::map<std::string, Client*> by_seat;
};

TEST_F(Rooms, TheLobbyBySeatColourAndTheHostsStart) {
    Client& asha = create("Asha");
    ASSERT_EQ(asha.seat, "red");
    ASSERT_EQ(asha.code.size(), 6u);
    EXPECT_TRUE(online::valid_code(asha.code));
    EXPECT_EQ(asha.token.size(), 32u);

    // Alone, the host cannot start; the computer fills a seat but counts as no person.
    EXPECT_EQ(command(asha, {{"t", "start"}})["code"], "not_enough_people");
    EXPECT_EQ(command(asha, {{"t", "seat_computer"}, {"seat", "green"}, {"level", 2}})["t"], "ack");
    EXPECT_EQ(command(asha, {{"t", "start"}})["code"], "not_enough_people");

    // Joiners sit opposite first, then in the free seats; the computer's seat is not free.
    Client& ravi = join(asha, "Ravi");
    EXPECT_EQ(ravi.seat, "yellow");
    ASSERT_EQ(ravi.inbox[1]["t"], "snapshot");
    EXPECT_EQ(ravi.inbox[1]["room"]["seats"][1]["kind"], "computer");
    EXPECT_EQ(ravi.inbox[1]["room"]["seats"][0]["name"], "Asha");
    Client& mina = join(asha, "Mina");
    EXPECT_EQ(mina.seat, "blue");
    Client& late = connect();
    EXPECT_EQ(command(late, {{"t", "join"}, {"v", 1}, {"code", asha.code}, {"name", "Late"}, {"avatar", "avatar_2"}})["code"],
              "room_full");
    EXPECT_EQ(command(ravi, {{"t", "start"}})["code"], "not_host");
    EXPECT_EQ(command(ravi, {{"t", "seat_computer"}, {"seat", "green"}, {"level", 0}})["code"], "not_host");
    EXPECT_EQ(command(asha, {{"t", "seat_computer"}, {"seat", "yellow"}, {"level", 1}})["code"], "seat_taken");

    ASSERT_EQ(command(asha, {{"t", "start"}})["t"], "ack");
    const auto started = events(mina, "started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["seats"].size(), 4u);
    EXPECT_EQ(started[0]["seats"][1]["kind"], "computer");
    EXPECT_EQ(started[0]["commitment"].get<std::string>().size(), 64u);
    EXPECT_EQ(events(mina, "turn").back()["seat"], "red");
    // The tokens are never stored in the clear: the log keeps their hashes only.
    for (const Client* c : {&asha, &ravi, &mina}) {
        for (const auto& e : store.events[asha.code]) {
            EXPECT_EQ(e.body.find(c->token), std::string::npos);
            EXPECT_EQ(e.secret.find(c->token), std::string::npos);
        }
        for (const auto& a : store.answers[asha.code]) EXPECT_EQ(a.answer.find(c->token), std::string::npos);
    }
    // Nobody joins a match under way.
    Client& later = connect();
    EXPECT_EQ(command(later, {{"t", "join"}, {"v", 1}, {"code", asha.code}, {"name", "Zed"}, {"avatar", "avatar_2"}})["code"],
              "started");
}

TEST_F(Rooms, AWholeMatchEveryRollMatchingThePublishedSeed) {
    host = &create("Asha");
    ravi = &join(*host, "Ravi");
    ASSERT_EQ(command(*host, {{"t", "seat_computer"}, {"seat", "green"}, {"level", 1}})["t"], "ack");
    ASSERT_EQ(command(*host, {{"t", "start"}})["t"], "ack");
    by_seat = {{"red", host}, {"yellow", ravi}};
    for (int turns = 0; turns < 3000 && room(*host).phase == Phase::match; ++turns) {
        if (room(*host).on_turn_is_computer()) advance(1000);
        else ASSERT_NO_FATAL_FAILURE(play_turn(by_seat));
    }
    ASSERT_EQ(room(*host).phase, Phase::ended);
    for (Client* c : {host, ravi}) {
        const auto ended = events(*c, "ended");
        ASSERT_EQ(ended.size(), 1u);
        const auto seed = online::from_hex<32>(ended[0]["seed"].get<std::string>());
        ASSERT_TRUE(seed);
        EXPECT_EQ(online::to_hex(online::commitment(*seed)), events(*c, "started")[0]["commitment"]);
        const auto rolled = events(*c, "rolled");
        ASSERT_GT(rolled.size(), 50u);
        std::array<std::array<int, 6>, 4> counted{};
        for (std::size_t k = 0; k < rolled.size(); ++k) {
            EXPECT_EQ(rolled[k]["roll"], k + 1);
            EXPECT_EQ(rolled[k]["face"], online::face_of_roll(*seed, k + 1)) << "roll " << k + 1;
            counted[static_cast<std::size_t>(online::seat_of(rolled[k]["seat"].get<std::string>()) - 1)]
                   [rolled[k]["face"].get<std::size_t>() - 1] += 1;
        }
        for (const char* s : {"red", "green", "yellow"})
            EXPECT_EQ(ended[0]["faces"][s], Json(counted[static_cast<std::size_t>(online::seat_of(s) - 1)])) << s;
        EXPECT_EQ(ended[0]["places"].size(), 3u);
        const auto moved = events(*c, "moved");
        const auto computer_moves = std::count_if(moved.begin(), moved.end(), [](const Json& m) { return m["by"] == "computer"; });
        EXPECT_GT(computer_moves, 0);
    }
    // Ravi's client keeps its own copy of the room from the snapshot it joined
    // with and every event after it, by the same rules: it ends where the server's does.
    online::Room copy("");
    bool loaded = false;
    std::vector<std::pair<std::int64_t, int>> seen;
    for (const Json& m : ravi->inbox) {
        if (m["t"] == "snapshot") {
            copy.load_snapshot(m["room"], m["last_event"], now);
            loaded = true;
        } else if (m["t"] == "event" && loaded) {
            copy.apply(m, "", now);
            if (m["e"] == "rolled") seen.emplace_back(m["roll"].get<std::int64_t>(), m["face"].get<int>());
        }
    }
    ASSERT_TRUE(loaded);
    Json mine = copy.snapshot(now), theirs = room(*host).snapshot(now);
    EXPECT_EQ(mine, theirs);
    EXPECT_TRUE(online::rolls_not_matching(copy.seed, copy.commitment_digest, seen).empty());
    seen.front().second = seen.front().second % 6 + 1;
    EXPECT_EQ(online::rolls_not_matching(copy.seed, copy.commitment_digest, seen), std::vector<std::int64_t>{seen.front().first});

    // The seed is nowhere before the end.
    const std::string seed_hex = events(*host, "ended")[0]["seed"];
    for (const Json& m : host->inbox)
        if (!(m["t"] == "event" && m["e"] == "ended")) {
            EXPECT_EQ(m.dump().find(seed_hex), std::string::npos) << m.dump();
        }
}

TEST_F(Rooms, ACommandSentTwiceIsAppliedOnceAndAnOvertakenOneNever) {
    start_two();
    const std::int64_t id = host->next_id;
    const Json first = command(*host, {{"t", "roll"}}, id);
    ASSERT_EQ(first["t"], "ack");
    const std::size_t rolls = events(*host, "rolled").size();
    const Json again = command(*host, {{"t", "roll"}}, id);
    EXPECT_EQ(again["t"], "ack");
    EXPECT_EQ(again["dup"], true);
    EXPECT_EQ(events(*host, "rolled").size(), rolls) << "the second roll was not made";
    // An older command arriving after a newer one is refused, not applied late.
    host->next_id = id + 5;
    command(*host, {{"t", "emote"}, {"emote", "wow"}});
    const std::size_t emotes = events(*host, "emote").size();
    const Json late = command(*host, {{"t", "emote"}, {"emote", "oops"}}, id + 2);
    EXPECT_EQ(late["code"], "stale");
    EXPECT_EQ(events(*host, "emote").size(), emotes);
    // A refused command sent again is refused alike.
    const Json not_yours = command(*ravi, {{"t", "move"}, {"pawn", 0}}, 40);
    EXPECT_EQ(not_yours["code"], events(*host, "turn").back()["seat"] == "yellow" ? "cannot_move" : "not_your_turn");
    EXPECT_EQ(command(*ravi, {{"t", "move"}, {"pawn", 0}}, 40), not_yours);
}

TEST_F(Rooms, OnlyTheSeatOnTurnRollsAndOnlyLegalMovesAreMade) {
    start_two();
    EXPECT_EQ(command(*ravi, {{"t", "roll"}})["code"], "not_your_turn");
    EXPECT_EQ(command(*host, {{"t", "move"}, {"pawn", 0}})["code"], "cannot_move");
    // Play until red has a choice to make, then try a pawn the rules do not allow.
    for (int k = 0; k < 200; ++k) {
        const online::Room& r = room(*host);
        if (r.match.turn == 1 && r.stage == online::Stage::move) break;
        if (r.match.turn == 1) command(*host, {{"t", "roll"}});
        else play_turn(by_seat);
    }
    const online::Room& r = room(*host);
    ASSERT_EQ(r.stage, online::Stage::move);
    int illegal = -1;
    for (int k = 0; k < 4; ++k)
        if (!rules::may_move(r.match, k, r.face)) illegal = k;
    if (illegal >= 0) {
        EXPECT_EQ(command(*host, {{"t", "move"}, {"pawn", illegal}})["code"], "illegal_move");
    }
    EXPECT_EQ(command(*host, {{"t", "roll"}})["code"], "cannot_roll");
    Client& stranger = connect();
    EXPECT_EQ(command(stranger, {{"t", "roll"}})["code"], "not_seated");
    Json forged = {{"t", "rejoin"}, {"v", 1}, {"code", host->code}, {"token", std::string(32, 'a')}, {"last_event", 0}};
    EXPECT_EQ(command(stranger, forged)["code"], "bad_token");
}

TEST_F(Rooms, AReconnectJustInsideTheHoldKeepsTheSeatJustOutsideTheHostMayHandItOver) {
    start_two();
    drop(*ravi);
    ASSERT_EQ(events(*host, "away").back()["seat"], "yellow");
    advance(online::kHoldMs - 1000);
    EXPECT_EQ(command(*host, {{"t", "hand_over"}, {"seat", "yellow"}, {"level", 1}})["code"], "hold");
    // Back within the hold: the gap of events, then everyone hears it is back.
    Client& back = connect();
    const Json resumed = command(back, {{"t", "rejoin"}, {"v", 1}, {"code", host->code}, {"token", ravi->token}, {"last_event", ravi->last_event}});
    ASSERT_EQ(resumed["t"], "resumed");
    EXPECT_EQ(resumed["seat"], "yellow");
    EXPECT_EQ(resumed["events"].front()["n"], ravi->last_event + 1);
    EXPECT_EQ(events(*host, "back").back()["seat"], "yellow");
    // While away its turns went by the timer.
    bool timer_rolls = false;
    for (const Json& e : resumed["events"]) timer_rolls = timer_rolls || (e["e"] == "rolled" && e["timer"] == true);
    EXPECT_TRUE(timer_rolls);

    // Away again, now past the hold: the host hands the seat to the computer.
    drop(back);
    advance(online::kHoldMs);
    EXPECT_EQ(command(*host, {{"t", "hand_over"}, {"seat", "yellow"}, {"level", 2}})["t"], "ack");
    EXPECT_EQ(events(*host, "computer").back()["seat"], "yellow");
    EXPECT_EQ(room(*host).seat(3).kind, online::SeatKind::computer);
    Client& too_late = connect();
    EXPECT_EQ(command(too_late, {{"t", "rejoin"}, {"v", 1}, {"code", host->code}, {"token", ravi->token}, {"last_event", 0}})["code"],
              "seat_handed");
}

TEST_F(Rooms, AGapInEventNumbersAndASnapshotAfterALongAbsence) {
    start_two();
    const std::int64_t seen = host->last_event;
    for (int k = 0; k < 3; ++k) command(*ravi, {{"t", "emote"}, {"emote", "hello"}}), advance(online::kEmoteGapMs);
    // The host's client lost the last three events: it asks from the last it holds.
    const std::size_t before = host->inbox.size();
    send_text(*host, Json({{"t", "sync"}, {"last_event", seen}}).dump());
    ASSERT_EQ(host->inbox.size(), before + 1);
    const Json& gap = host->inbox.back();
    ASSERT_EQ(gap["t"], "resumed");
    EXPECT_FALSE(gap.contains("id"));
    EXPECT_EQ(gap["events"].size(), static_cast<std::size_t>(room(*host).last_event - seen));

    // Ravi is gone for an hour and a half, his turns and the host's played by
    // the timer: far more events than a gap, so a snapshot.
    drop(*ravi);
    advance(90 * 60'000);
    Client& back = connect();
    const Json snap = command(back, {{"t", "rejoin"}, {"v", 1}, {"code", host->code}, {"token", ravi->token}, {"last_event", ravi->last_event}});
    ASSERT_EQ(snap["t"], "snapshot");
    const online::Room& r = room(*host);
    EXPECT_EQ(snap["last_event"], r.last_event - 1) << "the room before its back";
    EXPECT_EQ(snap["room"]["match"]["pawns"]["red"], Json(r.match.totals[0]));
    EXPECT_EQ(snap["room"]["match"]["pawns"]["yellow"], Json(r.match.totals[2]));
    EXPECT_EQ(snap["room"]["match"]["rolls"].size(), r.rolls.size());
    EXPECT_EQ(snap["room"]["match"]["seed"], nullptr);
    EXPECT_EQ(snap["room"]["seats"][2]["away"], true) << "as it stood before its back";
    // A client's copy from the snapshot, and the event that followed, is the server's room.
    online::Room copy("");
    copy.load_snapshot(snap["room"], snap["last_event"], now);
    copy.apply(back.inbox.back(), "", now);
    Json mine = copy.snapshot(now), theirs = r.snapshot(now);
    EXPECT_EQ(mine, theirs);
}

TEST_F(Rooms, TheHostLeaving) {
    // In the lobby the host role goes to the next person; the last one out closes the room.
    Client& asha = create("Asha");
    Client& ravi_ = join(asha, "Ravi");
    ASSERT_EQ(command(asha, {{"t", "leave"}})["t"], "ack");
    EXPECT_EQ(events(ravi_, "host").back()["seat"], "yellow");
    EXPECT_EQ(room(ravi_).seat(1).kind, online::SeatKind::empty);
    Client& mina = join(ravi_, "Mina");
    EXPECT_EQ(mina.seat, "red") << "the freed seat is the first free";
    EXPECT_EQ(command(ravi_, {{"t", "seat_computer"}, {"seat", "blue"}, {"level", 3}})["t"], "ack");
    drop(mina);
    advance(online::kHoldMs + 200);
    EXPECT_EQ(events(ravi_, "left").back()["seat"], "red") << "an away seat in the lobby is freed after the hold";
    const std::string code = ravi_.code;
    ASSERT_EQ(command(ravi_, {{"t", "leave"}})["t"], "ack");
    advance(200);
    EXPECT_EQ(hub->room(code), nullptr);
    EXPECT_EQ(store.events.count(code), 0u);

    // In a match the host away past the hold hands the role on, so the others can hand seats over.
    start_two();
    Client& third = *host;
    drop(third);
    advance(online::kHoldMs + 200);
    EXPECT_EQ(events(*ravi, "host").back()["seat"], "yellow");
    EXPECT_EQ(command(*ravi, {{"t", "hand_over"}, {"seat", "red"}, {"level", 1}})["t"], "ack");
    EXPECT_EQ(room(*ravi).seat(1).kind, online::SeatKind::computer);
}

TEST_F(Rooms, AHalfOpenConnectionIsFoundByItsSilence) {
    start_two();
    // Both clients answer pings for a while; then Ravi's goes silent without closing.
    advance(3 * online::kPingAfterMs);
    EXPECT_FALSE(ravi->closed);
    bool pinged = false;
    for (const Json& m : ravi->inbox) pinged = pinged || m["t"] == "ping";
    EXPECT_TRUE(pinged);
    ravi->answers_pings = false;
    advance(online::kHalfOpenMs - online::kPingAfterMs);
    EXPECT_FALSE(ravi->closed) << "silent for less than 45 s";
    advance(online::kPingAfterMs + 100);
    EXPECT_TRUE(ravi->closed);
    EXPECT_EQ(ravi->close_code, online::kCloseHalfOpen);
    EXPECT_FALSE(host->closed);
    EXPECT_EQ(events(*host, "away").back()["seat"], "yellow");

    // A connection that answers pings but takes no seat is closed after 30 s.
    Client& idle = connect();
    advance(online::kSeatlessMs - 1000);
    EXPECT_FALSE(idle.closed);
    advance(1100);
    EXPECT_TRUE(idle.closed);
    EXPECT_EQ(idle.close_code, online::kClosePolicy);
}

TEST_F(Rooms, JoinAttemptsPerAddressAreLimited) {
    Client& asha = create("Asha");
    Client& guesser = connect("203.0.113.9");
    int refused = 0;
    for (int k = 0; k < 12; ++k) {
        const Json a = command(guesser, {{"t", "join"}, {"v", 1}, {"code", "ABCDEF"}, {"name", "G"}, {"avatar", "avatar_0"}});
        refused += a["code"] == "rate_limited";
    }
    EXPECT_EQ(refused, 2) << "ten attempts, then one every six seconds";
    advance(6000);
    EXPECT_EQ(command(guesser, {{"t", "join"}, {"v", 1}, {"code", asha.code}, {"name", "G"}, {"avatar", "avatar_0"}})["t"], "welcome");
}

TEST_F(Rooms, ARoomReadBackFromItsLogStandsWhereItStood) {
    start_two();
    for (int k = 0; k < 30; ++k) play_turn(by_seat);
    const std::string code = host->code;
    const Json before = room(*host).snapshot(now);
    const std::int64_t last = room(*host).last_event;
    const std::int64_t last_roll_id = host->next_id - 1;

    restart();
    const online::Room& r = *hub->room(code);
    EXPECT_EQ(r.snapshot(now)["match"], before["match"]);
    EXPECT_EQ(r.last_event, last + 2) << "both people are away until they rejoin";

    // Both clients come back with the tokens and event numbers they kept, and play on.
    for (Client* c : {host, ravi}) {
        Client& fresh = connect();
        fresh.code = code;
        fresh.seat = c->seat;
        fresh.token = c->token;
        fresh.next_id = c->next_id;
        fresh.last_event = c->last_event;
        const Json a = command(fresh, {{"t", "rejoin"}, {"v", 1}, {"code", code}, {"token", c->token}, {"last_event", c->last_event}});
        ASSERT_EQ(a["t"], "resumed") << a.dump();
        EXPECT_EQ(a["events"].size(), 2u + (c == ravi)) << "the two seats away at the restart, and red back";
        by_seat[c->seat] = &fresh;
    }
    EXPECT_EQ(events(*by_seat["yellow"], "back").size(), 2u);
    // The answers were stored too: the host's last command sent again is not applied again.
    const std::size_t rolls = r.rolls.size();
    const Json dup = command(*by_seat["red"], {{"t", "roll"}}, last_roll_id);
    EXPECT_TRUE(dup["dup"] == true || dup["t"] == "error") << dup.dump();
    EXPECT_EQ(r.rolls.size(), rolls);
    for (int k = 0; k < 3000 && r.phase == Phase::match; ++k) ASSERT_NO_FATAL_FAILURE(play_turn(by_seat));
    EXPECT_EQ(r.phase, Phase::ended);
}

}  // namespace
}  // namespace online_test
