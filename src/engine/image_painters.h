#pragma once
// Pictures painted only when they are first asked for, at the scale set. A
// painter runs on the thread that asks for its picture, or ahead of time on
// one worker once paint_ahead() is called (a window, after its first frame, so that a later
// screen finds its pictures ready); a picture the worker is painting is
// waited for. Each picture is painted once and handed out once (again after
// restart, at a new scale).
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

namespace engine {

class ImagePainters {
public:
    using Paint = std::function<SDL_Surface*(float scale)>;   // a new surface at that scale, or nullptr
    ImagePainters() = default;
    ~ImagePainters();   // the worker stops after the picture it is painting
    ImagePainters(const ImagePainters&) = delete;
    ImagePainters& operator=(const ImagePainters&) = delete;

    void add(std::string name, Paint paint);
    bool has(const std::string& name) const;     // a picture not yet handed out
    bool knows(const std::string& name) const;   // a painter of that name
    // The picture, painted now or waited for; the caller owns it. nullptr when
    // no painter has that name (or it was handed out before).
    SDL_Surface* take(const std::string& name);
    // Paints these pictures at once, on threads of their own, and returns
    // when they are painted (a frame that needs several waits for the slowest).
    void paint_now(const std::vector<std::string>& names);
    // One worker paints, in the order they were added, the pictures nobody
    // has asked for yet. Does nothing when it runs already.
    void paint_ahead();
    // Every picture is to be painted again, at `scale` (the worker stops;
    // paint_ahead starts it again).
    void restart(float scale);

private:
    enum class State { Waiting, Painting, Painted, Taken };
    struct Slot {
        Paint paint;
        SDL_Surface* surface = nullptr;
        State state = State::Waiting;
    };
    void work();
    void paint(Slot& s, std::unique_lock<std::mutex>& lock);   // a slot marked Painting; the lock is held on entry and exit

    mutable std::mutex mutex_;
    std::condition_variable painted_;
    std::vector<std::unique_ptr<Slot>> slots_;             // in the order added
    std::unordered_map<std::string, Slot*> by_name_;
    std::thread worker_;
    bool stop_ = false;
    float scale_ = 1;
};

}  // namespace engine
