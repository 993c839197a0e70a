#include "engine/worker.h"

#include <limits>

namespace engine {

Worker::Wait Worker::Waits::sleep(Nanos duration) const {
    Wait w(*clock_, stop_, Wait::Kind::Sleep);
    w.duration_ = duration;
    return w;
}

Worker::Wait Worker::Waits::until(const std::function<bool()>& ready) const {
    Wait w(*clock_, stop_, Wait::Kind::Until);
    w.ready_ = &ready;
    return w;
}

Worker::Wait Worker::Waits::on_frame_thread(const std::function<void()>& task) const {
    Wait w(*clock_, stop_, Wait::Kind::FrameTask);
    w.task_ = &task;
    return w;
}

// Under the real clock every wait is over before the body goes on (it never
// suspends); under the virtual clock only a task or a condition that holds is.
bool Worker::Wait::await_ready() {
    if (stop_.stop_requested()) return true;   // result_ is false
    if (!clock_->is_virtual()) {
        switch (kind_) {
            case Kind::Sleep: result_ = clock_->sleep_for(duration_, stop_); break;
            case Kind::Until: result_ = clock_->wait_until(*ready_, stop_); break;
            case Kind::FrameTask: result_ = clock_->run_on_frame_thread(*task_, stop_); break;
        }
        return true;
    }
    if (kind_ == Kind::FrameTask) {
        (*task_)();   // the body runs on the frame loop's thread, between frames
        result_ = true;
        return true;
    }
    result_ = kind_ == Kind::Until && (*ready_)();
    return result_;
}

void Worker::Wait::await_suspend(std::coroutine_handle<> body) {
    suspended_ = true;
    const Nanos forever = std::numeric_limits<Nanos>::max();
    const Nanos deadline = kind_ == Kind::Sleep && duration_ < forever - clock_->now() ? clock_->now() + duration_ : forever;
    clock_->park(body, deadline, kind_ == Kind::Until ? ready_ : nullptr, false);
}

void Worker::start(Clock& clock, Body body) {
    stop();
    clock_ = &clock;
    started_ = true;
    if (!clock.is_virtual()) {
        thread_ = std::jthread([&clock, body = std::move(body)](std::stop_token stop) {
            WorkerBody run = body(Waits(clock, stop));
            run.handle_.resume();   // runs to its end: no wait suspends it
        });
        return;
    }
    stop_ = std::stop_source();
    body_ = body(Waits(clock, stop_.get_token()));
    clock.park(body_.handle_, std::numeric_limits<Nanos>::max(), nullptr, true);
}

void Worker::stop() {
    if (!started_) return;
    started_ = false;
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
        return;
    }
    stop_.request_stop();
    // Resumed, the body's wait yields false and it ends; one that waits
    // again all the same is dropped where it waits.
    if (body_.handle_ && !body_.handle_.done()) {
        clock_->unpark(body_.handle_);
        body_.handle_.resume();
        if (!body_.handle_.done()) clock_->unpark(body_.handle_);
    }
    body_.reset();
}

}  // namespace engine
