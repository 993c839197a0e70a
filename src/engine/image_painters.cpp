/*
 * Paints named pictures when they are asked for or ahead of time on the job pool, each at most
 * once a round. A slot goes from Waiting to Painting, Painted and Taken; whoever moves it to
 * Painting under the mutex is the one that paints it. The mutex is let go while a picture is
 * painted, and the condition variable tells waiters of each change. A restart begins a new round
 * at another scale, and jobs posted in an earlier round then do nothing.
 */
#include "engine/image_painters.h"

#include <SDL.h>

#include <utility>

namespace engine {

namespace {
// Whether every pixel of an ARGB8888 picture is opaque.
bool opaque_everywhere(const SDL_Surface* s) {
    // A picture that cannot be examined this way counts as not opaque.
    if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
        // Rows are pitch bytes apart, which may be more than the width needs. Alpha is the top
        // byte, so 0x80FFFFFF compares below 0xFF000000 and is not opaque.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] < 0xFF000000u) return false;
    }
    return true;
}
}  // namespace

ImagePainters::ImagePainters(JobPool& pool) : pool_(pool) {}

ImagePainters::~ImagePainters() {   // no call may be under way on another thread
    std::unique_lock lock(mutex_);
    stop_ = true;
    // Posted jobs hold a pointer to this object, so even those that will do nothing must have run
    // before it goes.
    changed_.wait(lock, [&] { return posted_ == 0 && painting_ == 0; });
}

void ImagePainters::add(std::string name, Paint paint) {
    std::lock_guard lock(mutex_);
    slots_.push_back(std::make_unique<Slot>());
    slots_.back()->paint = std::move(paint);
    // The map and the posted jobs keep plain pointers to slots; each slot is allocated on its own,
    // so they stay good as more are added.
    by_name_[std::move(name)] = slots_.back().get();
}

bool ImagePainters::knows(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return by_name_.count(name) > 0;
}

bool ImagePainters::has(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = by_name_.find(name);
    return it != by_name_.end() && it->second->state != State::Taken;
}

SDL_Surface* ImagePainters::take(const std::string& name, bool* opaque) {
    std::unique_lock lock(mutex_);
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return nullptr;
    Slot& s = *it->second;
    // A picture nobody has begun is painted on the calling thread instead of waiting for the pool;
    // one under way elsewhere is waited for below.
    if (s.state == State::Waiting) {
        s.state = State::Painting;
        paint(s, lock);
    }
    changed_.wait(lock, [&] { return s.state != State::Painting; });
    if (s.state != State::Painted) return nullptr;
    s.state = State::Taken;
    if (opaque) *opaque = s.opaque;
    // The surface now belongs to the caller, and a second take in the same round gets null.
    return s.surface.release();
}

// Called with the lock held and the slot already set to Painting; returns with the lock held
// again.
void ImagePainters::paint(Slot& s, std::unique_lock<std::mutex>& lock) {
    const float scale = scale_;
    // Raised before the lock is let go, so that a restart or the destructor waits for this
    // picture.
    ++painting_;
    lock.unlock();
    SurfacePtr surface{s.paint(scale, pool_.fan())};
    const bool opaque = opaque_everywhere(surface.get());
    lock.lock();
    --painting_;
    s.surface = std::move(surface);
    s.opaque = opaque;
    s.state = State::Painted;
    changed_.notify_all();
}

// The caller holds the mutex and holds it again on return, but other threads may have changed the
// slots in between.
void ImagePainters::post(std::function<void(std::unique_lock<std::mutex>&)> job) {
    ++posted_;
    const std::uint64_t round = round_;
    // Run at once where the pool has no threads: the lock is let go first.
    mutex_.unlock();
    pool_.post([this, round, job = std::move(job)] {
        std::unique_lock lock(mutex_);
        if (!stop_ && round == round_) job(lock);
        --posted_;
        changed_.notify_all();
    });
    mutex_.lock();
}

void ImagePainters::paint_soon(const std::vector<std::string>& names) {
    std::unique_lock lock(mutex_);
    for (const std::string& name : names)
        if (auto it = by_name_.find(name); it != by_name_.end() && it->second->state == State::Waiting) {
            Slot* s = it->second;
            post([this, s](std::unique_lock<std::mutex>& held) {
                // Looked at again, since a take or the painting ahead may have claimed the slot
                // after this job was posted.
                if (s->state != State::Waiting) return;
                s->state = State::Painting;
                paint(*s, held);
            });
        }
}

void ImagePainters::paint_ahead() {
    std::unique_lock lock(mutex_);
    // One chain of jobs a round; a restart allows the next.
    if (ahead_) return;
    ahead_ = true;
    post([this](std::unique_lock<std::mutex>& held) { paint_next_ahead(held); });
}

// One picture a job, each posting the next: pictures a frame asks for soon
// meanwhile go before the rest.
void ImagePainters::paint_next_ahead(std::unique_lock<std::mutex>& lock) {
    while (ahead_from_ < slots_.size() && slots_[ahead_from_]->state != State::Waiting) ++ahead_from_;
    if (!ahead_ || ahead_from_ == slots_.size()) return;
    Slot& s = *slots_[ahead_from_];
    s.state = State::Painting;
    const std::uint64_t round = round_;
    paint(s, lock);
    // The lock was let go while painting, so a restart may have begun meanwhile; the old chain
    // then ends here.
    if (!stop_ && round == round_) post([this](std::unique_lock<std::mutex>& held) { paint_next_ahead(held); });
}

void ImagePainters::restart(float scale) {
    std::unique_lock lock(mutex_);
    // Raised before the wait, so that queued jobs which run during it drop out instead of painting
    // at the old scale.
    ++round_;
    changed_.wait(lock, [&] { return painting_ == 0; });
    scale_ = scale;
    ahead_ = false;
    ahead_from_ = 0;
    // Taken pictures go back to Waiting too, to be painted again at the new scale; surfaces
    // already handed out are not touched.
    for (auto& s : slots_) {
        s->surface.reset();
        s->state = State::Waiting;
    }
}

}  // namespace engine
