#pragma once
// Timed sequences: C++20 coroutines run on the frame loop.
//
//   Sequence Lamp::blink() {
//       play_sound(0);
//       co_await wait_real(0.6);
//       show_face();
//   }
//
// A sequence is started by a component (Component::start_sequence); its body
// runs at once up to its first wait, then resumes in the frame in which the
// wait is over. Waits are measured on the engine clock, which is read once per
// frame: a 0.6 s wait ends on the first frame at or after 0.6 s. A wait starts
// from the moment the previous wait ended, not from the frame that noticed it,
// so a chain of waits does not drift. A sequence can be stopped; all sequences
// of a component end when the component is destroyed.
//
// A sequence can await a child sequence, as it would call a function:
//
//   Sequence Lamp::show() {
//       co_await blink();        // blink() runs as a sequence of its own
//       turn_off();              // in the frame in which blink() ended
//   }
//
// The child starts at once and belongs to the same component. The parent goes
// on when the child ends, in that same frame, with its time where the child's
// left off; stopping the parent stops the child (and its children) too. A
// child stopped on its own ends the await.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "engine/clock.h"

namespace engine {

class Scheduler;
class Component;

class Sequence {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        Nanos logical_now = 0;      // the time the body has reached
        Nanos wake_at = 0;
        Nanos frame_needed_at = 0;  // a time wait's own frame where nothing is drawn (WaitReal)
        std::uint64_t wake_frame = 0;
        std::function<bool()> until;
        std::uint64_t id = 0;       // the scheduler's id of this sequence
        std::uint64_t child = 0;    // the child awaited (Wait::Child)
        enum class Wait { None, Time, Frame, Until, Child } wait = Wait::None;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) { reset(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    ~Sequence() { reset(); }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

private:
    friend class Scheduler;
    friend struct ChildAwaiter;
    void reset() { if (handle_) handle_.destroy(); handle_ = {}; }
    Handle handle_;
};

// `co_await child_sequence()` in a sequence's body.
struct ChildAwaiter {
    Sequence child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Sequence::Handle parent);
    void await_resume() const noexcept {}
};
inline ChildAwaiter operator co_await(Sequence&& child) { return {std::move(child)}; }

struct WaitReal {
    Nanos duration;
    // Where nothing is drawn (next_due's `drawn` false), the wait needs a
    // frame of its own only this long from its start (-1: at its end); before
    // that its end only changes what the screen would show, and the body goes
    // on in the first frame that comes after its end.
    Nanos frame_needed_in = -1;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

inline WaitReal wait_real(double seconds) { return {seconds_to_nanos(seconds)}; }
// A wait for a step that only changes what is shown (a bar filling), and
// needs a frame of its own only at `frame_needed_in`, when something happens.
inline WaitReal wait_real_shown(Nanos duration, Nanos frame_needed_in) { return {duration, frame_needed_in}; }
inline NextFrame next_frame() { return {}; }
inline WaitUntil wait_until(std::function<bool()> condition) { return {std::move(condition)}; }

using SequenceId = std::uint64_t;  // 0 is "none"

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the body up to its first wait, then keeps it until it ends or is stopped.
    SequenceId start(Component* owner, Sequence sequence);
    // The same for a child that `parent` awaits (see Sequence::ChildAwaiter).
    SequenceId start_child(SequenceId parent, Sequence sequence);
    // Stops the sequence and every child it awaits.
    void stop(SequenceId id);
    void stop_all(const Component* owner);
    bool running(SequenceId id) const;
    std::size_t count() const;
    std::size_t count(const Component* owner) const;

    // Resumes every sequence whose wait is over, in the order they were started.
    void tick();
    // Earliest time a time-waiting sequence is due; false when none waits on time
    // (frame and condition waits are due every frame: `*every_frame` is set).
    // A loop that draws nothing (`drawn` false) asks for the frames the
    // sequences need, not those that would only show their steps (wait_real_shown).
    bool next_due(Nanos* due, bool* every_frame, bool drawn = true) const;

    Nanos now() const { return clock_.now(); }
    std::uint64_t frame() const { return clock_.frame(); }

    // Steps `rate` times a second on the clock (0: none): a time wait then
    // ends on the first frame at or after the step at or after its time, the
    // frame in which looks drawn at that rate step too, so a timed change on
    // screen needs no frame of its own between theirs. The body's time stays
    // the wait's own, so chains of waits keep their pace.
    void set_step_rate(double rate) { step_rate_ = rate; }

private:
    struct Entry {
        SequenceId id;
        Component* owner;
        Sequence::Handle handle;
        bool running = false;
        bool stopped = false;
        SequenceId parent = 0;      // the sequence that awaits this one
    };
    SequenceId add(Component* owner, SequenceId parent, Sequence sequence);
    void resume(SequenceId id);
    // A sequence has ended (or was stopped) at `at`: its parent, if it awaits it, goes on.
    void ended(SequenceId id, SequenceId parent, Nanos at);
    Entry* find(SequenceId id);
    const Entry* find(SequenceId id) const;
    void erase_finished();

    // When a time wait ending at `at` is met (see set_step_rate).
    Nanos met_at(Nanos at) const;

    const Clock& clock_;
    double step_rate_ = 0;
    std::vector<Entry> entries_;
    std::vector<SequenceId> tick_ids_;   // the sequences a tick goes through (kept: no allocation a frame)
    SequenceId next_id_ = 1;
    int depth_ = 0;
};

}  // namespace engine
