#include "server/server.h"

#include <chrono>
#include <iostream>

#include "online/protocol.h"
#include "server/session.h"

namespace server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

Server::Shard::Shard(Server& s, std::size_t k) : server(s), index(k), log(s.store_), hub(random, &log, s.options_.limits) {}

Server::Server(const Options& options)
    : options_(options),
      store_(options.db),
      shards_([this] {
          std::vector<std::unique_ptr<Shard>> shards;
          for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(1, options_.threads)); ++k)
              shards.push_back(std::make_unique<Shard>(*this, k));
          return shards;
      }()),
      acceptor_(shards_.front()->io),
      accept_retry_(shards_.front()->io),
      signals_(shards_.front()->io, SIGINT, SIGTERM) {
    for (auto& shard : shards_) {
        shard->hub.share_join_attempts(join_attempts_);
        shard->hub.own_codes([this, k = shard->index](const std::string& code) { return shard_of_code(code) == k; });
    }
    const tcp::endpoint at(net::ip::make_address(options.bind), options.port);
    acceptor_.open(at.protocol());
    acceptor_.set_option(net::socket_base::reuse_address(true));
    acceptor_.bind(at);
    acceptor_.listen(net::socket_base::max_listen_connections);
    // Every room of the log, where it stood, on the thread its code names; a
    // room whose log cannot be read is left out, said so.
    online::Output ignored;
    for (auto& [code, room] : store_.load()) {
        try {
            shards_[shard_of_code(code)]->hub.restore(code, room.events, room.answers, now_ms(), ignored);
        } catch (const std::exception& e) {
            std::cerr << "ludo-server: room " << code << " left out: its log cannot be read (" << e.what() << ")\n";
        }
    }
    for (auto& shard : shards_) shard->log.flush();
}

Server::~Server() {
    store_.stop_writing();
    for (auto& shard : shards_)
        for (auto& [id, session] : shard->sessions) session->drop();
}

unsigned short Server::port() const { return acceptor_.local_endpoint().port(); }

std::int64_t Server::now_ms() {
    // The wall clock: a seat's hold and a turn's time go on across a restart.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::size_t Server::shard_of_code(const std::string& code) const {
    // FNV-1a: the same code names the same thread in every run with as many threads.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : code) h = (h ^ c) * 16777619u;
    return h % shards_.size();
}

void Server::run() {
    std::size_t rooms = 0;
    for (auto& shard : shards_) rooms += shard->hub.room_count();
    std::cout << "ludo-server: listening on " << options_.bind << ":" << port() << ", " << rooms << " rooms, "
              << shards_.size() << " threads" << std::endl;
    net::post(shards_.front()->io, [this] { accept(); });
    signals_.async_wait([this](const boost::system::error_code&, int) {
        for (auto& shard : shards_) shard->io.stop();
        acceptor_.close();
        accept_retry_.cancel();
    });
    for (auto& shard : shards_) {
        Shard* s = shard.get();
        net::post(s->io, [this, s] { tick(*s); });
        s->thread = std::thread([s] { s->io.run(); });
    }
    for (auto& shard : shards_) shard->thread.join();
}

void Server::accept() {
    // Each connection on the next thread in turn: its reads and writes are done there.
    Shard& home = *shards_[accepted_ % shards_.size()];
    acceptor_.async_accept(home.io, [this, &home](boost::system::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors, most likely: try again in a moment rather than spin.
            accept_retry_.expires_after(std::chrono::milliseconds(100));
            accept_retry_.async_wait([this](const boost::system::error_code& e) {
                if (!e) accept();
            });
            return;
        }
        // An id whose remainder names the connection's own thread.
        const std::uint64_t id = (++accepted_) * shards_.size() + home.index;
        // Each message is small and answered at once: no waiting to fill a segment.
        boost::system::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        net::post(home.io, [this, id, s = std::make_shared<tcp::socket>(std::move(socket))]() mutable {
            std::make_shared<Session>(std::move(*s), *this, id)->start();
        });
        accept();
    });
}

void Server::tick(Shard& shard) {
    shard.hub.tick(now_ms(), shard.pending);
    deliver_soon(shard);
    shard.ticker.expires_after(std::chrono::milliseconds(100));
    shard.ticker.async_wait([this, &shard](const boost::system::error_code& ec) {
        if (!ec) tick(shard);
    });
}

void Server::opened(std::uint64_t id, std::shared_ptr<Session> session, std::string address) {
    Shard& home = home_of(id);
    home.sessions[id] = std::move(session);
    home.hub.opened(id, std::move(address), now_ms());
}

void Server::received(std::uint64_t id, std::string_view text) { hub_received(home_of(id), id, std::string(text)); }

void Server::closed(std::uint64_t id) {
    Shard& home = home_of(id);
    home.sessions.erase(id);
    hub_closed(home, id);
}

