#pragma once
// One client's WebSocket: the upgrade, frames of at most 1024 bytes read one
// at a time, the texts to write gathered into one send a moment (a client
// that lets more than 256 KiB pile up is closed), and the close with a code.
#include <utility>   // before Beast: Boost 1.74 uses std::exchange without it under C++20

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class Server;

// A TCP stream under the WebSocket whose writes are gathered: every frame
// written in one moment (the session's texts, and the WebSocket's own pongs
// and close) goes out in one send, in the order written. A write completes
// once its bytes are queued.
class GatheredStream {
public:
    using executor_type = boost::beast::tcp_stream::executor_type;
    using next_layer_type = boost::beast::tcp_stream;

    explicit GatheredStream(boost::asio::ip::tcp::socket socket) : next_(std::move(socket)) {}
    executor_type get_executor() noexcept { return next_.get_executor(); }
    next_layer_type& next_layer() noexcept { return next_; }

    template <class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token) {
        return next_.async_read_some(buffers, std::forward<Token>(token));
    }
    template <class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
            [this](auto handler, const Buffers& b) {
                const std::size_t n = boost::asio::buffer_size(b);
                const auto at = out_.size();
                out_.resize(at + n);
                boost::asio::buffer_copy(boost::asio::buffer(out_.data() + at, n), b);
                flush_soon();
                boost::asio::post(next_.get_executor(), boost::beast::bind_front_handler(std::move(handler), failed_, failed_ ? 0 : n));
            },
            token, buffers);
    }

    // One unmasked text frame, as a server writes it.
    void write_text(std::string_view text);
    // Bytes queued and not yet sent.
    std::size_t queued() const { return out_.size() + sending_.size(); }
    // Forgets what is queued and has not started to go out.
    void drop_queued() { out_.clear(); }
    // Calls `done` once everything queued is sent (or cannot be).
    void when_sent(std::function<void()> done);
    // What the sends wait on keeps this stream's owner alive.
    void owned_by(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

private:
    void flush_soon();
    void flush();

    boost::beast::tcp_stream next_;
    std::string out_, sending_;
    bool flushing_ = false;
    boost::beast::error_code failed_;
    std::vector<std::function<void()>> when_sent_;
    std::weak_ptr<void> owner_;
};

// The WebSocket's close sends what is queued (its close frame last) before the TCP side is shut.
template <class Handler>
void async_teardown(boost::beast::role_type role, GatheredStream& stream, Handler&& handler) {
    auto h = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    stream.when_sent([role, &stream, h] { boost::beast::websocket::async_teardown(role, stream.next_layer().socket(), std::move(*h)); });
}
inline void teardown(boost::beast::role_type role, GatheredStream& stream, boost::beast::error_code& ec) {
    boost::beast::websocket::teardown(role, stream.next_layer().socket(), ec);
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(boost::asio::ip::tcp::socket socket, Server& server, std::uint64_t id);
    void start();
    void send(std::string_view text);
    void close(int code);
    // Ends the session without a word (the server is going down).
    void drop();

private:
    void on_request(boost::beast::error_code ec);
    void on_accept(boost::beast::error_code ec);
    void read();
    void on_read(boost::beast::error_code ec);
    void finish();

    boost::beast::websocket::stream<GatheredStream> ws_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
    std::string address_;
    Server& server_;
    std::uint64_t id_;
    bool closing_ = false;
    bool open_ = false;
    bool finished_ = false;
};

}  // namespace server
