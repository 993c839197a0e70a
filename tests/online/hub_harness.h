/*
 * Runs the online hub inside the test process, with maps and vectors where a server would have
 * sockets and a database. Commands, connections and ticks go into the hub with the current `now`,
 * and what it writes into an Output passes through `deliver`, which files each text in its
 * client's inbox and keeps that client's seat, token and event number up to date. Time moves only
 * in `advance`, so a test decides exactly when a timeout can fall. The store and the random source
 * outlive a hub, which lets `restart` build a new one from the stored rooms.
 */
#pragma once
// The hub driven as the server drives it, on a virtual clock: clients are
// connection ids that send texts and read what the hub sent them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "online/hub.h"

namespace online_test {

using online::Json;

// The same seed and the same order of calls give the same bytes, so a failing test fails again in
// the same way.
class SeededRandom final : public online::RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    void fill(std::span<std::uint8_t> out) override {
        for (auto& b : out) b = static_cast<std::uint8_t>(engine_());
    }

private:
    std::mt19937_64 engine_;
};

class MemoryStore final : public online::Store {
public:
    void event(const online::StoredEvent& e) override { events[e.code].push_back(e); }
    void answer(const online::StoredAnswer& a) override {
        auto& list = answers[a.code];
        // An answer replaces the seat's earlier one, so a room holds at most one for each seat,
        // while its events only accumulate until the room closes.
        std::erase_if(list, [&](const online::StoredAnswer& b) { return b.seat == a.seat; });
        list.push_back(a);
    }
    void room_closed(const std::string& code) override {
        events.erase(code);
        answers.erase(code);
    }
    std::map<std::string, std::vector<online::StoredEvent>> events;
    std::map<std::string, std::vector<online::StoredAnswer>> answers;
};

class HubTest : public ::testing::Test {
protected:
    struct Client {
        online::ConnId conn = 0;
        std::vector<Json> inbox;
        bool closed = false;
        int close_code = 0;
        std::string code, seat, token;
        std::int64_t next_id = 1;
        // Number of the newest event this client knows of; `deliver` expects the next live event
        // to be exactly one higher.
        std::int64_t last_event = 0;
        bool answers_pings = true;   // false: a client gone silent, its connection half-open
    };

    HubTest() : hub(std::make_unique<online::Hub>(random, &store)) {}

    // The server killed and started again: every connection is gone, and a
    // new hub reads every room back from the store.
    void restart() {
        // Clients from before the restart stay closed; a test has to `connect` again to go on.
        for (auto& [conn, c] : clients) c.closed = true;
        hub = std::make_unique<online::Hub>(random, &store);
        online::Output out;
        // The loop walks a copy, so it stays valid even if the hub writes to the store while
        // restoring.
        const auto events = store.events;
        for (const auto& [code, list] : events) hub->restore(code, list, store.answers[code], now, out);
        deliver(out);
    }

