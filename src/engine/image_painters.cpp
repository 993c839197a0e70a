#include "engine/image_painters.h"

#include <SDL.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/page_reserve.h"

namespace engine {

namespace {
// The threads of a set: a frame's new pictures are painted this many at a time.
// Found once (the system is asked through a file each time).
std::size_t thread_count() {
#if defined(__EMSCRIPTEN__)
    return 4;   // of the page's pool of ten, which the game's other threads share
#else
    static const std::size_t count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 6);
    return count;
#endif
}

// The bytes of a picture of that size at `scale` (four a pixel); 0 where not told.
std::size_t bytes_at(const ImagePainters::Size& size, float scale) {
    if (!size) return 0;
    const auto [w, h] = size(scale);
    return w > 0 && h > 0 ? std::size_t(4) * static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
}

// Whether every pixel of an ARGB8888 picture is opaque.
bool opaque_everywhere(const SDL_Surface* s) {
    if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] < 0xFF000000u) return false;
    }
    return true;
}
}  // namespace

ImagePainters::~ImagePainters() {   // no call may be under way on another thread
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // Each thread has made the next one (or given up) before it stops, so
    // once one is joined the next is there to be joined, or none is made.
    for (std::size_t i = 0;; ++i) {
        std::thread* t = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (i < threads_.size()) t = &threads_[i];
        }
        if (!t) break;
        t->join();
    }
    for (SDL_Surface* s : discarded_) SDL_FreeSurface(s);
    for (auto& s : slots_)
        if (s->state == State::Painted) SDL_FreeSurface(s->surface);
}

void ImagePainters::add(std::string name, Paint paint, Size size, PaintInto into) {
    std::lock_guard lock(mutex_);
    slots_.push_back(std::make_unique<Slot>(Slot{std::move(paint), std::move(size), std::move(into)}));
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
    if (s.state == State::Waiting) {
        s.state = State::Painting;
        paint(s, lock);
    }
    changed_.wait(lock, [&] { return s.state != State::Painting && s.pages != Pages::Reserving; });
    if (s.state != State::Painted) return nullptr;
    s.state = State::Taken;
    if (opaque) *opaque = s.opaque;
    return std::exchange(s.surface, nullptr);
}

void ImagePainters::paint(Slot& s, std::unique_lock<std::mutex>& lock) {
    const float scale = scale_;
    SDL_Surface* into = std::exchange(s.into, nullptr);
    s.waits_for_into = false;
    ++painting_;
    lock.unlock();
    SDL_Surface* surface = into && s.paint_into(scale, into) ? into : s.paint(scale);
    const bool opaque = opaque_everywhere(surface);
    lock.lock();
    --painting_;
    s.surface = surface;
    s.opaque = opaque;
    s.state = State::Painted;
    // No other thread came to its pages: a frame waits for this picture, and
    // the pages are touched here rather than by the drawing thread.
    if (s.pages == Pages::Waiting) {
        s.pages = Pages::Reserving;
        reserve_pages(s, scale, lock);
    }
    changed_.notify_all();
}

void ImagePainters::reserve_pages(Slot& s, float scale, std::unique_lock<std::mutex>& lock) {
    std::size_t bytes = 0;
    if (s.surface) bytes = static_cast<std::size_t>(s.surface->pitch) * static_cast<std::size_t>(s.surface->h);
    const bool from_size = !s.surface && s.state != State::Painted;   // not painted yet (else it failed)
    ++painting_;
    lock.unlock();
    if (from_size) bytes = bytes_at(s.size, scale);   // set once, by add
    page_reserve::reserve(bytes);
    lock.lock();
    --painting_;
    s.pages = Pages::None;
    changed_.notify_all();
}

bool ImagePainters::paints_into(const Slot& s) const {
    return reserve_pages_ && s.paint_into && bytes_at(s.size, scale_) >= page_reserve::kLarge;
}

std::optional<std::pair<int, int>> ImagePainters::texture_to_paint_into(const std::string& name) {
    std::unique_lock lock(mutex_);
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return std::nullopt;
    Slot& s = *it->second;
    if (s.state != State::Waiting || !paints_into(s)) return std::nullopt;
    if (s.pages == Pages::Waiting) {   // no thread has come to them yet
        s.pages = Pages::Reserving;
        reserve_pages(s, scale_, lock);
    }
    changed_.wait(lock, [&] { return s.pages != Pages::Reserving; });
    return s.size(scale_);
}

void ImagePainters::paint_into(const std::string& name, SDL_Surface* into) {
    {
        std::lock_guard lock(mutex_);
        auto it = by_name_.find(name);
        if (it == by_name_.end() || it->second->state != State::Waiting) return;
        Slot* s = it->second;
        s->into = into;
        s->waits_for_into = false;
        soon_.push_back(s);
        start_threads();
    }
    changed_.notify_all();
}

