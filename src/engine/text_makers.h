#pragma once
// The threads that make a frame's new texts and rounded boxes: a few, kept
// for the renderer's life, each with faces of the fonts of its own (a
// TextLayout, which one thread uses at a time), kept open. A thread opens
// the faces its first jobs need as it makes them, and once the first frame's
// texts are made, the Latin faces none of them needed: from then on a screen
// change neither starts a thread nor opens a font. (Opened as the threads
// started, the faces slowed the first frame's pictures, painted meanwhile,
// by more than they saved.)
//
// A frame's jobs are posted, and a free thread starts each at once, while
// the asker may do other work; finish() takes its share of those not
// started yet itself, and hands each made job back on the asking thread, in
// order, while later ones are still being made (so that the renderer makes
// the textures of the first while the rest are drawn). run() is the two at
// once.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/text_layout.h"

struct SDL_PixelFormat;

namespace engine {

class TextMakers {
public:
    using Job = std::function<void(TextLayout&, std::size_t)>;
    using Work = std::function<void(TextLayout&)>;
    using Done = std::function<void(std::size_t)>;
    // Up to `threads` beside the asking one (with none, the asker makes every job).
    TextMakers(std::string font_dir, std::size_t threads);
    ~TextMakers();   // the threads stop; no run() may be under way
    TextMakers(const TextMakers&) = delete;
    TextMakers& operator=(const TextMakers&) = delete;

    // The asking thread's own layout.
    TextLayout& layout() { return own_; }
    // One more job of the batch under way (or of a new one), made at once
    // where a thread is free, else by finish(); returns its number in the
    // batch, 0, 1, ... `work` must not touch what the asker changes meanwhile.
    std::size_t post(Work work);
    // done(i) on this thread for every job posted, i = 0, 1, ... in turn, once
    // it is made (by a thread, or here); returns when every job is done, and
    // the batch is over.
    void finish(const Done& done);
    // job(layout, i) for every i < count, each once, on one of the threads
    // or this one, with that thread's layout; done(i) on this thread, for
    // i = 0, 1, ... in turn, once job i is made. Returns when every job is done.
    void run(std::size_t count, const Job& job, const Done& done);
    std::size_t threads() const { return threads_.size(); }
    // Has every thread, this one too, open its Latin faces now, and waits until they are.
    void settle();

private:
    void work(std::string font_dir);   // a thread's life
    void make(std::string font_dir);   // its jobs, until the stop
    // The next job to make, taken from the batch, or false when all are
    // handed out; the lock held.
    bool next_job(std::size_t& i, Work& work);

    std::mutex mutex_;
    std::condition_variable wake_;   // the threads: jobs or the stop
    std::condition_variable made_;   // the asker: a job made, or a thread's faces open
    TextLayout own_;
    bool open_all_ = false;          // the threads are to open their Latin faces
    std::size_t opening_ = 0;        // threads that have not yet
    std::vector<Work> works_;         // the batch's jobs, each moved out as it is taken
    std::size_t next_ = 0;            // the first not taken
    std::vector<char> made_flags_;
    bool stop_ = false;
    SDL_PixelFormat* format_ = nullptr;
    std::vector<std::thread> threads_;
};

}  // namespace engine
