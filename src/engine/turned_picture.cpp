#include "engine/turned_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

TurnedPicture turn_picture(SDL_Surface* from, double degrees) {
    TurnedPicture out;
    if (!from || from->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(from) || from->w <= 0 || from->h <= 0)
        return out;
    const int w = from->w, h = from->h;
    // The source premultiplied where it is (a copy would be as many fresh
    // pages again, which cost more than the turn), and the bounds of what it shows.
    const int pitch = from->pitch / 4;
    auto* src = static_cast<std::uint32_t*>(from->pixels);
    int bx0 = w, by0 = h, bx1 = 0, by1 = 0;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = src + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x], al = p >> 24;
            if (al == 0) {
                row[x] = 0;
                continue;
            }
            bx0 = std::min(bx0, x), bx1 = std::max(bx1, x + 1), by0 = std::min(by0, y), by1 = std::max(by1, y + 1);
            if (al == 255) continue;
            // Red and blue side by side, then green: each times alpha / 255, rounded.
            std::uint32_t rb = (p & 0xFF00FFu) * al + 0x800080u;
            rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
            std::uint32_t g = ((p >> 8) & 255u) * al + 128u;
            g = ((g + (g >> 8)) >> 8) & 255u;
            row[x] = (al << 24) | rb | (g << 8);
        }
    }
    if (bx0 >= bx1) bx0 = by0 = 0, bx1 = by1 = 1;   // nothing shown: a pixel
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double fcx = w / 2.0, fcy = h / 2.0;
    // Those bounds turned about the centre, and a pixel more for the mix at the edges.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const double cx : {bx0 - fcx, bx1 - fcx})
        for (const double cy : {by0 - fcy, by1 - fcy}) {
            const double tx = c * cx - s * cy + fcx, ty = s * cx + c * cy + fcy;
            x0 = std::min(x0, tx), x1 = std::max(x1, tx), y0 = std::min(y0, ty), y1 = std::max(y1, ty);
        }
    out.x = static_cast<int>(std::floor(x0)) - 1;
    out.y = static_cast<int>(std::floor(y0)) - 1;
    const int ow = static_cast<int>(std::ceil(x1)) + 1 - out.x, oh = static_cast<int>(std::ceil(y1)) + 1 - out.y;
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);   // transparent
    if (!to) return out;
    out.surface = to;

    // A source pixel, transparent outside the picture.
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0u : src[static_cast<std::ptrdiff_t>(y) * pitch + x]; };
    // Straight colour from premultiplied: channel * 255 / alpha, as channel * recip[alpha] >> 16.
    std::uint32_t recip[256] = {0};
    for (std::uint32_t al = 1; al < 256; ++al) recip[al] = (255u * 65536u + al / 2) / al;

    // For each pixel of the new picture, where its centre comes from, turned
    // back; along a row that moves by (c, -s) a pixel. Positions are in
    // 1/65536 of a pixel, one pixel right and down of the source's own (every
    // sample that touches the picture is then at 0 or more); the mix weighs
    // the four nearest pixels in 1/256.
    constexpr double one = 65536.0;
    const auto step_x = static_cast<std::int64_t>(std::lround(c * one)), step_y = static_cast<std::int64_t>(std::lround(-s * one));
    const std::int64_t limit_x = static_cast<std::int64_t>(w + 1) << 16, limit_y = static_cast<std::int64_t>(h + 1) << 16;
    constexpr std::uint32_t m = 0xFF00FFu;
    for (int y = 0; y < oh; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(to->pixels) + y * to->pitch);
        const double dy = out.y + y + 0.5 - fcy, dx = out.x + 0.5 - fcx;   // from the centre
        std::int64_t sx = std::llround((c * dx + s * dy + fcx + 0.5) * one);
        std::int64_t sy = std::llround((-s * dx + c * dy + fcy + 0.5) * one);
        for (int x = 0; x < ow; ++x, sx += step_x, sy += step_y) {
            if (sx <= 0 || sy <= 0 || sx >= limit_x || sy >= limit_y) continue;
            const int x0 = static_cast<int>(sx >> 16) - 1, y0 = static_cast<int>(sy >> 16) - 1;
            std::uint32_t p00, p10, p01, p11;
            if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
                const std::uint32_t* p = src + static_cast<std::ptrdiff_t>(y0) * pitch + x0;
                p00 = p[0], p10 = p[1], p01 = p[pitch], p11 = p[pitch + 1];
            } else {   // at the edge
                p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
            }
            if ((p00 | p10 | p01 | p11) == 0) continue;
            std::uint32_t rb = p00 & m, ag = (p00 >> 8) & m;
            if (p10 != p00 || p01 != p00 || p11 != p00) {   // else inside one colour: that colour
                const auto u = static_cast<std::uint32_t>((sx >> 8) & 255), v = static_cast<std::uint32_t>((sy >> 8) & 255);
                // Two channels side by side in each word, across then down.
                auto lerp = [](std::uint32_t a, std::uint32_t b, std::uint32_t t) {
                    return (((a & m) * (256 - t) + (b & m) * t + 0x800080u) >> 8) & m;
                };
                rb = lerp(lerp(p00, p10, u), lerp(p01, p11, u), v);
                ag = lerp(lerp(p00 >> 8, p10 >> 8, u), lerp(p01 >> 8, p11 >> 8, u), v);
            }
            const std::uint32_t al = ag >> 16;
            if (al == 0) continue;
            if (al == 255) {
                row[x] = (ag << 8) | rb;
                continue;
            }
            const std::uint32_t k = recip[al];
            auto straight = [&](std::uint32_t ch) { return std::min(255u, (ch * k + 32768u) >> 16); };
            row[x] = (al << 24) | (straight(rb >> 16) << 16) | (straight(ag & 255u) << 8) | straight(rb & 255u);
        }
    }
    return out;
}

}  // namespace engine
