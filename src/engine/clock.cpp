#include "engine/clock.h"

#include <algorithm>
#include <limits>

namespace engine {

Clock::Clock(bool virtual_time) : virtual_(virtual_time), origin_(std::chrono::steady_clock::now()) {}

Clock::~Clock() = default;

Nanos Clock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::uint64_t Clock::frame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

void Clock::begin_frame() {
    if (virtual_) {
        Nanos next;
        {
            std::lock_guard lock(mutex_);
            next = static_cast<Nanos>((frame_ + 1) * static_cast<std::uint64_t>(kSecond) / kFramesPerSecond);
        }
        begin_frame_at(next);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        now_ = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin_).count();
        ++frame_;
    }
    cv_.notify_all();
}

void Clock::begin_frame_at(Nanos to) {
    {
        std::lock_guard lock(mutex_);
        // Keep frame numbers consistent with time: frame k sits at k/60 s.
        const auto target_frame = static_cast<std::uint64_t>((static_cast<__int128>(to) * kFramesPerSecond + kSecond - 1) / kSecond);
        frame_ = std::max(frame_ + 1, target_frame);
        now_ = std::max(now_, static_cast<Nanos>(frame_ * static_cast<std::uint64_t>(kSecond) / kFramesPerSecond));
    }
    wake_due_and_wait();
}

void Clock::wake_due_and_wait() {
    std::unique_lock lock(mutex_);
    for (Parked& p : parked_) {
        if (!p.woken && (p.deadline <= now_ || (p.ready && (*p.ready)()))) {
            p.woken = true;
            ++running_;
        }
    }
    cv_.notify_all();
    main_cv_.wait(lock, [&] { return running_ == 0; });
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

bool Clock::park(Nanos deadline, std::stop_token& stop, const std::function<bool()>* ready) {
    std::unique_lock lock(mutex_);
    if (!virtual_) {
        const auto wait_ns = deadline - std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::steady_clock::now() - origin_).count();
        if (wait_ns > 0) {
            cv_.wait_for(lock, stop, std::chrono::nanoseconds(wait_ns), [] { return false; });
        }
        return !stop.stop_requested();
    }
    const std::uint64_t ticket = next_ticket_++;
    parked_.push_back({ticket, deadline, false, ready});
    --running_;
    main_cv_.notify_all();
    auto mine = [&] {
        return std::find_if(parked_.begin(), parked_.end(), [&](const Parked& p) { return p.ticket == ticket; });
    };
    cv_.wait(lock, stop, [&] { return mine()->woken; });
    auto it = mine();
    if (!it->woken) ++running_;  // stopped while parked: running again until it leaves
    parked_.erase(it);
    return !stop.stop_requested();
}

bool Clock::sleep_for(Nanos duration, std::stop_token stop) {
    Nanos deadline;
    if (virtual_) {
        deadline = now() + duration;
    } else {
        deadline = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin_).count() + duration;
    }
    return park(deadline, stop);
}

bool Clock::wait_next_frame(std::stop_token stop) {
    if (!virtual_) {
        std::unique_lock lock(mutex_);
        const auto seen = frame_;
        cv_.wait_for(lock, stop, std::chrono::milliseconds(20), [&] { return frame_ != seen; });
        return !stop.stop_requested();
    }
    Nanos next;
    {
        std::lock_guard lock(mutex_);
        next = now_ + 1;
    }
    return park(next, stop);
}


bool Clock::wait_until(const std::function<bool()>& ready, std::stop_token stop) {
    if (ready()) return !stop.stop_requested();
    if (!virtual_) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            cv_.wait_for(lock, stop, std::chrono::milliseconds(20), [] { return false; });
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
