#include "engine/draw_list.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace engine {

// Mixed in 64 bits also where size_t has 32 (the browser build), folded at the end.
std::size_t blit_hash(const Blit& b) {
    std::uint64_t h = std::hash<const void*>{}(b.texture);
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    auto bits = [](float f) { std::uint32_t u; std::memcpy(&u, &f, sizeof u); return static_cast<std::uint64_t>(u); };
    mix((static_cast<std::uint64_t>(b.sx) << 32) ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(b.sy)));
    mix((static_cast<std::uint64_t>(b.sw) << 32) ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(b.sh)));
    mix((bits(b.dx) << 32) ^ bits(b.dy));
    mix((bits(b.dw) << 32) ^ bits(b.dh));
    mix(std::hash<double>{}(b.angle));
    mix((static_cast<std::uint64_t>(b.flip) << 40) ^ (static_cast<std::uint64_t>(b.ex) << 32) ^
        (static_cast<std::uint64_t>(b.r) << 24) ^ (static_cast<std::uint64_t>(b.g) << 16) ^ (static_cast<std::uint64_t>(b.b) << 8) ^ b.a);
    return static_cast<std::size_t>(sizeof(std::size_t) < sizeof h ? h ^ (h >> 32) : h);
}

void DrawList::copy(SDL_Texture* t, float x, float y, float w, float h, double angle, int flip, Color mod, const int* src,
                    bool ex) {
    if (!t) return;
    Blit b;
    b.texture = t;
    if (src) { b.sx = src[0]; b.sy = src[1]; b.sw = src[2]; b.sh = src[3]; }
    b.dx = x; b.dy = y; b.dw = w; b.dh = h;
    b.angle = angle;
    b.flip = flip;
    // The software renderer turns or flips a copy through a scratch picture of
    // its own: a plain copy is many times cheaper where there is nothing to turn.
    b.ex = ex && (angle != 0 || flip != 0);
    b.r = mod.r; b.g = mod.g; b.b = mod.b; b.a = mod.a;
    blits.push_back(b);
}

void DrawList::fill(int x, int y, int w, int h, std::uint32_t argb, std::uint8_t alpha) {
    const auto a = static_cast<std::uint8_t>(((argb >> 24) * alpha + 127) / 255);
    if (w <= 0 || h <= 0 || a == 0) return;
    Blit b;
    b.dx = static_cast<float>(x); b.dy = static_cast<float>(y); b.dw = static_cast<float>(w); b.dh = static_cast<float>(h);
    b.ex = false;
    b.r = static_cast<std::uint8_t>(argb >> 16); b.g = static_cast<std::uint8_t>(argb >> 8); b.b = static_cast<std::uint8_t>(argb);
    b.a = a;
    blits.push_back(b);
}

// Copied untinted and unturned onto pixels just cleared, an opaque picture
// gives the same pixels with blending as without: it is copied then, which is
// many times cheaper. (Only there: on pixels that are not opaque, what a
// blend keeps of the target's alpha is the blitter's.) So at its own size, and
// stretched filtered, which SDL does before it blends; a picture stretched to
// the nearest pixel is sampled otherwise without blending.
bool plain_copy(const Blit& b) {
    if (!b.texture || !b.opaque || b.ex || b.r != 255 || b.g != 255 || b.b != 255 || b.a != 255) return false;
    int w = b.sw, h = b.sh;
    if (w <= 0 && SDL_QueryTexture(b.texture, nullptr, nullptr, &w, &h) != 0) return false;
    if (b.dw == static_cast<float>(w) && b.dh == static_cast<float>(h)) return true;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    return SDL_GetTextureScaleMode(b.texture, &mode) == 0 && mode == SDL_ScaleModeLinear;
}

void run(SDL_Renderer* r, const Blit& b, bool on_cleared) {
    if (!b.texture) {   // a fill
        const SDL_FRect rect{b.dx, b.dy, b.dw, b.dh};
        SDL_SetRenderDrawColor(r, b.r, b.g, b.b, b.a);
        SDL_RenderFillRectF(r, &rect);
        return;
    }
    if (b.opaque) SDL_SetTextureBlendMode(b.texture, on_cleared && plain_copy(b) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(b.texture, b.r, b.g, b.b);
    SDL_SetTextureAlphaMod(b.texture, b.a);
    const SDL_Rect src{b.sx, b.sy, b.sw, b.sh};
    const SDL_FRect dst{b.dx, b.dy, b.dw, b.dh};
    const SDL_Rect* part = b.sw > 0 ? &src : nullptr;
    if (b.ex) SDL_RenderCopyExF(r, b.texture, part, &dst, b.angle, nullptr, static_cast<SDL_RendererFlip>(b.flip));
    else SDL_RenderCopyF(r, b.texture, part, &dst);
}

// Its rectangle, turned where it turns, with a margin for the rounding of its edges.
DamageRect bounds(const Blit& b, int w, int h) {
    double x0 = b.dx, y0 = b.dy, x1 = b.dx + b.dw, y1 = b.dy + b.dh;
    if (b.ex && b.angle != 0) {
        const double a = b.angle * M_PI / 180.0, c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        const double cx = b.dx + b.dw / 2.0, cy = b.dy + b.dh / 2.0;
        const double hw = (b.dw * c + b.dh * s) / 2.0, hh = (b.dw * s + b.dh * c) / 2.0;
        x0 = cx - hw; x1 = cx + hw; y0 = cy - hh; y1 = cy + hh;
    }
    constexpr int kMargin = 2;
    DamageRect r{static_cast<int>(std::floor(x0)) - kMargin, static_cast<int>(std::floor(y0)) - kMargin,
                 static_cast<int>(std::ceil(x1)) + kMargin, static_cast<int>(std::ceil(y1)) + kMargin};
    r.x0 = std::max(r.x0, 0); r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, w); r.y1 = std::min(r.y1, h);
    return r;
}

// The software renderer copies a picture of its own size pixel for pixel,
// but it samples a scaled or turned copy from where the clip begins; such a
// copy is drawn whole or not at all. A fill, and a copy on another renderer,
// clip by pixel.
bool clips_exactly(const Blit& b, bool software) {
    if (!software || !b.texture) return true;
    if (b.ex) return false;
    int w = b.sw, h = b.sh;
    if (w <= 0 && SDL_QueryTexture(b.texture, nullptr, nullptr, &w, &h) != 0) return false;
    return static_cast<int>(b.dw) == w && static_cast<int>(b.dh) == h;
}

}  // namespace engine
