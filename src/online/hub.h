#pragma once
// Every room of a server and the connections to them, as a state machine
// under a clock it is handed: no threads, no sockets. The server feeds it
// each connection's opening, text frames and loss, and calls tick() now and
// then; the hub answers with texts to send and connections to close, and
// writes every event and every answer to the store before they are sent.
// Tests drive it the same way with a virtual clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "online/computer_seat.h"
#include "online/dice.h"
#include "online/protocol.h"
#include "online/room.h"

namespace online {

// What the hub has stored, as the store keeps it.
struct StoredEvent {
    std::string code;
    std::int64_t n = 0;
    std::int64_t at = 0;
    std::string body;    // the event's JSON text, as sent
    std::string secret;  // never sent: a joiner's token hash, the match's seed
};
struct StoredAnswer {
    std::string code;
    int seat = 0;
    std::int64_t id = 0;
    std::string answer;
};

class Store {
public:
    virtual ~Store() = default;
    virtual void event(const StoredEvent& e) = 0;
    virtual void answer(const StoredAnswer& a) = 0;
    virtual void room_closed(const std::string& code) = 0;
};

struct Output {
    std::vector<std::pair<ConnId, std::string>> sends;
    std::vector<std::pair<ConnId, int>> closes;   // after the sends to it
};

// What one connection and one address may send: the protocol's figures by default.
struct Limits {
    double messages_per_second = 20;   // a burst of twice as many
    double join_attempts = 10;         // a bucket per address...
    std::int64_t join_refill_ms = 6000;  // ...refilled one attempt at a time
};

// Each address's bucket of creates, joins and rejoins. Hubs on several
// threads (a server's rooms shared out among them) may share one, so that an
// address has one bucket whichever room it tries.
class JoinAttempts {
public:
    // Whether the address may make one more; takes it.
    bool take(const std::string& address, const Limits& limits, std::int64_t now);
    // Forgets the addresses whose bucket is full again.
    void sweep(std::int64_t now);

private:
    struct Bucket {
        double tokens = 0;
        std::int64_t at = 0;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

class Hub {
public:
    Hub(RandomSource& random, Store* store, Limits limits = {});

    void opened(ConnId conn, std::string address, std::int64_t now);
    void received(ConnId conn, std::string_view text, std::int64_t now, Output& out);
    // The connection is gone (closed by either side, or broken).
    void closed(ConnId conn, std::int64_t now, Output& out);
    // Timers: turns, computer seats, holds, the host, heartbeats, rooms to close.
    void tick(std::int64_t now, Output& out);

    // A room read back from the store, its events in order; its people are away until they rejoin.
    void restore(const std::string& code, const std::vector<StoredEvent>& events, const std::vector<StoredAnswer>& answers,
                 std::int64_t now, Output& out);

    // For a server that shares its rooms out among threads by code: the codes
    // this hub may give new rooms (every one, unless told).
    void own_codes(std::function<bool(const std::string&)> owns) { owns_ = std::move(owns); }
    void share_join_attempts(JoinAttempts& shared) { join_attempts_ = &shared; }
    // Whether the connection holds a seat here.
    bool seated(ConnId conn) const;
    // Lets a seatless connection go without a word, for another hub to take it
    // on (a join of a room there): its address, or nothing if it is not here.
    std::optional<std::string> hand_over(ConnId conn);

    std::size_t room_count() const { return rooms_.size(); }
    std::size_t connection_count() const { return conns_.size(); }
    const Room* room(const std::string& code) const;

private:
    struct Conn {
        std::string address;
        std::int64_t last_received = 0;
        std::int64_t last_sent = 0;
        std::string room;   // with `seat`, the seat the connection holds; empty: none
        int seat = 0;
        std::int64_t seatless_since = 0;
        int bad_messages = 0;
        double rate_tokens = 0;
        std::int64_t rate_at = 0;
    };
    void send(ConnId conn, std::string text, std::int64_t now, Output& out);
    void close(ConnId conn, int code, std::int64_t now, Output& out);
    void emit(Room& room, Json event, const std::string& secret, std::int64_t now, Output& out);
    void answer(Room& room, int seat, ConnId conn, std::int64_t id, std::string text, std::int64_t now, Output& out);
    bool take_join_attempt(const std::string& address, std::int64_t now);

    void create(ConnId conn, const Command& c, std::int64_t now, Output& out);
    void join(ConnId conn, const Command& c, std::int64_t now, Output& out);
    void rejoin(ConnId conn, const Command& c, std::int64_t now, Output& out);
    void remember_seating(Room& room, int seat, std::int64_t id);
    void catch_up(ConnId conn, Room& room, int seat, std::optional<std::int64_t> id, std::int64_t last_event,
                  std::int64_t now, Output& out);
    // A seated command: an error code, or empty for done (its events emitted).
    std::string seated(Room& room, int seat, ConnId conn, const Command& c, std::int64_t now, Output& out);

    void roll(Room& room, bool by_timer, std::int64_t now, Output& out);
    void move(Room& room, int pawn, const char* by, std::int64_t now, Output& out);
    void next_turn(Room& room, std::int64_t now, Output& out);
    void pass_host(Room& room, std::int64_t now, Output& out);
    void close_room(Room& room, const char* reason, std::int64_t now, Output& out);
    void tick_room(Room& room, std::int64_t now, Output& out);
    std::string new_code();

    RandomSource& random_;
    Store* store_;
    Limits limits_;
    ComputerSeats computers_;
    std::unordered_map<ConnId, Conn> conns_;
    std::unordered_map<std::string, std::unique_ptr<Room>> rooms_;
    JoinAttempts own_join_attempts_;
    JoinAttempts* join_attempts_ = &own_join_attempts_;
    std::int64_t last_sweep_ = 0;
    std::function<bool(const std::string&)> owns_;
};

}  // namespace online
