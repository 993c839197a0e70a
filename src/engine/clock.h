#pragma once
// The game's one clock. Every wait of the game is measured on it. It is read
// once at the start of each frame (begin_frame); everything in that frame sees
// the same time.
//
// Under the virtual clock the frame loop steps at exactly 60 frames per
// virtual second (frame k is at k * 1e9 / 60 ns, so every multiple of 1/60 s
// is exact) and threads registered with the clock run in lock-step with the
// frames: a registered thread never sleeps or polls on its own but parks on
// the clock (sleep_for, wait_next_frame). Before a frame begins, the loop
// wakes every parked thread whose deadline the new time has reached and waits
// until all of them have parked again, so a seeded headless run repeats
// exactly, threads included. Under the real clock the same calls are plain
// timed waits on a condition variable that the stop token interrupts.
#include <chrono>
#include <condition_variable>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <vector>

namespace engine {

using Nanos = std::int64_t;
constexpr Nanos kSecond = 1'000'000'000;
// The longest stretch a run or a wait may ask for: a hundred days. Longer
// times (and inf, NaN) are refused where they come in, on the command line
// and in scripts; seconds_to_nanos itself saturates, so no conversion
// overflows (a double of 9.3e9 seconds or more is past what Nanos holds).
constexpr double kMaxRunSeconds = 100.0 * 24 * 3600;
constexpr Nanos seconds_to_nanos(double s) {
    constexpr double limit = 9.2e18;   // below INT64_MAX, exactly representable
    const double ns = s * 1e9 + (s >= 0 ? 0.5 : -0.5);
    if (!(ns == ns)) return 0;         // NaN
    if (ns >= limit) return static_cast<Nanos>(limit);
    if (ns <= -limit) return -static_cast<Nanos>(limit);
    return static_cast<Nanos>(ns);
}
constexpr double nanos_to_seconds(Nanos n) { return static_cast<double>(n) / 1e9; }

class Clock {
public:
    static constexpr int kFramesPerSecond = 60;

    explicit Clock(bool virtual_time);
    ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    bool is_virtual() const { return virtual_; }
    Nanos now() const { return now_.load(std::memory_order_acquire); }   // the time of the current frame
    double seconds() const { return nanos_to_seconds(now()); }
    std::uint64_t frame() const { return frame_.load(std::memory_order_acquire); }   // frames begun so far

    // Main thread: start a new frame. Virtual: advance one frame (or to `to`,
    // which must not lie in the past) and run the lock-step hand-off.
    void begin_frame();
    void begin_frame_at(Nanos to);

    // Hidden means paused: from pause() to resume() the clock stands still.
    // The real clock does not count the time in between (no wait comes due
    // in it, and the next frame's time follows on from the last one); under
    // the virtual clock no frame begins while the frame loop is held. Both
    // calls are the frame loop's.
    void pause();
    void resume();
    bool paused() const;

    // Earliest deadline of a parked thread (virtual clock), for loops that
    // jump over frames in which nothing is due.
    bool has_thread_deadline(Nanos* deadline) const;

    // Worker threads. A thread calls enter() once before its first park and
    // leave() before it ends (ThreadScope does both).
    void enter();
    void leave();
    // Park until `duration` has passed on this clock; false when stop was requested.
    bool sleep_for(Nanos duration, std::stop_token stop);
    // Park until the next frame has begun; false when stop was requested.
    bool wait_next_frame(std::stop_token stop);
    // Park until `ready` holds, tested at the start of each frame (on the
    // frame loop's thread under the virtual clock, so `ready` must only read
    // atomics); false when stop was requested. A thread that waits on a
    // condition costs the frames nothing while it does not hold.
    bool wait_until(const std::function<bool()>& ready, std::stop_token stop);
    // Has `task` run on the frame loop's thread between frames, while nothing
    // else of the frame runs, and waits for it: under the virtual clock within
    // the hand-off this thread runs in (the frame loop waits for its threads
    // there), under the real clock at the start of the next frame. For a
    // worker that must read what the frame loop owns (a copy of the frame
    // loop's objects). False, with the task not run, when stop was requested first.
    bool run_on_frame_thread(const std::function<void()>& task, std::stop_token stop);

    class ThreadScope {
    public:
        explicit ThreadScope(Clock& c) : clock_(c) { clock_.enter(); }
        ~ThreadScope() { clock_.leave(); }
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;
    private:
        Clock& clock_;
    };

private:
    // Parks for `duration` from the time of the frame the thread runs in
    // (the largest Nanos: until `ready` holds, or for ever).
    bool park(Nanos duration, std::stop_token& stop, const std::function<bool()>* ready = nullptr);
    void wake_due_and_wait();
    // The frame loop: runs the tasks handed over by run_on_frame_thread.
    void run_frame_tasks(std::unique_lock<std::mutex>& lock);
    void wake_real_waiters();
    // Real clock: the time since the origin, not counting pauses (mutex_ held).
    Nanos real_elapsed_locked() const;

    const bool virtual_;
    std::chrono::steady_clock::time_point origin_;   // moved on by each pause of the real clock
    bool paused_ = false;
    std::chrono::steady_clock::time_point paused_at_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;           // real clock: workers wait here (a stop callback wakes them)
    std::condition_variable parked_cv_;    // virtual clock: parked workers wait here
    std::condition_variable main_cv_;      // virtual clock: the frame loop waits here for workers to park
    // Written by the frame loop under mutex_; read anywhere without it (under
    // the virtual clock a worker reads them only while the frame loop waits).
    std::atomic<Nanos> now_{0};
    std::atomic<std::uint64_t> frame_{0};
    int registered_ = 0;
    int running_ = 0;                      // registered threads not parked
    bool handing_off_ = false;             // a frame has begun and waits for the woken threads to park
    struct Parked { std::uint64_t ticket; Nanos deadline; bool woken; const std::function<bool()>* ready; };
    std::vector<Parked> parked_;
    std::uint64_t next_ticket_ = 0;
    struct FrameTask { const std::function<void()>* task; bool running = false, done = false; };
    std::vector<FrameTask*> frame_tasks_;  // waiting for the frame loop; each lives on its worker's stack
    std::condition_variable task_cv_;      // workers wait here for their task to be run
};

}  // namespace engine
