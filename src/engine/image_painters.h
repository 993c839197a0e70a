#pragma once
// Pictures painted only when they are first asked for, at the scale set. A
// painter runs on the thread that asks for its picture, or ahead of time on
// the job pool: the pictures named by paint_soon (those a frame is about to
// draw, all at once), and, after paint_ahead (a window, once its first frame
// is shown), every other picture in the order added, one at a time, so that a
// later screen finds its pictures ready. A picture being painted is waited
// for. Each picture is painted once and handed out once (again after
// restart, at a new scale). A painter is given the pool's Fan for the parts
// of a large picture it paints at once.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/job_pool.h"
#include "engine/sdl_handles.h"

struct SDL_Surface;

namespace engine {

class ImagePainters {
public:
    using Paint = std::function<SDL_Surface*(float scale, const Fan& fan)>;   // a new surface at that scale, or nullptr
    explicit ImagePainters(JobPool& pool = JobPool::shared());
    ~ImagePainters();   // waits for the pictures being painted
    ImagePainters(const ImagePainters&) = delete;
    ImagePainters& operator=(const ImagePainters&) = delete;

    void add(std::string name, Paint paint);
    bool has(const std::string& name) const;     // a picture not yet handed out
    bool knows(const std::string& name) const;   // a painter of that name
    // The picture, painted now or waited for; the caller owns it. nullptr when
    // no painter has that name (or it was handed out before). `opaque`, where
    // given, tells whether every pixel of it is opaque (found where it was painted).
    SDL_Surface* take(const std::string& name, bool* opaque = nullptr);
    // These pictures are painted from now on on the pool, at once; returns
    // without waiting.
    void paint_soon(const std::vector<std::string>& names);
    // The pictures nobody has asked for yet are painted on the pool, in the
    // order added, one at a time.
    void paint_ahead();
    // Every picture is to be painted again, at `scale` (waits for those being
    // painted; painting ahead stops until paint_ahead is called again).
    void restart(float scale);

private:
    enum class State { Waiting, Painting, Painted, Taken };
    struct Slot {
        Paint paint;
        SurfacePtr surface;
        bool opaque = false;
        State state = State::Waiting;
    };
    // A slot marked Painting, on the pool or the asker's thread. The lock
    // held on entry and exit.
    void paint(Slot& s, std::unique_lock<std::mutex>& lock);
    // Posts a job of the pool that runs `job` with the lock held, unless the
    // set has restarted or stopped by then.
    void post(std::function<void(std::unique_lock<std::mutex>&)> job);   // the lock held
    void paint_next_ahead(std::unique_lock<std::mutex>& lock);

    JobPool& pool_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Slot>> slots_;             // in the order added
    std::unordered_map<std::string, Slot*> by_name_;
    std::size_t ahead_from_ = 0;                           // slots before it are not Waiting (paint ahead)
    bool ahead_ = false;
    bool stop_ = false;
    std::uint64_t round_ = 0;                              // restarts so far: a job of an earlier one does nothing
    float scale_ = 1;
    int painting_ = 0;                                     // pictures being painted
    int posted_ = 0;                                       // jobs posted and not yet run
};

}  // namespace engine
