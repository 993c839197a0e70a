#pragma once
// A frame written down as a list of copies (a picture, or a part of one, onto
// a rectangle, maybe turned, tinted) and fills, back to front, and how each
// is carried out on an SDL renderer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct DamageRect { int x0 = 0, y0 = 0, x1 = 0, y1 = 0; };   // half open, in target pixels

// One copy of a frame's list; with no texture, a fill of its rectangle in its colour.
struct Blit {
    SDL_Texture* texture = nullptr;
    int sx = 0, sy = 0, sw = 0, sh = 0;   // source part; sw 0: all of it
    float dx = 0, dy = 0, dw = 0, dh = 0;
    double angle = 0;
    int flip = 0;
    bool ex = true;                       // SDL_RenderCopyExF, else SDL_RenderCopyF
    bool opaque = false;                  // a picture opaque everywhere
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Blit&, const Blit&) = default;
};

std::size_t blit_hash(const Blit& b);

class DrawList {
public:
    std::vector<Blit> blits;

    // A copy of `t` (all of it, or `src`: x, y, w, h) onto that rectangle,
    // turned by `angle` degrees about its centre and flipped (SDL's flags),
    // tinted by `mod`; `ex` false: never turned. Nothing for no texture.
    void copy(SDL_Texture* t, float x, float y, float w, float h, double angle, int flip, Color mod,
              const int* src = nullptr, bool ex = true);
    // That rectangle filled with an ARGB colour, its alpha times `alpha` / 255.
    void fill(int x, int y, int w, int h, std::uint32_t argb, std::uint8_t alpha);
};

// Carries a copy out. `on_cleared`: the first copy onto pixels just cleared.
void run(SDL_Renderer* r, const Blit& b, bool on_cleared = false);
// Whether a copy is of an opaque picture that gives the same pixels copied
// without blending onto pixels just cleared.
bool plain_copy(const Blit& b);
// The pixels of a w x h target a copy may touch.
DamageRect bounds(const Blit& b, int w, int h);
// Whether a copy clipped to a rectangle draws there exactly what it draws
// unclipped, on a software renderer or another.
bool clips_exactly(const Blit& b, bool software);

}  // namespace engine
