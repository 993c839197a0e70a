#pragma once
// One client's WebSocket: the upgrade, frames of at most 1024 bytes read one
// at a time, a queue of texts to write (a client that lets more than 256 KiB
// pile up is closed), and the close with a code.
#include <utility>   // before Beast: Boost 1.74 uses std::exchange without it under C++20

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace server {

class Server;

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(boost::asio::ip::tcp::socket socket, Server& server, std::uint64_t id);
    void start();
    void send(std::string text);
    void close(int code);
    // Ends the session without a word (the server is going down).
    void drop();

private:
    void on_request(boost::beast::error_code ec);
    void on_accept(boost::beast::error_code ec);
    void read();
    void on_read(boost::beast::error_code ec);
    void write();
    void finish();

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
    std::string address_;
    Server& server_;
    std::uint64_t id_;
    std::deque<std::string> queue_;
    std::size_t queued_bytes_ = 0;
    std::optional<int> close_code_;   // a close waiting for the queue to drain
    bool closing_ = false;
    bool open_ = false;
    bool finished_ = false;
};

}  // namespace server
