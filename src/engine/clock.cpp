#include "engine/clock.h"

#include <algorithm>
#include <limits>

namespace engine {

// Under the virtual clock each hand-off between the frame loop and a worker
// costs two context switches and no more: a frame that wakes nobody touches
// no condition variable, and every notify is made with the mutex released,
// so the woken side never wakes only to block on the mutex again.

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
    {
        std::lock_guard lock(mutex_);
        // Keep frame numbers consistent with time: frame k sits at k/60 s.
        const auto target_frame = static_cast<std::uint64_t>((static_cast<__int128>(to) * kFramesPerSecond + kSecond - 1) / kSecond);
        const std::uint64_t frame = std::max(frame_.load() + 1, target_frame);
        frame_.store(frame, std::memory_order_release);
        now_.store(std::max(now_.load(), static_cast<Nanos>(frame * static_cast<std::uint64_t>(kSecond) / kFramesPerSecond)),
                   std::memory_order_release);
        handing_off_ = true;
    }
    wake_due_and_wait();
}

void Clock::wake_due_and_wait() {
    std::unique_lock lock(mutex_);
    const Nanos now = now_.load();
    for (Parked& p : parked_) {
        if (!p.woken && (p.deadline <= now || (p.ready && (*p.ready)()))) {
            p.woken = true;
            ++running_;
        }
    }
    if (running_ == 0) {
        handing_off_ = false;
        return;
    }
    // Besides the woken threads, a new one may wait for this hand-off (see park).
    lock.unlock();
    parked_cv_.notify_all();
    lock.lock();
    for (;;) {
        main_cv_.wait(lock, [&] { return running_ == 0 || !frame_tasks_.empty(); });
        if (frame_tasks_.empty()) break;
        run_frame_tasks(lock);
    }
    handing_off_ = false;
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
    main_cv_.notify_all();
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

bool Clock::has_thread_deadline(Nanos* deadline) const {
    std::lock_guard lock(mutex_);
    bool any = false;
    for (const Parked& p : parked_) {
        if (p.woken || p.ready) continue;
        if (!any || p.deadline < *deadline) *deadline = p.deadline;
        any = true;
    }
    return any;
}

void Clock::enter() {
    std::lock_guard lock(mutex_);
    ++registered_;
    ++running_;
}

void Clock::leave() {
    {
        std::lock_guard lock(mutex_);
        --registered_;
        --running_;
    }
    main_cv_.notify_all();
}

bool Clock::park(Nanos duration, std::stop_token& stop, const std::function<bool()>* ready) {
    if (!virtual_) {
        // The wait is in the clock's time: a pause holds it, and only the
        // time the clock runs counts towards it.
        std::stop_callback wake_on_stop(stop, [this] { wake_real_waiters(); });
        std::unique_lock lock(mutex_);
        const Nanos deadline =
            duration == std::numeric_limits<Nanos>::max() ? duration : real_elapsed_locked() + duration;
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
    // A stop request wakes the parked thread. The callback takes the mutex
    // once so that its notify cannot fall between the waiter's test and its
    // wait; it is declared before the lock, so it goes after the lock is released.
    std::stop_callback wake_on_stop(stop, [this] {
        { std::lock_guard lock(mutex_); }
        parked_cv_.notify_all();
    });
    std::unique_lock lock(mutex_);
    // A thread that runs while no hand-off is under way has just been
    // registered (every other one runs only while the frame loop waits for
    // it). It joins the next hand-off and takes its time from that frame, as
    // if it had been woken there: whether it was quicker or slower than the
    // frame loop must not change what happens.
    if (!handing_off_) {
        parked_cv_.wait(lock, [&] { return handing_off_ || stop.stop_requested(); });
        if (stop.stop_requested()) return false;
    }
    // A condition that holds already is not waited for (the frame loop tests
    // conditions under the mutex too, so `ready` reads only atomics).
    if (ready && (*ready)()) return !stop.stop_requested();
    const Nanos now = now_.load();
    const Nanos deadline = duration == std::numeric_limits<Nanos>::max() ? duration : now + duration;
    const std::uint64_t ticket = next_ticket_++;
    parked_.push_back({ticket, deadline, false, ready});
    if (--running_ == 0) {
        lock.unlock();
        main_cv_.notify_one();
        lock.lock();
    }
    auto mine = [&] {
        return std::find_if(parked_.begin(), parked_.end(), [&](const Parked& p) { return p.ticket == ticket; });
    };
    parked_cv_.wait(lock, [&] { return mine()->woken || stop.stop_requested(); });
    auto it = mine();
    if (!it->woken) ++running_;  // stopped while parked: running again until it leaves
    parked_.erase(it);
    return !stop.stop_requested();
}

bool Clock::sleep_for(Nanos duration, std::stop_token stop) { return park(duration, stop); }

bool Clock::wait_next_frame(std::stop_token stop) {
    if (!virtual_) {
        std::stop_callback wake_on_stop(stop, [this] { wake_real_waiters(); });
        std::unique_lock lock(mutex_);
        const auto seen = frame_.load();
        cv_.wait_for(lock, std::chrono::milliseconds(20), [&] { return frame_.load() != seen || stop.stop_requested(); });
        return !stop.stop_requested();
    }
    return park(1, stop);
}

bool Clock::wait_until(const std::function<bool()>& ready, std::stop_token stop) {
    if (!virtual_) {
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
    return park(std::numeric_limits<Nanos>::max(), stop, &ready);
}

}  // namespace engine
