// The engine's WebSocket against a small Beast server on 127.0.0.1: what it
// delivers and when (only in poll(), on the caller's thread), the message
// limit, a server that is not there, and the holds of a virtual clock, which
// let each test wait for the network frame by frame without sleeping.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock.h"
#include "engine/web_socket.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Answers each text with the same text, "big N" with N bytes of 'x', and
// "bye" by closing with 4001. One connection at a time, until destroyed.
class EchoServer {
public:
    EchoServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        thread_ = std::thread([this] { serve(); });
    }
    ~EchoServer() {
        stopping_ = true;
        beast::error_code ignored;
        // A connection to ourselves wakes the accept; the session ends when the client goes.
        tcp::socket knock(io_);
        knock.connect(acceptor_.local_endpoint(), ignored);
        thread_.join();
    }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/room"; }
    int connections() const { return connections_.load(); }
    std::string last_path() const { return last_path_; }

private:
    void serve() {
        while (!stopping_) {
            tcp::socket socket(io_);
            beast::error_code ec;
            acceptor_.accept(socket, ec);
            if (ec || stopping_) return;
            ++connections_;
            websocket::stream<tcp::socket> ws(std::move(socket));
            beast::http::request<beast::http::string_body> upgrade;
            beast::flat_buffer buffer;
            beast::http::read(ws.next_layer(), buffer, upgrade, ec);
            if (ec) continue;
            last_path_ = std::string(upgrade.target());
            ws.accept(upgrade, ec);
            while (!ec) {
                beast::flat_buffer in;
                ws.read(in, ec);
                if (ec) break;
                std::string text = beast::buffers_to_string(in.data());
                if (text == "bye") {
                    ws.close(websocket::close_reason(4001), ec);
                    while (!ec) ws.read(in, ec);   // until the client's answer to the close
                    break;
                }
                if (text.rfind("big ", 0) == 0) text = std::string(std::stoul(text.substr(4)), 'x');
                ws.text(true);
                ws.write(asio::buffer(text), ec);
            }
        }
    }

    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::string last_path_;
    std::thread thread_;
};

// What a socket delivered, each with the thread it was delivered on.
struct Heard {
    std::vector<std::string> log;
    std::vector<std::thread::id> threads;
    engine::WebSocket::Callbacks callbacks() {
        auto note = [this](std::string what) {
            log.push_back(std::move(what));
            threads.push_back(std::this_thread::get_id());
        };
        return {[note] { note("open"); }, [note](std::string text) { note("message " + text); },
                [note](std::string) { note("failed"); }, [note](int code) { note("closed " + std::to_string(code)); }};
    }
};

// A port on 127.0.0.1 that nothing listens on.
int closed_port() {
    asio::io_context io;
    tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

// Any message is the answer.
bool answer(const std::string&) { return true; }

// Frames of a virtual clock until `done`, delivering each frame; bounded.
template <class Done> bool frames_until(engine::Clock& clock, engine::WebSocket& socket, Done done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) {
        clock.begin_frame();
        socket.poll();
    }
    return done();
}

}  // namespace

TEST(WebSocket, TextGoesBothWaysAndIsDeliveredOnlyInPollOnItsThread) {
    EchoServer server;
    engine::Clock clock(true);
    Heard heard;
    engine::WebSocket socket(server.url(), heard.callbacks(), 1024, &clock);
    EXPECT_EQ(socket.state(), engine::WebSocket::State::Idle);
    EXPECT_FALSE(socket.send("too early"));
    socket.connect();
    clock.begin_frame();   // held until the connection is open
    EXPECT_EQ(socket.state(), engine::WebSocket::State::Open);
    EXPECT_TRUE(heard.log.empty()) << "nothing is delivered outside poll()";
    socket.poll();
    ASSERT_EQ(heard.log, std::vector<std::string>{"open"});
    EXPECT_EQ(server.last_path(), "/room");

    for (const char* text : {"{\"t\":\"ping\",\"ts\":1}", "second", "ভারত"}) {
        ASSERT_TRUE(socket.send(text, answer));
        clock.begin_frame();   // held until the answer is in
        socket.poll();
        EXPECT_EQ(heard.log.back(), std::string("message ") + text);
    }
    EXPECT_EQ(heard.log.size(), 4u);
    for (std::thread::id t : heard.threads) EXPECT_EQ(t, std::this_thread::get_id());

    ASSERT_TRUE(socket.send("bye", answer));
    ASSERT_TRUE(frames_until(clock, socket, [&] { return heard.log.size() == 5; }));
    EXPECT_EQ(heard.log.back(), "closed 4001") << "the server's close code reaches the owner";
    EXPECT_FALSE(socket.send("after the close"));
}

