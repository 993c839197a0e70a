#include "engine/text_makers.h"

#include <SDL.h>

#include <system_error>
#include <utility>

namespace engine {

TextMakers::TextMakers(std::string font_dir, std::size_t threads) : own_(font_dir) {
    if (threads == 0) return;
    // SDL finds the processor's features on first use, unguarded (a box's
    // surface asks): found here, before the threads may ask at once.
    SDL_SIMDGetAlignment();
    // Every text and box is made in this pixel format. SDL keeps one shared
    // record of a format while surfaces use it, under a lock of its own that
    // a thread checker cannot see: kept here, it is made before the threads
    // start and never made again by one of them while another reads it.
    format_ = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this, font_dir] { work(font_dir); });
            ++opening_;
        } catch (const std::system_error&) {
            break;   // fewer threads: the asker makes the rest
        }
    }
}

TextMakers::~TextMakers() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    if (format_) SDL_FreeFormat(format_);
}

void TextMakers::settle() {
    own_.open_latin();
    std::unique_lock lock(mutex_);
    open_all_ = true;
    wake_.notify_all();
    made_.wait(lock, [&] { return opening_ == 0; });
}

bool TextMakers::next_job(std::size_t& i, Work& work) {
    if (next_ >= works_.size()) return false;
    i = next_++;
    work = std::move(works_[i]);
    return true;
}

void TextMakers::work(std::string font_dir) {
    make(std::move(font_dir));
    // SDL keeps a thread's error message (a font that could not be opened
    // sets one) until the thread tells it it ends: a thread SDL did not
    // start must say so itself.
    SDL_TLSCleanup();
}

void TextMakers::make(std::string font_dir) {
    TextLayout layout(std::move(font_dir));
    bool opened = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        std::size_t i = 0;
        Work work;
        bool got = false;
        wake_.wait(lock, [&] { return stop_ || (got = next_job(i, work)) || (open_all_ && !opened); });
        if (stop_) return;
        if (!got) {   // the faces this thread's jobs have not opened yet
            lock.unlock();
            layout.open_latin();
            lock.lock();
            opened = true;
            --opening_;
            made_.notify_all();
            continue;
        }
        lock.unlock();
        work(layout);
        work = nullptr;   // what it holds goes here, not under the lock
        lock.lock();
        made_flags_[i] = 1;
        made_.notify_all();
    }
}

std::size_t TextMakers::post(Work work) {
    std::size_t i = 0;
    {
        std::lock_guard lock(mutex_);
        i = works_.size();
        works_.push_back(std::move(work));
        made_flags_.push_back(0);
    }
    wake_.notify_one();
    return i;
}

void TextMakers::finish(const Done& done) {
    std::unique_lock lock(mutex_);
    for (std::size_t handed = 0; handed < works_.size();) {
        std::size_t i = 0;
        Work work;
        if (made_flags_[handed]) {
            lock.unlock();
            done(handed++);
            lock.lock();
        } else if (next_job(i, work)) {
            lock.unlock();
            work(own_);
            work = nullptr;
            lock.lock();
            made_flags_[i] = 1;
        } else {
            made_.wait(lock, [&] { return made_flags_[handed] != 0; });
        }
    }
    const bool any = !works_.empty();
    works_.clear();
    made_flags_.clear();
    next_ = 0;
    if (!any) return;
    open_all_ = true;   // the first frame is made: the threads open the rest of their faces
    lock.unlock();
    wake_.notify_all();
}

void TextMakers::run(std::size_t count, const Job& job, const Done& done) {
    for (std::size_t i = 0; i < count; ++i) post([&job, i](TextLayout& layout) { job(layout, i); });
    finish(done);
}

}  // namespace engine
