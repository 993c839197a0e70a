/*
 * Measures how many copies at the front of the draw list have stayed the same over the last two
 * updates and keeps those drawn in a texture, adding to it when the run grows and redrawing it
 * when the run breaks.
 */
#include "engine/layer_cache.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

std::size_t LayerCache::update(SDL_Renderer* r, int w, int h, const std::vector<Blit>& now, const std::vector<Blit>& last,
                               SDL_Texture* target, const std::function<void(std::size_t, std::size_t, bool)>& draw) {
    const auto common =
        static_cast<std::size_t>(std::mismatch(now.begin(), now.end(), last.begin(), last.end()).first - now.begin());
    stable_[stable_at_++ % stable_.size()] = common;
    const std::size_t stable = *std::min_element(stable_.begin(), stable_.end());
    if (!layer_ && stable > 0) {
        layer_.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
        if (layer_) SDL_SetTextureBlendMode(layer_.get(), SDL_BLENDMODE_NONE);
    }
    const bool still = valid_ && common >= count_;
    // With 10 copies held and prefixes of 12 twice running, only copies 10 and 11 are drawn on
    // top; if the prefix then falls to 4, copies 0 to 3 are redrawn from the start.
    const std::size_t want = still ? std::max(count_, stable) : stable;
    if (layer_ && want > 0 && (!still || want > count_)) {
        SDL_SetRenderTarget(r, layer_.get());
        draw(still ? count_ : 0, want, !still);
        SDL_SetRenderTarget(r, target);
        count_ = want;
        valid_ = true;
    } else if (!still) {
        valid_ = false;
        count_ = 0;
    }
    return valid_ ? count_ : 0;
}

void LayerCache::forget() {
    valid_ = false;
    count_ = 0;
    // From zeros, two more updates must pass before any prefix counts as stable.
    stable_.fill(0);
}

void LayerCache::drop() {
    forget();
    layer_.reset();
}

}  // namespace engine
