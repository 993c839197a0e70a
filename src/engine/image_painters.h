#pragma once
// Pictures painted only when they are first asked for, at the scale set. A
// painter runs on the thread that asks for its picture, or ahead of time on a
// few threads of the set's own: pictures named by paint_soon (those a frame
// is about to draw, on all of them at once), and, after paint_ahead (a window,
// once its first frame is shown), every other picture in the order added, on
// one of them, so that a later screen finds its pictures ready. A picture being
// painted is waited for. Each picture is painted once and handed out once
// (again after restart, at a new scale). The threads are made once and kept:
// a browser can start only a few, and never while its page's thread waits.
//
// For SDL's software renderer, whose textures are pictures in memory, the
// pages of a paint_soon picture's texture are reserved (see page_reserve.h)
// before it is handed out: by another of the threads while it is painted,
// where its size is known before painting and a thread is free, else by
// whoever painted it. A large picture whose painter can paint into pixels
// it is given (PaintInto) is painted straight into its texture's: paint_soon
// reserves the texture's pages only, and the painting starts once the
// texture is made and handed over (paint_into).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

struct SDL_Surface;

namespace engine {

class ImagePainters {
public:
    using Paint = std::function<SDL_Surface*(float scale)>;   // a new surface at that scale, or nullptr
    // The picture's width and height in pixels at that scale, as Paint will make it.
    using Size = std::function<std::pair<int, int>(float scale)>;
    // Paints the picture into a transparent ARGB8888 surface of that size
    // that it does not own; false where it cannot (then it drew nothing).
    using PaintInto = std::function<bool(float scale, SDL_Surface* into)>;
    ImagePainters() = default;
    ~ImagePainters();   // the threads stop after the pictures they are painting
    ImagePainters(const ImagePainters&) = delete;
    ImagePainters& operator=(const ImagePainters&) = delete;

    // `size`, where given, lets the texture's pages be reserved while it is
    // painted; `into` as well, its texture be painted straight into.
    void add(std::string name, Paint paint, Size size = {}, PaintInto into = {});
    bool has(const std::string& name) const;     // a picture not yet handed out
    bool knows(const std::string& name) const;   // a painter of that name
    // The picture, painted now or waited for; the caller owns it. nullptr when
    // no painter has that name (or it was handed out before). `opaque`, where
    // given, tells whether every pixel of it is opaque (found where it was painted).
    SDL_Surface* take(const std::string& name, bool* opaque = nullptr);
    // These pictures are painted from now on by the set's threads, at once;
    // returns without waiting.
    void paint_soon(const std::vector<std::string>& names);
    // The pictures nobody has asked for yet are painted, in the order added,
    // by one of the threads.
    void paint_ahead();
    // Whether a picture painted for paint_soon has the pages of its texture
    // reserved before it is handed out, and a large one is painted into its
    // texture where its painter can (see above).
    void reserve_texture_pages(bool on);
    // The size of the texture a picture not handed out yet is to be painted
    // into, once its pages are reserved (waited for, or reserved here); none
    // where it is to be painted on its own (or into nothing).
    std::optional<std::pair<int, int>> texture_to_paint_into(const std::string& name);
    // Paints that picture into `into` from now on (on the set's threads, as
    // paint_soon does); take() hands `into` back once it is painted. With
    // nullptr, the picture is painted on its own after all.
    void paint_into(const std::string& name, SDL_Surface* into);
    // Frees pictures made into textures: on one of the set's threads where
    // there are any (freeing a large one gives its pages back to the system,
    // a millisecond or two), else here.
    void discard(std::vector<SDL_Surface*> surfaces);
    // Every picture is to be painted again, at `scale` (waits for those being
    // painted; painting ahead stops until paint_ahead is called again).
    void restart(float scale);

private:
    enum class State { Waiting, Painting, Painted, Taken };
    // The pages of its texture: none to reserve, to be reserved, being reserved.
    enum class Pages { None, Waiting, Reserving };
    struct Slot {
        Paint paint;
        Size size;
        PaintInto paint_into;
        SDL_Surface* into = nullptr;   // given, not owned (handed back as the surface)
        bool waits_for_into = false;   // paint_soon asked for it: painted once paint_into comes
        SDL_Surface* surface = nullptr;
        bool opaque = false;
        State state = State::Waiting;
        Pages pages = Pages::None;
    };
    struct Job {
        Slot* slot = nullptr;
        bool pages = false;   // its texture's pages to reserve (else: to paint)
    };
    void start_threads();                                      // the lock held
    void start_thread(std::size_t index);                      // the lock held
    void work(std::size_t index);
    Job next_job(std::size_t index);                           // the lock held
    // A slot marked Painting, on a thread of the set or the asker's; then its
    // pages where nobody has started on them. The lock held on entry and exit.
    void paint(Slot& s, std::unique_lock<std::mutex>& lock);
    // The pages of a slot marked Reserving, at `scale`; the same lock.
    void reserve_pages(Slot& s, float scale, std::unique_lock<std::mutex>& lock);
    // Whether a slot is painted into its texture (the lock held).
    bool paints_into(const Slot& s) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Slot>> slots_;             // in the order added
    std::unordered_map<std::string, Slot*> by_name_;
    std::deque<Slot*> soon_;
    std::deque<Slot*> pages_;                              // slots whose pages are to be reserved
    std::vector<SDL_Surface*> discarded_;                  // to be freed by a thread of the set
    std::size_t ahead_from_ = 0;                           // slots before it are not Waiting (paint ahead)
    bool ahead_ = false;
    bool stop_ = false;
    bool reserve_pages_ = false;
    float scale_ = 1;
    int painting_ = 0;                                     // pictures being painted, pages being reserved
    std::vector<std::thread> threads_;
};

}  // namespace engine
