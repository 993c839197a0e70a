#include "engine/clock.h"

#include <algorithm>
#include <limits>

namespace engine {

Clock::Clock(bool virtual_time) : virtual_(virtual_time), origin_(std::chrono::steady_clock::now()) {}

Clock::~Clock() = default;

void Clock::begin_frame() {
    if (virtual_) {
        const auto next = static_cast<Nanos>((frame() + 1) * static_cast<std::uint64_t>(kSecond) / kFramesPerSecond);
        begin_frame_at(next);
        return;
    }
    {
        std::unique_lock lock(mutex_);
        now_.store(std::max(now_.load(), real_elapsed_locked()), std::memory_order_release);
        frame_.fetch_add(1, std::memory_order_acq_rel);
        run_frame_tasks(lock);
    }
    cv_.notify_all();
}

Nanos Clock::real_elapsed_locked() const {
    const auto at = paused_ ? paused_at_ : std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at - origin_).count();
}

void Clock::pause() {
    {
        std::lock_guard lock(mutex_);
        if (paused_) return;
        paused_ = true;
        paused_at_ = std::chrono::steady_clock::now();
    }
    cv_.notify_all();
}

void Clock::resume() {
    {
        std::lock_guard lock(mutex_);
        if (!paused_) return;
        paused_ = false;
        origin_ += std::chrono::steady_clock::now() - paused_at_;
    }
    cv_.notify_all();
}

// Real clock: a stop request wakes the waits on cv_. Each wait registers its
// callback before it takes the lock (a stop requested already runs it at
// once), so the callback goes after the lock is released; it takes the mutex
// once before it notifies, so the notify cannot fall between a waiter's test
// and its wait.
void Clock::wake_real_waiters() {
    { std::lock_guard lock(mutex_); }
    cv_.notify_all();
}

bool Clock::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Clock::begin_frame_at(Nanos to) {
    // Keep frame numbers consistent with time: frame k sits at k/60 s.
    const auto target_frame = static_cast<std::uint64_t>((static_cast<__int128>(to) * kFramesPerSecond + kSecond - 1) / kSecond);
    const std::uint64_t frame = std::max(frame_.load() + 1, target_frame);
    frame_.store(frame, std::memory_order_release);
    now_.store(std::max(now_.load(), static_cast<Nanos>(frame * static_cast<std::uint64_t>(kSecond) / kFramesPerSecond)),
               std::memory_order_release);
    if (holds_.load(std::memory_order_acquire) > 0) {
        std::unique_lock lock(mutex_);
        released_cv_.wait(lock, [&] { return holds_.load(std::memory_order_acquire) == 0; });
    }
    if (!parked_.empty()) resume_due();
}

void Clock::hold() { holds_.fetch_add(1, std::memory_order_acq_rel); }

void Clock::release() {
    {
        // Under the mutex, so that the release cannot fall between the
        // frame's test and its wait.
        std::lock_guard lock(mutex_);
        holds_.fetch_sub(1, std::memory_order_acq_rel);
    }
    released_cv_.notify_all();
}

void Clock::resume_due() {
    // The bodies due are taken out first: one that waits again while this
    // frame begins waits for a later frame.
    const Nanos now = now_.load();
    std::erase_if(parked_, [&](const Parked& p) {
        if (!p.at_next_frame && p.deadline > now && !(p.ready && (*p.ready)())) return false;
        due_.push_back(p.body);
        return true;
    });
    // In the order they began to wait; a body stopped meanwhile is left out (unpark).
    for (std::size_t i = 0; i < due_.size(); ++i)
        if (due_[i]) due_[i].resume();
    due_.clear();
}

void Clock::park(std::coroutine_handle<> body, Nanos deadline, const std::function<bool()>* ready, bool at_next_frame) {
    parked_.push_back({body, deadline, ready, at_next_frame});
}

void Clock::unpark(std::coroutine_handle<> body) {
    std::erase_if(parked_, [&](const Parked& p) { return p.body == body; });
    std::replace(due_.begin(), due_.end(), body, std::coroutine_handle<>{});
}

bool Clock::has_worker_deadline(Nanos* deadline) const {
    bool any = false;
    for (const Parked& p : parked_) {
        if (p.ready || p.at_next_frame) continue;
        if (!any || p.deadline < *deadline) *deadline = p.deadline;
        any = true;
    }
    return any;
}

void Clock::run_frame_tasks(std::unique_lock<std::mutex>& lock) {
    while (!frame_tasks_.empty()) {
        FrameTask* t = frame_tasks_.front();
        frame_tasks_.erase(frame_tasks_.begin());
        t->running = true;
        lock.unlock();
        (*t->task)();
        lock.lock();
        t->done = true;
        task_cv_.notify_all();
    }
}

bool Clock::run_on_frame_thread(const std::function<void()>& task, std::stop_token stop) {
    FrameTask t{&task};
    // A stop request wakes the wait (see wake_real_waiters: made before the lock).
    std::stop_callback wake_on_stop(stop, [this] {
        { std::lock_guard lock(mutex_); }
        task_cv_.notify_all();
    });
    std::unique_lock lock(mutex_);
    frame_tasks_.push_back(&t);
    task_cv_.wait(lock, [&] { return t.done || stop.stop_requested(); });
    if (t.done) return true;
    if (t.running) {
        // Stopped while the frame loop runs it: the task reads this thread's
        // objects, so they stay until it is over.
        task_cv_.wait(lock, [&] { return t.done; });
        return true;
    }
    frame_tasks_.erase(std::find(frame_tasks_.begin(), frame_tasks_.end(), &t));
    return false;
}

bool Clock::sleep_for(Nanos duration, std::stop_token stop) {
    // The wait is in the clock's time: a pause holds it, and only the time
    // the clock runs counts towards it.
    std::stop_callback wake_on_stop(stop, [this] { wake_real_waiters(); });
    std::unique_lock lock(mutex_);
    const Nanos deadline = real_elapsed_locked() + duration;
    while (!stop.stop_requested()) {
        if (paused_) {
            cv_.wait(lock, [&] { return !paused_ || stop.stop_requested(); });
            continue;
        }
        const Nanos left = deadline - real_elapsed_locked();
        if (left <= 0) break;
        cv_.wait_for(lock, std::chrono::nanoseconds(std::min(left, Nanos{kSecond})),
                     [&] { return paused_ || stop.stop_requested(); });
    }
    return !stop.stop_requested();
}

bool Clock::wait_until(const std::function<bool()>& ready, std::stop_token stop) {
    if (ready()) return !stop.stop_requested();
    std::stop_callback wake_on_stop(stop, [this] { wake_real_waiters(); });
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        cv_.wait_for(lock, std::chrono::milliseconds(20), [&] { return stop.stop_requested(); });
        lock.unlock();
        const bool ok = ready();
        lock.lock();
        if (ok) break;
    }
    return !stop.stop_requested();
}

}  // namespace engine
