#pragma once
// ludo-server's network side: a few threads, each with its own io_context,
// its own hub and its own rooms (a room lives on the thread its code names),
// a WebSocket session per connection (Boost.Beast) on the thread that
// accepted it, each hub ticked ten times a second, and the room store
// flushed before anything a moment made is sent.
//
// A connection's messages go to the hub of the thread that accepted it until
// it creates a room (made on each thread in turn) or joins or rejoins one of
// another thread; that hub then takes it on, and what it is sent is handed
// back to the connection's own thread.
#include <utility>   // before Asio: Boost 1.74 uses std::exchange without it under C++20

#include <boost/asio.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "online/hub.h"
#include "server/room_store.h"

namespace server {

struct Options {
    std::string bind = "127.0.0.1";
    unsigned short port = 8765;          // 0: a free port, printed
    std::string db = "ludo-rooms.sqlite";
    bool behind_proxy = false;           // the address is the last of X-Forwarded-For
    int threads = 4;                     // each with its share of the rooms
    online::Limits limits;
};

class Session;

class Server {
public:
    explicit Server(const Options& options);
    ~Server();
    // The port it listens on (the one chosen, for port 0).
    unsigned short port() const;
    // Runs until SIGINT or SIGTERM.
    void run();

    // From the sessions, on their own thread.
    void opened(std::uint64_t id, std::shared_ptr<Session> session, std::string address);
    void received(std::uint64_t id, std::string_view text);
    void closed(std::uint64_t id);
    bool behind_proxy() const { return options_.behind_proxy; }

private:
    // One thread's part: its connections' sessions, its rooms' hub and log.
    struct Shard {
        Shard(Server& server, std::size_t index);
        Server& server;
        std::size_t index;
        boost::asio::io_context io{1};
        boost::asio::steady_timer ticker{io};
        online::SystemRandom random;
        RoomLog log;
        online::Hub hub;
        std::unordered_map<std::uint64_t, std::shared_ptr<Session>> sessions;   // those accepted here
        std::unordered_map<std::uint64_t, std::size_t> moved;   // connections another hub took on, and whose
        online::Output pending;
        bool delivery_posted = false;
        int commits_in_flight = 0;   // moments waiting on the writer thread, sent in order
        std::thread thread;
    };

    void accept();
    void tick(Shard& shard);
    // The hub's part of a message, a loss, on the shard it is on.
    void hub_received(Shard& shard, std::uint64_t id, std::string text);
    void hub_closed(Shard& shard, std::uint64_t id);
    void hub_take(Shard& shard, std::uint64_t id, std::string address, std::string text);
    // What the hub said in answer to everything that has come in since the
    // last delivery goes out together, after one commit of the store.
    void deliver_soon(Shard& shard);
    void deliver(Shard& shard, online::Output& out);
    void send_out(Shard& shard, online::Output& out);
    // On a connection's own shard.
    void send_here(Shard& shard, std::vector<std::pair<online::ConnId, std::string>>& sends,
                   std::vector<std::pair<online::ConnId, int>>& closes);
    std::size_t shard_of_code(const std::string& code) const;
    Shard& home_of(std::uint64_t id) { return *shards_[id % shards_.size()]; }
    static std::int64_t now_ms();

    Options options_;
    RoomStore store_;
    online::JoinAttempts join_attempts_;   // one bucket an address, whichever thread its room is on
    std::vector<std::unique_ptr<Shard>> shards_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer accept_retry_;
    boost::asio::signal_set signals_;
    std::uint64_t accepted_ = 0;
    std::atomic<std::size_t> next_room_shard_{0};
};

}  // namespace server
