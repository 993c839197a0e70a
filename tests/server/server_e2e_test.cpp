// ludo-server end to end on 127.0.0.1: three people in one room over real
// WebSockets play a match to its end, the server is killed with SIGKILL in
// the middle of a command and started again on the same database, the
// clients rejoin with their tokens, and every client ends with the same
// events, none lost and none applied twice, and every roll checked against
// the revealed seed. And what a client sends that it must not.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "online/dice.h"
#include "online/protocol.h"
#include "ws_client.h"

namespace server_test {
namespace {

std::filesystem::path fresh_dir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("ludo-server-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::unique_ptr<ServerProcess> start_server(const std::filesystem::path& db) {
    // The test's clients play as fast as the rules allow, all from one address.
    return std::make_unique<ServerProcess>(LUDO_SERVER_BINARY, std::vector<std::string>{"--port", "0", "--db", db.string(),
                                                                                         "--message-rate", "100000",
                                                                                         "--join-attempts", "1000"});
}

struct Player {
    explicit Player(net::io_context& io) : ws(std::make_unique<WsClient>(io)) {}

    // Every message read goes through here: events in order, none twice.
    void take(const Json& m) {
        if (m["t"] == "event") {
            const std::int64_t n = m["n"];
            ASSERT_EQ(n, last_event + 1) << seat << ": events in order, none lost, none twice";
            last_event = n;
            events[n] = m.dump();
            if (m["e"] == "started") started = m;
            if (m["e"] == "ended") ended = m;
            if (m["e"] == "rolled") rolled.push_back(m);
            if (m["e"] == "turn") on_turn = m["seat"];
        } else if (m["t"] == "resumed") {
            last_command = m["last_command"];
            for (const Json& e : m["events"]) ASSERT_NO_FATAL_FAILURE(take(e));
        } else if (m["t"] == "snapshot") {
            last_command = m["last_command"];
            last_event = m["last_event"];
        } else if (m["t"] == "welcome") {
            code = m["code"];
            seat = m["seat"];
            token = m["token"];
        }
    }
    // Sends a command and reads up to its answer.
    Json command(Json j, std::int64_t id = 0) {
        j["id"] = id ? id : next_id++;
        EXPECT_TRUE(ws->send(j));
        for (int k = 0; k < 500; ++k) {
            const auto m = ws->read();
            if (!m) return Json();
            take(*m);
            if (m->contains("id") && (*m)["id"] == j["id"] && (*m)["t"] != "event") return *m;
        }
        return Json();
    }
    void catch_up(std::int64_t n) {
        for (int k = 0; k < 2000 && last_event < n; ++k) {
            const auto m = ws->read();
            if (!m) return;
            take(*m);
        }
    }
    // After a roll of its own: whether the roll left the seat a pawn to choose.
    bool must_choose() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            const Json e = Json::parse(it->second);
            if (e["e"] == "moved" || e["e"] == "lost_turn") return false;
            if (e["e"] == "rolled") return true;
        }
        return false;
    }

    std::unique_ptr<WsClient> ws;
    std::string code, seat, token, on_turn;
    std::int64_t next_id = 1, last_event = 0, last_command = 0;
    std::map<std::int64_t, std::string> events;
    std::vector<Json> rolled;
    Json started, ended;
};

class ServerEndToEnd : public ::testing::Test {
protected:
    Player& by_seat(const std::string& seat) {
        for (auto& p : players)
            if (p->seat == seat) return *p;
        return *players.front();
    }
    std::int64_t newest() const {
        std::int64_t n = 0;
        for (const auto& p : players) n = std::max(n, p->last_event);
        return n;
    }
    void everyone_catches_up() {
        const std::int64_t n = newest();
        for (auto& p : players) ASSERT_NO_FATAL_FAILURE(p->catch_up(n));
    }
    // The seat on turn rolls and, when it has to, moves the first pawn the server takes.
    void play_turn() {
        Player& p = by_seat(players.front()->on_turn);
        const Json a = p.command({{"t", "roll"}});
        ASSERT_EQ(a.value("t", ""), "ack") << a.dump();
        if (p.must_choose()) {
            bool moved = false;
            for (int k = 0; k < 4 && !moved; ++k) moved = p.command({{"t", "move"}, {"pawn", k}}).value("t", "") == "ack";
            ASSERT_TRUE(moved);
        }
        ASSERT_NO_FATAL_FAILURE(everyone_catches_up());
    }
    bool match_over() const { return !players.front()->ended.is_null(); }