    Client& connect(const std::string& address = "127.0.0.1") {
        // Ids count up from 1 and are not reused, even across a restart. The returned reference
        // stays valid as more clients connect, because map entries do not move.
        auto& c = clients[++last_conn];
        c.conn = last_conn;
        hub->opened(c.conn, address, now);
        return c;
    }
    void deliver(online::Output& out) {
        std::vector<online::ConnId> pongs;
        for (auto& [conn, text] : out.sends) {
            ASSERT_LE(text.size(), online::kMaxServerMessage);
            Json j = Json::parse(text);
            Client& c = clients[conn];
            if (c.closed) continue;
            if (j["t"] == "event") {
                // After event 4 only 5 passes. The number is taken over even on a mismatch, so one
                // gap is reported once and not for every later event.
                EXPECT_EQ(j["n"].get<std::int64_t>(), c.last_event + 1) << "events arrive numbered, with no gap";
                c.last_event = j["n"].get<std::int64_t>();
            }
            if (j["t"] == "resumed")
                for (const Json& e : j["events"]) c.last_event = e["n"].get<std::int64_t>();
            // A snapshot stands in for the events before it, so counting goes on from the number
            // it names.
            if (j["t"] == "snapshot") c.last_event = j["last_event"].get<std::int64_t>();
            if (j["t"] == "welcome") {
                c.code = j["code"];
                c.seat = j["seat"];
                c.token = j["token"];
            }
            if (j["t"] == "ping" && c.answers_pings) pongs.push_back(conn);
            c.inbox.push_back(std::move(j));
        }
        // Closes are applied after the sends, so a last message sent along with a close still
        // reaches the inbox.
        for (auto& [conn, code] : out.closes) {
            clients[conn].closed = true;
            clients[conn].close_code = code;
        }
        // Pongs wait until this output is fully handled, since each one calls the hub again and
        // delivers its answer through a nested `deliver`.
        out = {};
        for (online::ConnId conn : pongs) {
            if (clients[conn].closed) continue;
            online::Output answer;
            hub->received(conn, R"({"t":"pong","ts":0})", now, answer);
            deliver(answer);
        }
    }
    void send_text(Client& c, const std::string& text) {
        online::Output out;
        hub->received(c.conn, text, now, out);
        deliver(out);
    }
    // A command with the client's next id (or `id`); returns the answer to it.
    Json command(Client& c, Json j, std::int64_t id = 0) {
        // An explicit id leaves `next_id` alone, so a test can repeat an earlier command's id.
        j["id"] = id ? id : c.next_id++;
        const std::size_t before = c.inbox.size();
        send_text(c, j.dump());
        for (std::size_t k = before; k < c.inbox.size(); ++k) {
            const Json& m = c.inbox[k];
            if (m.contains("id") && m["id"] == j["id"] && m["t"] != "event") return m;
        }
        // With no answer the result is a null Json, which fails the callers' comparisons.
        return Json();
    }
    void drop(Client& c) {
        online::Output out;
        hub->closed(c.conn, now, out);
        // Marked closed before delivery, so whatever the hub still addresses to this connection is
        // discarded.
        c.closed = true;
        deliver(out);
    }
    void advance(std::int64_t ms) {
        // The server ticks ten times a second.
        const std::int64_t end = now + ms;
        while (now < end) {
            // The last step is cut short to land on `end`: 250 ms gives ticks after 100, 200 and
            // 250.
            now = std::min(end, now + 100);
            online::Output out;
            hub->tick(now, out);
            deliver(out);
        }
    }
    Client& create(const std::string& name = "Asha") {
        Client& c = connect();
        const Json a = command(c, {{"t", "create"}, {"v", 1}, {"name", name}, {"avatar", "avatar_3"}});
        EXPECT_EQ(a["t"], "welcome");
        return c;
    }
    Client& join(const Client& host, const std::string& name) {
        Client& c = connect();
        const Json a = command(c, {{"t", "join"}, {"v", 1}, {"code", host.code}, {"name", name}, {"avatar", "avatar_1"}});
        EXPECT_EQ(a["t"], "welcome") << a.dump();
        return c;
    }
    // Events of kind `e` a client received.
    static std::vector<Json> events(const Client& c, const std::string& e) {
        std::vector<Json> out;
        for (const Json& m : c.inbox) {
            if (m["t"] == "event" && m["e"] == e) out.push_back(m);
            // Replayed events count as well as live ones, so an event received both ways is listed
            // twice.
            if (m["t"] == "resumed")
                for (const Json& x : m["events"])
                    if (x["e"] == e) out.push_back(x);
        }
        return out;
    }
    // The room must exist, as the pointer is not checked. Fetch it again after `restart`, which
    // replaces the hub.
    const online::Room& room(const Client& c) { return *hub->room(c.code); }

    static std::string ack_of(const Json& answer) {
        // The fallback is not JSON, so comparing it with a dumped answer always fails and shows in
        // the message.
        return answer.is_object() && answer.contains("id") ? online::ack_text(answer["id"].get<std::int64_t>(), false) : "an ack";
    }
    // The seat on turn plays: rolls, and moves its first legal pawn when it has to choose.
    void play_turn(std::map<std::string, Client*>& by_seat) {
        // `r` is read again after each step to see the room's current state, while `seat` is a
        // copy that remembers who began the turn. `by_seat` needs an entry for that seat, or `at`
        // throws.
        const online::Room& r = *hub->room(by_seat.begin()->second->code);
        const std::string seat(online::seat_name(r.match.turn));
        Client& c = *by_seat.at(seat);
        advance(150);   // people tap a few times a second, well inside the rate limit
        // The ticks in `advance` can themselves change the turn or the stage; then there is
        // nothing to roll.
        if (std::string(online::seat_name(r.match.turn)) != seat || r.stage != online::Stage::roll) return;
        const Json answer = command(c, {{"t", "roll"}});
        ASSERT_EQ(answer.dump(), ack_of(answer)) << seat << " " << (c.inbox.empty() ? "" : c.inbox.back().dump()) << " closed " << c.closed;
        // A roll may end the turn at once, so a pawn is moved only if the same seat still has a
        // choice to make.
        if (r.phase == online::Phase::match && r.stage == online::Stage::move && std::string(online::seat_name(r.match.turn)) == seat) {
            advance(150);
            for (int k = 0; k < 4; ++k)
                if (rules::may_move(r.match, k, r.face)) {
                    ASSERT_EQ(command(c, {{"t", "move"}, {"pawn", k}})["t"], "ack");
                    break;
                }
        }
    }

    SeededRandom random{7};
    MemoryStore store;
    // Declared after `random` and `store`, which it uses: they are built before it and destroyed
    // after it.
    std::unique_ptr<online::Hub> hub;
    std::map<online::ConnId, Client> clients;
    online::ConnId last_conn = 0;
    std::int64_t now = 1'000'000;
};

}  // namespace online_test
