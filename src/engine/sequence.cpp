/*
 * Each co_await writes into the coroutine's promise what it waits for, and Scheduler::tick reads
 * that once a frame to decide whether to resume the body. The scheduler owns the handles in
 * entries_, kept in start order, so a parent stands before its children. Bodies may start or stop
 * sequences while they run, so entries are looked up again by id after a resume, and finished ones
 * are erased only when no body is on the stack.
 */
#include "engine/sequence.h"

#include <algorithm>
#include <cmath>

namespace engine {

void WaitReal::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Sequence::promise_type::Wait::Time;
    // Counted from the body's own time, not the frame's: a wait due at 1.60 s but noticed at 1.61
    // s is followed by a 0.6 s wait ending at 2.20 s, not 2.21 s.
    p.wake_at = p.logical_now + duration;
    p.frame_needed_at = frame_needed_in < 0 ? p.wake_at : p.logical_now + frame_needed_in;
}

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Sequence::promise_type::Wait::Frame;
    // One past the current frame, so the tick now running cannot resume it again.
    p.wake_frame = p.scheduler->frame() + 1;
}

void WaitUntil::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    p.wait = Sequence::promise_type::Wait::Until;
    // await_ready has already found the condition false; from here on tick calls it from the
    // promise.
    p.until = std::move(condition);
}

Scheduler::~Scheduler() {
    for (Entry& e : entries_) {
        if (e.handle) e.handle.destroy();
    }
}

bool ChildAwaiter::await_suspend(Sequence::Handle parent) {
    auto& p = parent.promise();
    Scheduler* scheduler = p.scheduler;
    // Set before the start, since the child's first wait is counted from this time.
    child.handle_.promise().logical_now = p.logical_now;
    const SequenceId id = scheduler->start_child(p.id, std::move(child));
    // The parent is still marked running here, so ended() did not resume it; returning false lets
    // it continue without suspending.
    if (!scheduler->running(id)) return false;   // it ended within its first steps: go on at once
    p.wait = Sequence::promise_type::Wait::Child;
    p.child = id;
    return true;
}

SequenceId Scheduler::start(Component* owner, Sequence sequence) {
    if (!sequence) return 0;
    sequence.handle_.promise().logical_now = clock_.now();
    return add(owner, 0, std::move(sequence));
}

SequenceId Scheduler::start_child(SequenceId parent, Sequence sequence) {
    const Entry* p = find(parent);
    // The child takes its parent's owner, so stop_all on that component reaches it too.
    return add(p ? p->owner : nullptr, parent, std::move(sequence));
}

SequenceId Scheduler::add(Component* owner, SequenceId parent, Sequence sequence) {
    // Released so that the Sequence's destructor does not destroy the coroutine the scheduler now
    // owns.
    auto handle = sequence.release();
    handle.promise().scheduler = this;
    const SequenceId id = next_id_++;
    handle.promise().id = id;
    entries_.push_back({id, owner, handle, false, false, parent});
    // The entry is stored first because the body may start children, which look their parent up by
    // id. The id returned may belong to a sequence that has already ended.
    resume(id);
    if (depth_ == 0) erase_finished();
    return id;
}