void Server::hub_received(Shard& shard, std::uint64_t id, std::string text) {
    if (auto it = shard.moved.find(id); it != shard.moved.end()) {
        Shard& to = *shards_[it->second];
        net::post(to.io, [this, &to, id, text = std::move(text)]() mutable { hub_received(to, id, std::move(text)); });
        return;
    }
    // A join or a rejoin of a room on another thread, by a connection without a seat here: that hub takes it on.
    // A new room goes to each thread in turn, so that every thread has its share.
    if ((text.find("join") != std::string::npos || text.find("create") != std::string::npos) && !shard.hub.seated(id)) {
        online::ReadError error;
        const auto command = online::read_command(text, error);
        if (command && (command->type == online::CommandType::join || command->type == online::CommandType::rejoin ||
                        command->type == online::CommandType::create)) {
            const std::size_t to_index = command->type == online::CommandType::create
                                             ? next_room_shard_.fetch_add(1, std::memory_order_relaxed) % shards_.size()
                                             : shard_of_code(command->code);
            if (to_index != shard.index) {
                if (auto address = shard.hub.hand_over(id)) {
                    shard.moved[id] = to_index;
                    Shard& home = home_of(id);
                    // The connection's own thread learns first, so that it never sends past the hub that has it.
                    if (&home != &shard && home.index != to_index)
                        net::post(home.io, [&home, id, to_index] {
                            if (auto m = home.moved.find(id); m != home.moved.end()) m->second = to_index;
                        });
                    Shard& to = *shards_[to_index];
                    net::post(to.io, [this, &to, id, address = std::move(*address), text = std::move(text)]() mutable {
                        hub_take(to, id, std::move(address), std::move(text));
                    });
                    return;
                }
            }
        }
    }
    shard.hub.received(id, text, now_ms(), shard.pending);
    deliver_soon(shard);
}

void Server::hub_take(Shard& shard, std::uint64_t id, std::string address, std::string text) {
    shard.moved.erase(id);
    shard.hub.opened(id, std::move(address), now_ms());
    shard.hub.received(id, text, now_ms(), shard.pending);
    deliver_soon(shard);
}

void Server::hub_closed(Shard& shard, std::uint64_t id) {
    if (auto it = shard.moved.find(id); it != shard.moved.end()) {
        Shard& to = *shards_[it->second];
        shard.moved.erase(it);
        net::post(to.io, [this, &to, id] { hub_closed(to, id); });
        return;
    }
    shard.hub.closed(id, now_ms(), shard.pending);
    deliver_soon(shard);
}

void Server::deliver_soon(Shard& shard) {
    if (shard.delivery_posted) return;
    shard.delivery_posted = true;
    // Posted behind the reads already done: under load one commit covers many commands.
    net::post(shard.io, [this, &shard] {
        shard.delivery_posted = false;
        online::Output out = std::move(shard.pending);
        shard.pending = {};
        deliver(shard, out);
    });
}

void Server::deliver(Shard& shard, online::Output& out) {
    if (out.sends.empty() && out.closes.empty()) return;
    if (shard.log.empty() && shard.commits_in_flight == 0) return send_out(shard, out);
    // Stored before it is sent: a client never sees an event the log could lose. The
    // thread goes on with other rooms meanwhile; what waits goes out in its order.
    ++shard.commits_in_flight;
    auto waiting = std::make_shared<online::Output>(std::move(out));
    shard.log.flush_then([this, &shard, waiting] {
        net::post(shard.io, [this, &shard, waiting] {
            --shard.commits_in_flight;
            send_out(shard, *waiting);
        });
    });
}

void Server::send_out(Shard& shard, online::Output& out) {
    // Each connection's part to its own thread, in order, its close after its sends.
    std::vector<online::Output> by_home(shards_.size());
    for (auto& send : out.sends) by_home[send.first % shards_.size()].sends.push_back(std::move(send));
    for (auto& close : out.closes) by_home[close.first % shards_.size()].closes.push_back(close);
    for (std::size_t k = 0; k < by_home.size(); ++k) {
        online::Output& part = by_home[k];
        if (part.sends.empty() && part.closes.empty()) continue;
        if (k == shard.index) {
            send_here(shard, part.sends, part.closes);
            continue;
        }
        Shard& home = *shards_[k];
        net::post(home.io, [this, &home, part = std::move(part)]() mutable { send_here(home, part.sends, part.closes); });
    }
}

void Server::send_here(Shard& shard, std::vector<std::pair<online::ConnId, std::string>>& sends,
                       std::vector<std::pair<online::ConnId, int>>& closes) {
    for (auto& [id, text] : sends)
        if (auto it = shard.sessions.find(id); it != shard.sessions.end()) it->second->send(std::move(text));
    for (auto& [id, code] : closes)
        if (auto it = shard.sessions.find(id); it != shard.sessions.end()) it->second->close(code);
}

}  // namespace server
