#pragma once
// The game's one clock. Every wait of the game is measured on it. It is read
// once at the start of each frame (begin_frame); everything in that frame sees
// the same time.
//
// Under the virtual clock the frame loop steps at exactly 60 frames per
// virtual second (frame k is at k * 1e9 / 60 ns, so every multiple of 1/60 s
// is exact). Workers (engine/worker.h) wait only on the clock. Under the
// virtual clock a worker has no thread of its own: its body is resumed on the
// frame loop's thread when a frame begins whose time reaches its deadline,
// and runs until it waits again before the frame goes on, so a seeded
// headless run repeats exactly and no hand-off costs a context switch. Under
// the real clock a worker is a thread and its waits are plain timed waits on
// a condition variable that the stop token interrupts.
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <coroutine>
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
    // which must not lie in the past) and run the workers that are due there.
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

    // Earliest deadline of a waiting worker (virtual clock), for loops that
    // jump over frames in which nothing is due.
    bool has_worker_deadline(Nanos* deadline) const;

    // Work on a thread of its own whose answer a seeded run must hear on the
    // same frame every time (a web request) holds the frames: under the
    // virtual clock no frame goes on from its beginning while a hold is
    // taken. Any thread may release; the real clock never waits.
    void hold();
    void release();

private:
    friend class Worker;

    // Real clock, on a worker's thread: wait until `duration` has passed on
    // this clock, until `ready` holds (tested every 20 ms), or until the frame
    // loop has run `task` at the start of its next frame. False when stop was
    // requested first (a task is then taken back unrun).
    bool sleep_for(Nanos duration, std::stop_token stop);
    bool wait_until(const std::function<bool()>& ready, std::stop_token stop);
    bool run_on_frame_thread(const std::function<void()>& task, std::stop_token stop);
    // Virtual clock, on the frame loop's thread: `body` is resumed at the
    // start of the first frame whose time reaches `deadline`, or in which
    // `ready` holds (it is tested as each frame begins), or at the next frame
    // at all (at_next_frame: a body that has not run yet).
    void park(std::coroutine_handle<> body, Nanos deadline, const std::function<bool()>* ready, bool at_next_frame);
    // Takes a body's wait back (it is stopped): it is not resumed by a frame.
    void unpark(std::coroutine_handle<> body);

    // Virtual clock: resumes the bodies that are due at the new frame's time.
    void resume_due();
    // Real clock: runs the tasks handed over by run_on_frame_thread.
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
    std::atomic<int> holds_{0};
    std::condition_variable released_cv_;  // virtual clock: a frame waits here for the holds to be released
    // Written by the frame loop; under the real clock read anywhere.
    std::atomic<Nanos> now_{0};
    std::atomic<std::uint64_t> frame_{0};
    // Virtual clock: the waiting bodies in the order they began to wait; only
    // the frame loop's thread touches them.
    struct Parked { std::coroutine_handle<> body; Nanos deadline; const std::function<bool()>* ready; bool at_next_frame; };
    std::vector<Parked> parked_;
    std::vector<std::coroutine_handle<>> due_;   // being resumed by resume_due
    // Real clock: tasks waiting for the frame loop; each lives on its worker's stack.
    struct FrameTask { const std::function<void()>* task; bool running = false, done = false; };
    std::vector<FrameTask*> frame_tasks_;
    std::condition_variable task_cv_;      // workers wait here for their task to be run
};

}  // namespace engine