    net::io_context io;
    std::vector<std::unique_ptr<Player>> players;
};

TEST_F(ServerEndToEnd, AMatchPlaysToItsEndThroughASigkillAndRestart) {
    const auto dir = fresh_dir("e2e");
    auto server = start_server(dir / "rooms.sqlite");
    ASSERT_NE(server->port, 0) << server->first_line;

    for (int k = 0; k < 3; ++k) {
        players.push_back(std::make_unique<Player>(io));
        ASSERT_TRUE(players.back()->ws->connect(server->port));
    }
    Json hello = players[0]->command({{"t", "create"}, {"v", 1}, {"name", "Asha"}, {"avatar", "avatar_3"}});
    ASSERT_EQ(hello["t"], "welcome");
    for (std::size_t k = 1; k < players.size(); ++k) {
        const Json w = players[k]->command({{"t", "join"}, {"v", 1}, {"code", players[0]->code}, {"name", k == 1 ? "Ravi" : "Mina"},
                                            {"avatar", "avatar_1"}});
        ASSERT_EQ(w["t"], "welcome") << w.dump();
        players[k]->catch_up(players[k]->last_event + 1);   // its own joined, after the snapshot
    }
    ASSERT_EQ(players[0]->command({{"t", "start"}})["t"], "ack");
    ASSERT_NO_FATAL_FAILURE(everyone_catches_up());

    for (int turn = 0; turn < 40 && !match_over(); ++turn) ASSERT_NO_FATAL_FAILURE(play_turn());
    ASSERT_FALSE(match_over());

    // The seat on turn sends its roll and the server is killed at once: the roll
    // may or may not have been stored. Nothing of the process runs on.
    Player& roller = by_seat(players.front()->on_turn);
    const std::int64_t roll_id = roller.next_id++;
    ASSERT_TRUE(roller.ws->send({{"t", "roll"}, {"id", roll_id}}));
    server->stop(SIGKILL);
    for (auto& p : players) p->ws->close();

    server = start_server(dir / "rooms.sqlite");
    ASSERT_NE(server->port, 0) << server->first_line;
    EXPECT_NE(server->first_line.find(", 1 rooms"), std::string::npos) << server->first_line;
    // Every client rejoins with what it kept: the code, its token, the last event it saw.
    for (auto& p : players) {
        p->ws = std::make_unique<WsClient>(io);
        ASSERT_TRUE(p->ws->connect(server->port));
        const Json a = p->command({{"t", "rejoin"}, {"v", 1}, {"code", p->code}, {"token", p->token}, {"last_event", p->last_event}});
        ASSERT_EQ(a["t"], "resumed") << a.dump();
    }
    ASSERT_NO_FATAL_FAILURE(everyone_catches_up());
    // The roll sent again, with its id: applied once, whether or not it was stored before the kill.
    const bool was_applied = roller.last_command >= roll_id;
    const std::size_t rolls_before = roller.rolled.size();
    const Json again = roller.command({{"t", "roll"}}, roll_id);
    ASSERT_EQ(again["t"], "ack") << again.dump();
    EXPECT_EQ(again.value("dup", false), was_applied);
    EXPECT_EQ(roller.rolled.size(), rolls_before + (was_applied ? 0 : 1));
    if (roller.must_choose() && roller.on_turn == roller.seat) {
        bool moved = false;
        for (int k = 0; k < 4 && !moved; ++k) moved = roller.command({{"t", "move"}, {"pawn", k}}).value("t", "") == "ack";
    }
    ASSERT_NO_FATAL_FAILURE(everyone_catches_up());

    for (int turn = 0; turn < 5000 && !match_over(); ++turn) ASSERT_NO_FATAL_FAILURE(play_turn());
    ASSERT_TRUE(match_over());
    ASSERT_NO_FATAL_FAILURE(everyone_catches_up());

    // Every client saw the same events from the one it joined at, and checks every roll.
    for (const auto& p : players) {
        for (const auto& [n, text] : p->events) EXPECT_EQ(text, players[0]->events.at(n)) << p->seat << " event " << n;
        EXPECT_EQ(p->ended, players[0]->ended);
        const auto seed = online::from_hex<32>(p->ended["seed"].get<std::string>());
        ASSERT_TRUE(seed);
        EXPECT_EQ(online::to_hex(online::commitment(*seed)), p->started["commitment"]);
        ASSERT_GT(p->rolled.size(), 40u);
        for (const Json& r : p->rolled)
            EXPECT_EQ(r["face"], online::face_of_roll(*seed, r["roll"].get<std::uint64_t>())) << "roll " << r["roll"];
    }
    EXPECT_EQ(players[0]->ended["places"].size(), 3u);
    std::filesystem::remove_all(dir);
}

