#pragma once
// A WebSocket client for text messages (RFC 6455): `ws://host:port/path`, or
// `wss://` over TLS. Natively the connection runs on a network thread of its
// own (Boost.Beast, OpenSSL for wss); in the browser it is the page's own
// WebSocket. Nothing it does blocks the frame loop: connect(), send() and
// close() only hand work over, and what happened (open, a message, an error,
// the close) is queued and delivered by poll(), which the owner calls on the
// main thread each frame. Callbacks therefore never run in the middle of
// other code, and always on the main thread.
//
// A message longer than the limit given to the constructor is refused: the
// connection is closed with code 1009 (message too big), natively before its
// bytes are all read.
//
// Destroying the socket (or close()) ends the connection at once: nothing is
// delivered afterwards and the network thread is joined.
//
// Given a virtual clock, a connect and a message sent with an answer test
// hold the frames (Clock::hold) until the connection opens or fails, or until
// a message arrives that the test takes for the answer (the test runs on the
// network thread, so it only reads the text it is given), so a headless run
// hears a local server's whole answer in the frame after its question; a hold
// is let go after `hold_limit_seconds` of real time with nothing heard, so a
// silent peer never stops the frames.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Clock;

class WebSocket {
public:
    enum class State { Idle, Connecting, Open, Closed };

    struct Callbacks {
        std::function<void()> opened;
        std::function<void(std::string text)> message;
        // The connection could not be made or broke: why, in English, for the log.
        std::function<void(std::string reason)> failed;
        // The peer closed, or the connection was closed after failed: the close code (1006 when none came).
        std::function<void(int code)> closed;
    };

    static constexpr std::size_t kDefaultMessageLimit = 64 * 1024;
    static constexpr double kDefaultHoldLimitSeconds = 2.0;

    WebSocket(std::string url, Callbacks callbacks, std::size_t message_limit = kDefaultMessageLimit,
              Clock* clock = nullptr, double hold_limit_seconds = kDefaultHoldLimitSeconds);
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Starts connecting; a second call does nothing. An address that is not
    // ws:// or wss:// fails at the next poll().
    void connect();
    // Says whether a message is the answer awaited (on the network thread).
    using AnswerTest = std::function<bool(const std::string& message)>;
    // Queues a text message; false (and nothing sent) unless the socket is open
    // or a message is longer than the limit.
    bool send(std::string text, AnswerTest answer = {});
    // Closes with `code` (1000: normal); nothing is delivered afterwards.
    void close(int code = 1000);
    // Main thread: delivers what happened since the last call, in order.
    void poll();

    State state() const;
    const std::string& url() const;

    // Splits ws[s]://host[:port][/path] (a missing path is "/", the port 80 or
    // 443 by the scheme); false for anything else.
    struct Address { bool secure = false; std::string host; std::string port; std::string path; };
    static bool parse_url(const std::string& url, Address* out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
