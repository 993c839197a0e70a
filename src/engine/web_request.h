#pragma once
// A plain web GET with a time-out. The transfer runs on a worker thread of
// its own; the main thread learns the answer by polling done() (a sequence
// awaits it with `co_await wait_until([&] { return request.done(); })`), so
// the frames go on while the request waits, on either clock.
//
// The answer is published by the worker before done() turns true and is read
// only after that, on the main thread. Destroying the request (its owner's
// sequence stopped, its component destroyed, the engine shut down) wakes the
// worker at once, abandons the transfer and joins the thread: no answer is
// delivered afterwards and no thread outlives its request.
//
// Given a virtual clock, the request holds its frames (Clock::hold) until the
// answer is in, so the frame loop begins no frame before that, and a seeded
// headless run hears the answer on the same frame every time.
#include <memory>
#include <string>

namespace engine {

class Clock;

class WebRequest {
public:
    // The request names itself to the server as `user_agent` (none: curl's default).
    WebRequest(std::string url, double timeout_seconds, std::string user_agent = {}, Clock* clock = nullptr);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Starts the transfer; a second call does nothing.
    void send();
    // The answer has arrived (always false before send()).
    bool done() const;

    // Valid once done(): the page answered with a status below 400.
    bool ok() const;
    // Valid once done() ("" before): why it failed ("" when ok), the transport's reason or "HTTP <status>".
    const std::string& error() const;
    // The HTTP status of the answer, 0 when no answer came.
    long status() const;

    const std::string& url() const;
    double timeout_seconds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
