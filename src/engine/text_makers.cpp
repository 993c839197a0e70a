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

bool TextMakers::next_job(std::size_t& i) {
    if (!job_ || next_ >= count_) return false;
    i = next_++;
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
        bool got = false;
        wake_.wait(lock, [&] { return stop_ || (got = next_job(i)) || (open_all_ && !opened); });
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
        const Job& job = *job_;
        lock.unlock();
        job(layout, i);
        lock.lock();
        made_flags_[i] = 1;
        made_.notify_all();
    }
}

void TextMakers::run(std::size_t count, const Job& job, const Done& done) {
    if (count == 0) return;
    std::unique_lock lock(mutex_);
    job_ = &job;
    count_ = count;
    next_ = 0;
    made_flags_.assign(count, 0);
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    for (std::size_t handed = 0; handed < count;) {
        std::size_t i = 0;
        if (made_flags_[handed]) {
            lock.unlock();
            done(handed++);
            lock.lock();
        } else if (next_job(i)) {
            lock.unlock();
            job(own_, i);
            lock.lock();
            made_flags_[i] = 1;
        } else {
            made_.wait(lock, [&] { return made_flags_[handed] != 0; });
        }
    }
    job_ = nullptr;
    count_ = next_ = 0;
    open_all_ = true;   // the first frame is made: the threads open the rest of their faces
    lock.unlock();
    wake_.notify_all();
}

}  // namespace engine