TEST_F(ServerEndToEnd, WhatAClientMustNotSendIsRefusedAndTheServerGoesOn) {
    const auto dir = fresh_dir("refused");
    auto server = start_server(dir / "rooms.sqlite");
    ASSERT_NE(server->port, 0) << server->first_line;
    players.push_back(std::make_unique<Player>(io));
    Player& p = *players.back();
    ASSERT_TRUE(p.ws->connect(server->port));
    ASSERT_TRUE(p.ws->send_text("{\"t\":\"roll\""));
    EXPECT_EQ(p.ws->read().value_or(Json())["code"], "bad_message");
    ASSERT_TRUE(p.ws->send_text(R"({"t":"create","v":7,"id":1,"name":"Asha","avatar":"avatar_3"})"));
    EXPECT_EQ(p.ws->read().value_or(Json())["code"], "version");
    EXPECT_FALSE(p.ws->read()) << "an unknown version closes the connection";

    // A frame over 1024 bytes closes the connection; the next client is served as ever.
    players.push_back(std::make_unique<Player>(io));
    Player& q = *players.back();
    ASSERT_TRUE(q.ws->connect(server->port));
    ASSERT_TRUE(q.ws->send_text(std::string(2000, ' ')));
    EXPECT_FALSE(q.ws->read());
    players.push_back(std::make_unique<Player>(io));
    Player& r = *players.back();
    ASSERT_TRUE(r.ws->connect(server->port));
    EXPECT_EQ(r.command({{"t", "create"}, {"v", 1}, {"name", "Asha"}, {"avatar", "avatar_3"}})["t"], "welcome");
    std::filesystem::remove_all(dir);
}

TEST_F(ServerEndToEnd, AnAddressHasOneBucketOfJoinAttemptsWhicheverThreadTakesThem) {
    // Four threads; each create goes to the next one, each connection is read on the next one.
    const auto dir = fresh_dir("attempts");
    ServerProcess server(LUDO_SERVER_BINARY, {"--port", "0", "--db", (dir / "rooms.sqlite").string(), "--threads", "4",
                                              "--join-attempts", "3"});
    ASSERT_NE(server.port, 0) << server.first_line;
    std::vector<std::string> answers;
    for (int k = 0; k < 4; ++k) {
        players.push_back(std::make_unique<Player>(io));
        ASSERT_TRUE(players.back()->ws->connect(server.port));
        const Json answer = players.back()->command({{"t", "create"}, {"v", 1}, {"name", "Asha"}, {"avatar", "avatar_3"}});
        answers.push_back(answer["t"] == "welcome" ? "welcome" : answer.value("code", "none"));
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"welcome", "welcome", "welcome", "rate_limited"}));
    // A join of a room on another thread is counted in the same bucket.
    players.push_back(std::make_unique<Player>(io));
    ASSERT_TRUE(players.back()->ws->connect(server.port));
    EXPECT_EQ(players.back()->command({{"t", "join"}, {"v", 1}, {"code", players[0]->code}, {"name", "Ben"}, {"avatar", "avatar_1"}})["code"],
              "rate_limited");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace server_test
