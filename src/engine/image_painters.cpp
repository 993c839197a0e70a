#include "engine/image_painters.h"

#include <SDL.h>

#include <system_error>
#include <utility>

namespace engine {

ImagePainters::~ImagePainters() {   // no call may be under way on another thread
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (worker_.joinable()) worker_.join();
    for (auto& s : slots_)
        if (s->state == State::Painted) SDL_FreeSurface(s->surface);
}

void ImagePainters::add(std::string name, Paint paint) {
    std::lock_guard lock(mutex_);
    slots_.push_back(std::make_unique<Slot>(Slot{std::move(paint)}));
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

SDL_Surface* ImagePainters::take(const std::string& name) {
    std::unique_lock lock(mutex_);
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return nullptr;
    Slot& s = *it->second;
    if (s.state == State::Waiting) {
        s.state = State::Painting;
        paint(s, lock);
    }
    painted_.wait(lock, [&] { return s.state != State::Painting; });
    if (s.state != State::Painted) return nullptr;
    s.state = State::Taken;
    return std::exchange(s.surface, nullptr);
}

void ImagePainters::paint(Slot& s, std::unique_lock<std::mutex>& lock) {
    const float scale = scale_;
    lock.unlock();
    SDL_Surface* surface = s.paint(scale);
    lock.lock();
    s.surface = surface;
    s.state = State::Painted;
    painted_.notify_all();
}

void ImagePainters::paint_now(const std::vector<std::string>& names) {
    std::vector<Slot*> todo;
    {
        std::lock_guard lock(mutex_);
        for (const std::string& name : names)
            if (auto it = by_name_.find(name); it != by_name_.end() && it->second->state == State::Waiting) {
                it->second->state = State::Painting;
                todo.push_back(it->second);
            }
    }
    auto run = [this](Slot* s) {
        std::unique_lock lock(mutex_);
        paint(*s, lock);
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < todo.size(); ++i) {
        try {
            threads.emplace_back(run, todo[i]);
        } catch (const std::system_error&) {
            run(todo[i]);
        }
    }
    if (!todo.empty()) run(todo[0]);
    for (auto& t : threads) t.join();
}

void ImagePainters::restart(float scale) {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(mutex_);
    stop_ = false;
    scale_ = scale;
    for (auto& s : slots_) {
        if (s->state == State::Painted) SDL_FreeSurface(s->surface);
        s->surface = nullptr;
        s->state = State::Waiting;
    }
}

void ImagePainters::paint_ahead() {
    std::lock_guard lock(mutex_);
    if (worker_.joinable() || stop_) return;
    try {
        worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // No thread: every picture is painted when it is asked for.
    }
}

void ImagePainters::work() {
    std::unique_lock lock(mutex_);
    for (std::size_t i = 0; i < slots_.size(); ++i) {   // add() may grow the list meanwhile
        if (stop_) return;
        Slot& s = *slots_[i];
        if (s.state != State::Waiting) continue;
        s.state = State::Painting;
        paint(s, lock);
    }
}

}  // namespace engine