void ImagePainters::start_threads() {
    if (!threads_.empty()) return;
    // SDL finds the processor's features on first use, unguarded: found
    // here, before painters that make surfaces at once ask for them.
    SDL_SIMDGetAlignment();
    threads_.reserve(thread_count());   // never moved while a thread adds the next
#if defined(__EMSCRIPTEN__)
    // A thread a worker starts is made by the page's thread, which may be
    // waiting for a picture: all are started here.
    for (std::size_t i = 0; i < thread_count(); ++i) {
        try {
            threads_.emplace_back([this, i] { work(i); });
        } catch (const std::system_error&) {
            break;   // fewer threads; with none, every picture is painted when asked for
        }
    }
#else
    // The asker makes one; each makes the next before it paints, so a start
    // does not wait for them all (about a tenth of a millisecond each).
    start_thread(0);
#endif
}

void ImagePainters::start_thread(std::size_t index) {
    try {
        threads_.emplace_back([this, index] {
#if !defined(__EMSCRIPTEN__)
            if (index + 1 < thread_count()) {
                std::lock_guard lock(mutex_);
                if (!stop_) start_thread(index + 1);
            }
#endif
            work(index);
        });
    } catch (const std::system_error&) {
        // fewer threads; with none, every picture is painted when asked for
    }
}

void ImagePainters::paint_soon(const std::vector<std::string>& names) {
    {
        std::lock_guard lock(mutex_);
        for (const std::string& name : names)
            if (auto it = by_name_.find(name); it != by_name_.end() && it->second->state == State::Waiting) {
                Slot* s = it->second;
                if (paints_into(*s)) {   // its texture's pages now; painted once the texture is there
                    if (s->waits_for_into) continue;
                    s->waits_for_into = true;
                    if (s->pages == Pages::None) {
                        s->pages = Pages::Waiting;
                        pages_.push_back(s);
                    }
                    continue;
                }
                soon_.push_back(s);
                if (!reserve_pages_ || s->pages != Pages::None) continue;
                if (!s->size) {
                    s->pages = Pages::Waiting;   // reserved once painted, where it is large
                } else if (bytes_at(s->size, scale_) >= page_reserve::kLarge) {
                    s->pages = Pages::Waiting;
                    pages_.push_back(s);
                }
            }
        start_threads();
    }
    changed_.notify_all();
}

void ImagePainters::paint_ahead() {
    {
        std::lock_guard lock(mutex_);
        if (ahead_) return;
        ahead_ = true;
        start_threads();
    }
    changed_.notify_all();
}

ImagePainters::Job ImagePainters::next_job(std::size_t index) {
    while (!soon_.empty()) {
        Slot* s = soon_.front();
        soon_.pop_front();
        if (s->state == State::Waiting) return {s, false};
    }
    while (!pages_.empty()) {
        Slot* s = pages_.front();
        pages_.pop_front();
        if (s->pages == Pages::Waiting) return {s, true};
    }
    if (!ahead_ || index != 0) return {};   // one thread paints ahead
    for (std::size_t i = ahead_from_; i < slots_.size(); ++i) {
        Slot* s = slots_[i].get();
        if (s->state != State::Waiting) {
            if (i == ahead_from_) ++ahead_from_;
        } else if (!s->waits_for_into) {   // (one that does is painted soon, into its texture)
            return {s, false};
        }
    }
    return {};
}

void ImagePainters::discard(std::vector<SDL_Surface*> surfaces) {
    if (surfaces.empty()) return;
    {
        std::lock_guard lock(mutex_);
        if (!threads_.empty()) {
            discarded_.insert(discarded_.end(), surfaces.begin(), surfaces.end());
            surfaces.clear();
        }
    }
    for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
    changed_.notify_all();
}

void ImagePainters::work(std::size_t index) {
    std::unique_lock lock(mutex_);
    for (;;) {
        Job job;
        changed_.wait(lock, [&] { return stop_ || !discarded_.empty() || (job = next_job(index)).slot != nullptr; });
        if (stop_) return;
        if (!job.slot) {   // pictures to free
            std::vector<SDL_Surface*> gone;
            gone.swap(discarded_);
            lock.unlock();
            for (SDL_Surface* s : gone) SDL_FreeSurface(s);
            lock.lock();
            continue;
        }
        if (job.pages) {
            job.slot->pages = Pages::Reserving;
            reserve_pages(*job.slot, scale_, lock);
        } else {
            job.slot->state = State::Painting;
            paint(*job.slot, lock);
        }
    }
}

void ImagePainters::reserve_texture_pages(bool on) {
    std::lock_guard lock(mutex_);
    reserve_pages_ = on;
}

void ImagePainters::restart(float scale) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return painting_ == 0; });
    scale_ = scale;
    soon_.clear();
    pages_.clear();
    ahead_ = false;
    ahead_from_ = 0;
    for (auto& s : slots_) {
        if (s->state == State::Painted) SDL_FreeSurface(s->surface);
        s->surface = nullptr;
        s->into = nullptr;
        s->waits_for_into = false;
        s->state = State::Waiting;
        s->pages = Pages::None;
    }
}

}  // namespace engine
