#pragma once
// A worker: work beside the frame loop that waits only on the engine clock.
// Its body is a coroutine that waits through its Waits, and reads what the
// frame loop owns only in a task it hands to the frame loop's thread:
//
//   engine::WorkerBody Planner::run(engine::Worker::Waits w) {
//       for (;;) {
//           const bool due_now = co_await w.until(due);        // due reads atomics only
//           if (!due_now) co_return;
//           const bool slept = co_await w.sleep(seconds_to_nanos(0.9));
//           if (!slept) co_return;
//           const bool copied = co_await w.on_frame_thread(copy_world);
//           if (!copied) co_return;
//           publish(plan(copy));                               // release-store what the frame loop reads
//       }
//   }
//
// (A wait's answer is kept before it is tested: g++ 12 builds a co_await
// inside an `if` or `while` condition wrongly, with the body's parameters
// out of place.)
//
// Under the real clock the body runs on a thread of its own and each wait is
// a timed wait of that thread. Under the virtual clock there is no thread:
// the clock resumes the body on the frame loop's thread when a frame begins
// whose time its wait reaches, and it runs until it waits again before that
// frame goes on; a task for the frame loop runs at once. What the body does
// is the same in both; under the virtual clock it happens at exactly the same
// frames in every run. A wait yields false when stop was requested: the body
// then ends.
#include <coroutine>
#include <exception>
#include <functional>
#include <stop_token>
#include <thread>
#include <utility>

#include "engine/clock.h"

namespace engine {

class WorkerBody {
public:
    struct promise_type {
        WorkerBody get_return_object() { return WorkerBody(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };

    WorkerBody() = default;
    WorkerBody(WorkerBody&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    WorkerBody& operator=(WorkerBody&& o) noexcept {
        if (this != &o) { reset(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    ~WorkerBody() { reset(); }
    WorkerBody(const WorkerBody&) = delete;
    WorkerBody& operator=(const WorkerBody&) = delete;

private:
    friend class Worker;
    explicit WorkerBody(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void reset() { if (handle_) handle_.destroy(); handle_ = {}; }
    std::coroutine_handle<promise_type> handle_;
};

class Worker {
public:
    // One wait of a body (see Waits).
    class Wait {
    public:
        bool await_ready();
        void await_suspend(std::coroutine_handle<> body);
        bool await_resume() const { return suspended_ ? !stop_.stop_requested() : result_; }

    private:
        friend class Worker;
        enum class Kind { Sleep, Until, FrameTask };
        Wait(Clock& clock, std::stop_token stop, Kind kind) : clock_(&clock), stop_(std::move(stop)), kind_(kind) {}
        Clock* clock_;
        std::stop_token stop_;
        Kind kind_;
        Nanos duration_ = 0;
        const std::function<bool()>* ready_ = nullptr;
        const std::function<void()>* task_ = nullptr;
        bool result_ = false;
        bool suspended_ = false;
    };

    // What a body waits with; the functions given must outlive the wait.
    class Waits {
    public:
        // Until `duration` has passed on the clock, from the time of the frame
        // the body runs in (virtual clock) or from now (real clock).
        Wait sleep(Nanos duration) const;
        // Until `ready` holds: tested as each frame begins (virtual clock) or
        // every 20 ms on the worker's thread (real clock), so it reads only atomics.
        Wait until(const std::function<bool()>& ready) const;
        // Runs `task` on the frame loop's thread between frames, while nothing
        // else of the frame runs: for reading what the frame loop owns.
        Wait on_frame_thread(const std::function<void()>& task) const;
        std::stop_token stop_token() const { return stop_; }

    private:
        friend class Worker;
        Waits(Clock& clock, std::stop_token stop) : clock_(&clock), stop_(std::move(stop)) {}
        Clock* clock_;
        std::stop_token stop_;
    };

    using Body = std::function<WorkerBody(Waits)>;

    Worker() = default;
    ~Worker() { stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Both from the frame loop's thread, never from the body. start: the body
    // first runs at the next frame (virtual clock) or at once on its thread
    // (real clock). stop: requests stop, lets the body end and waits for it;
    // nothing of the body runs after.
    void start(Clock& clock, Body body);
    void stop();
    // From start() until stop().
    bool started() const { return started_; }

private:
    Clock* clock_ = nullptr;
    bool started_ = false;
    std::stop_source stop_;   // virtual clock
    WorkerBody body_;         // virtual clock
    std::jthread thread_;     // real clock
};

}  // namespace engine