Scheduler::Entry* Scheduler::find(SequenceId id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

const Scheduler::Entry* Scheduler::find(SequenceId id) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

void Scheduler::resume(SequenceId id) {
    Entry* e = find(id);
    if (!e || e->stopped || !e->handle || e->handle.done()) return;
    auto handle = e->handle;
    e->running = true;
    handle.promise().wait = Sequence::promise_type::Wait::None;
    ++depth_;
    handle.resume();
    --depth_;
    e = find(id);  // entries_ may have grown while the body ran
    e->running = false;
    // Either the body finished or something stopped it while it ran; its frame can be destroyed
    // only now that control is back.
    if (e->stopped || handle.done()) {
        const Nanos at = handle.promise().logical_now;
        handle.destroy();
        e->handle = {};
        e->stopped = true;
        ended(id, e->parent, at);
    }
}

void Scheduler::ended(SequenceId id, SequenceId parent, Nanos at) {
    if (parent == 0) return;
    Entry* p = find(parent);
    // A running parent is left alone: it is still inside ChildAwaiter::await_suspend, which checks
    // for the ended child itself.
    if (!p || p->stopped || p->running || !p->handle) return;
    auto& promise = p->handle.promise();
    if (promise.wait != Sequence::promise_type::Wait::Child || promise.child != id) return;
    // The parent takes over the child's time: awaiting at 1.0 s a child that waits 0.6 s, it goes
    // on at 1.6 s.
    promise.logical_now = std::max(promise.logical_now, at);
    promise.child = 0;
    resume(parent);
}

void Scheduler::stop(SequenceId id) {
    Entry* e = find(id);
    if (!e || e->stopped) return;
    // Marked before the children are stopped, so that their ended() calls find this parent stopped
    // and do not resume it.
    e->stopped = true;
    const SequenceId parent = e->parent;
    bool destroyed = false;
    Nanos at = clock_.now();
    if (!e->running && e->handle) {
        at = std::max(at, e->handle.promise().logical_now);
        e->handle.destroy();
        e->handle = {};
        destroyed = true;
    }
    // Ids are collected first because stopping can change entries_. An awaiting parent is resumed
    // inside this call, before stop returns.
    std::vector<SequenceId> children;
    for (const Entry& c : entries_)
        if (c.parent == id && !c.stopped) children.push_back(c.id);
    for (SequenceId c : children) stop(c);
    // A running sequence that stops itself ends when its body gives control back (resume).
    if (destroyed) ended(id, parent, at);
}

void Scheduler::stop_all(const Component* owner) {
    std::vector<SequenceId> ids;
    for (const Entry& e : entries_)
        if (e.owner == owner) ids.push_back(e.id);
    // Ids are in start order, so a parent is stopped before its child and never goes on because
    // the child ended.
    for (SequenceId id : ids) stop(id);
    if (depth_ == 0) erase_finished();
}

bool Scheduler::running(SequenceId id) const {
    const Entry* e = find(id);
    return e && !e->stopped && e->handle && !e->handle.done();
}

std::size_t Scheduler::count() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const Entry& e) { return !e.stopped; }));
}

std::size_t Scheduler::count(const Component* owner) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [&](const Entry& e) { return !e.stopped && e.owner == owner; }));
}

void Scheduler::tick() {
    const Nanos now = clock_.now();
    const std::uint64_t frame = clock_.frame();
    std::vector<SequenceId>& ids = tick_ids_;
    ids.clear();
    // A snapshot: sequences started during this tick wait for the next one. A sequence resumed on
    // its visit is also not looked at again until then, even if its new wait is already over.
    for (const Entry& e : entries_) ids.push_back(e.id);
    for (SequenceId id : ids) {
        Entry* e = find(id);
        if (!e || e->stopped || !e->handle) continue;
        auto& p = e->handle.promise();
        bool due = false;
        switch (p.wait) {
            case Sequence::promise_type::Wait::Time:
                due = met_at(p.wake_at) <= now;
                if (due) p.logical_now = p.wake_at;
                break;
            case Sequence::promise_type::Wait::Frame:
                due = frame >= p.wake_frame;
                if (due) p.logical_now = now;
                break;
            case Sequence::promise_type::Wait::Until:
                due = p.until();
                // Dropping the condition frees whatever it captured.
                if (due) { p.logical_now = now; p.until = nullptr; }
                break;
            case Sequence::promise_type::Wait::None:
            case Sequence::promise_type::Wait::Child:   // goes on when the child ends
                break;
        }
        if (due) resume(id);
    }
    erase_finished();
}

Nanos Scheduler::met_at(Nanos at) const {
    if (step_rate_ <= 0) return at;
    // The step's time rounded up to the nanosecond: a frame at it or after sees that step.
    const double step = std::ceil(nanos_to_seconds(at) * step_rate_);
    // At 60 steps a second, 0.61 s is step 36.6, rounded up to 37, which gives 616666667 ns. The
    // max keeps floating-point rounding from ending a wait early.
    return std::max(at, static_cast<Nanos>(std::ceil(step * 1e9 / step_rate_)));
}

void Scheduler::erase_finished() {
    // A stopped entry whose body is still running must stay, because resume looks it up again
    // afterwards.
    std::erase_if(entries_, [](const Entry& e) { return e.stopped && !e.running; });
}

bool Scheduler::next_due(Nanos* due, bool* every_frame, bool drawn) const {
    bool any = false;
    *every_frame = false;
    for (const Entry& e : entries_) {
        if (e.stopped || !e.handle) continue;
        const auto& p = e.handle.promise();
        if (p.wait == Sequence::promise_type::Wait::Time) {
            // A wait of 0.1 s begun at 1.0 s with frame_needed_in of 3 s reports 1.1 s when drawn
            // (no step rate) and 4.0 s when not.
            const Nanos at = drawn ? met_at(p.wake_at) : p.frame_needed_at;
            if (!any || at < *due) *due = at;
            any = true;
        } else if (p.wait != Sequence::promise_type::Wait::None && p.wait != Sequence::promise_type::Wait::Child) {
            *every_frame = true;   // a parent waits for its child, which is counted itself
        }
    }
    return any;
}

}  // namespace engine

