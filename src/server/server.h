#pragma once
// ludo-server's network side: one io_context thread, a WebSocket session per
// connection (Boost.Beast), the hub ticked ten times a second, and the room
// store flushed before anything a moment made is sent.
#include <utility>   // before Asio: Boost 1.74 uses std::exchange without it under C++20

#include <boost/asio.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "online/hub.h"
#include "server/room_store.h"

namespace server {

struct Options {
    std::string bind = "127.0.0.1";
    unsigned short port = 8765;          // 0: a free port, printed
    std::string db = "ludo-rooms.sqlite";
    bool behind_proxy = false;           // the address is the last of X-Forwarded-For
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

    // From the sessions.
    void opened(std::uint64_t id, std::shared_ptr<Session> session, std::string address);
    void received(std::uint64_t id, std::string_view text);
    void closed(std::uint64_t id);
    bool behind_proxy() const { return options_.behind_proxy; }

private:
    void accept();
    void tick();
    // What the hub said in answer to everything that has come in since the
    // last delivery goes out together, after one commit of the store.
    void deliver_soon();
    void deliver(online::Output& out);
    static std::int64_t now_ms();

    Options options_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer ticker_;
    boost::asio::steady_timer accept_retry_;
    boost::asio::signal_set signals_;
    online::SystemRandom random_;
    RoomStore store_;
    online::Hub hub_;
    std::unordered_map<std::uint64_t, std::shared_ptr<Session>> sessions_;
    std::uint64_t next_id_ = 0;
    online::Output pending_;
    bool delivery_posted_ = false;
};

}  // namespace server
