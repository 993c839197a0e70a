#pragma once
// The longest run of copies at the back of the list that has stayed the same
// for a few frames, kept drawn in a screen-sized texture: a frame copies that
// texture and draws only the copies in front of it, which gives the same
// pixels as drawing them all.
#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/draw_list.h"
#include "engine/sdl_handles.h"

namespace engine {

class LayerCache {
public:
    // Brings the layer up to date for this frame's list, `now`, the last
    // one being `last`, on a w x h target: `draw(from, to, cleared)` draws
    // now[from, to) into it (`cleared`: onto pixels just cleared). Returns
    // how many copies at the front of `now` the layer holds (0: it is not
    // to be used). `target` is the frame's own target, set back after.
    std::size_t update(SDL_Renderer* r, int w, int h, const std::vector<Blit>& now, const std::vector<Blit>& last,
                       SDL_Texture* target, const std::function<void(std::size_t, std::size_t, bool)>& draw);
    bool valid() const { return valid_; }
    SDL_Texture* texture() const { return layer_.get(); }
    void forget();   // no list before the next may be taken to be in it
    void drop();     // the texture goes too (a new output size)

private:
    TexturePtr layer_;
    std::size_t count_ = 0;                   // it holds last[0, count_)
    bool valid_ = false;
    std::array<std::size_t, 2> stable_{};     // the common prefix with the frame before, last frames
    std::size_t stable_at_ = 0;
};

}  // namespace engine