TEST(WebSocket, AMessageOverTheLimitClosesTheConnectionAndOneAtTheLimitArrives) {
    EchoServer server;
    engine::Clock clock(true);
    Heard heard;
    engine::WebSocket socket(server.url(), heard.callbacks(), 1000, &clock);
    socket.connect();
    ASSERT_TRUE(frames_until(clock, socket, [&] { return !heard.log.empty(); }));
    EXPECT_FALSE(socket.send(std::string(1001, 'y'))) << "nothing over the limit is sent either";
    ASSERT_TRUE(socket.send("big 1000", answer));
    ASSERT_TRUE(frames_until(clock, socket, [&] { return heard.log.size() == 2; }));
    EXPECT_EQ(heard.log[1], "message " + std::string(1000, 'x'));
    ASSERT_TRUE(socket.send("big 1001", answer));
    ASSERT_TRUE(frames_until(clock, socket, [&] { return heard.log.size() == 4; }));
    EXPECT_EQ(heard.log[2], "failed");
    EXPECT_EQ(heard.log[3], "closed 1009");
    EXPECT_EQ(socket.state(), engine::WebSocket::State::Closed);
}

TEST(WebSocket, AnAddressThatCannotBeReachedFailsAndCloses) {
    engine::Clock clock(true);
    for (const std::string& url : {"ws://127.0.0.1:" + std::to_string(closed_port()) + "/", std::string("http://127.0.0.1/"),
                                  std::string("ws://127.0.0.1:99999/"), std::string("ws://:80/")}) {
        Heard heard;
        engine::WebSocket socket(url, heard.callbacks(), 1024, &clock);
        socket.connect();
        ASSERT_TRUE(frames_until(clock, socket, [&] { return heard.log.size() >= 2; })) << url;
        EXPECT_EQ(heard.log, (std::vector<std::string>{"failed", "closed 1006"})) << url;
    }
}

TEST(WebSocket, ClosingOrDestroyingDeliversNothingMore) {
    EchoServer server;
    engine::Clock clock(true);
    Heard heard;
    {
        engine::WebSocket socket(server.url(), heard.callbacks(), 1024, &clock);
        socket.connect();
        clock.begin_frame();
        ASSERT_TRUE(socket.send("unheard", answer));
        clock.begin_frame();   // the echo is in, not yet delivered
        socket.close();
        socket.poll();
        EXPECT_TRUE(heard.log.empty());
        EXPECT_EQ(socket.state(), engine::WebSocket::State::Closed);
    }
    {
        engine::WebSocket socket(server.url(), heard.callbacks(), 1024, &clock);
        socket.connect();   // destroyed while connecting: joined at once, its hold let go
    }
    clock.begin_frame();   // would wait forever on a hold left taken
    EXPECT_TRUE(heard.log.empty());
}

TEST(WebSocket, AddressesAreReadWithTheirSchemePortAndPath) {
    struct Case { const char* url; bool ok; bool secure; const char* host; const char* port; const char* path; };
    const Case cases[] = {
        {"ws://127.0.0.1:8081/", true, false, "127.0.0.1", "8081", "/"},
        {"ws://example.org", true, false, "example.org", "80", "/"},
        {"wss://play.example.org/ludo?x=1", true, true, "play.example.org", "443", "/ludo?x=1"},
        {"ws://[::1]:9000/r", true, false, "::1", "9000", "/r"},
        {"wss://user@host/", false, false, "", "", ""},
        {"ws://host:80a/", false, false, "", "", ""},
        {"https://host/", false, false, "", "", ""},
        {"ws://", false, false, "", "", ""},
    };
    for (const Case& c : cases) {
        engine::WebSocket::Address a;
        ASSERT_EQ(engine::WebSocket::parse_url(c.url, &a), c.ok) << c.url;
        if (!c.ok) continue;
        EXPECT_EQ(a.secure, c.secure) << c.url;
        EXPECT_EQ(a.host, c.host) << c.url;
        EXPECT_EQ(a.port, c.port) << c.url;
        EXPECT_EQ(a.path, c.path) << c.url;
    }
}
