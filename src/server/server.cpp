#include "server/server.h"

#include <chrono>
#include <iostream>

#include "server/session.h"

namespace server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

Server::Server(const Options& options)
    : options_(options),
      acceptor_(io_),
      ticker_(io_),
      accept_retry_(io_),
      signals_(io_, SIGINT, SIGTERM),
      store_(options.db),
      hub_(random_, &store_, options.limits) {
    const tcp::endpoint at(net::ip::make_address(options.bind), options.port);
    acceptor_.open(at.protocol());
    acceptor_.set_option(net::socket_base::reuse_address(true));
    acceptor_.bind(at);
    acceptor_.listen(net::socket_base::max_listen_connections);
    // Every room of the log, where it stood; a room whose log cannot be read is left out, said so.
    online::Output ignored;
    for (auto& [code, room] : store_.load()) {
        try {
            hub_.restore(code, room.events, room.answers, now_ms(), ignored);
        } catch (const std::exception& e) {
            std::cerr << "ludo-server: room " << code << " left out: its log cannot be read (" << e.what() << ")\n";
        }
    }
    store_.flush();
}

Server::~Server() {
    for (auto& [id, session] : sessions_) session->drop();
}

unsigned short Server::port() const { return acceptor_.local_endpoint().port(); }

std::int64_t Server::now_ms() {
    // The wall clock: a seat's hold and a turn's time go on across a restart.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Server::run() {
    std::cout << "ludo-server: listening on " << options_.bind << ":" << port() << ", " << hub_.room_count() << " rooms"
              << std::endl;
    accept();
    tick();
    signals_.async_wait([this](const boost::system::error_code&, int) { io_.stop(); });
    io_.run();
}

void Server::accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors, most likely: try again in a moment rather than spin.
            accept_retry_.expires_after(std::chrono::milliseconds(100));
            accept_retry_.async_wait([this](const boost::system::error_code& e) {
                if (!e) accept();
            });
            return;
        }
        {
            // Each message is small and answered at once: no waiting to fill a segment.
            boost::system::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<Session>(std::move(socket), *this, ++next_id_)->start();
        }
        accept();
    });
}

void Server::tick() {
    hub_.tick(now_ms(), pending_);
    deliver_soon();
    ticker_.expires_after(std::chrono::milliseconds(100));
    ticker_.async_wait([this](const boost::system::error_code& ec) {
        if (!ec) tick();
    });
}

void Server::deliver_soon() {
    if (delivery_posted_) return;
    delivery_posted_ = true;
    // Posted behind the reads already done: under load one commit covers many commands.
    net::post(io_, [this] {
        delivery_posted_ = false;
        online::Output out = std::move(pending_);
        pending_ = {};
        deliver(out);
    });
}

void Server::deliver(online::Output& out) {
    // Stored before it is sent: a client never sees an event the log could lose.
    store_.flush();
    for (auto& [id, text] : out.sends)
        if (auto it = sessions_.find(id); it != sessions_.end()) it->second->send(std::move(text));
    for (auto& [id, code] : out.closes)
        if (auto it = sessions_.find(id); it != sessions_.end()) it->second->close(code);
}

void Server::opened(std::uint64_t id, std::shared_ptr<Session> session, std::string address) {
    sessions_[id] = std::move(session);
    hub_.opened(id, std::move(address), now_ms());
}

void Server::received(std::uint64_t id, std::string_view text) {
    hub_.received(id, text, now_ms(), pending_);
    deliver_soon();
}

void Server::closed(std::uint64_t id) {
    sessions_.erase(id);
    hub_.closed(id, now_ms(), pending_);
    deliver_soon();
}

}  // namespace server
