#include "engine/turned_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

TurnedPicture turn_picture(const SDL_Surface* from, double degrees) {
    TurnedPicture out;
    if (!from || from->format->format != SDL_PIXELFORMAT_ARGB8888 || from->w <= 0 || from->h <= 0) return out;
    const int w = from->w, h = from->h;
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    // The turned rectangle's bounds, and a pixel more for the mix at its edges.
    const double tw = w * std::fabs(c) + h * std::fabs(s), th = w * std::fabs(s) + h * std::fabs(c);
    out.pad_x = std::max(0, static_cast<int>(std::ceil((tw - w) / 2))) + 1;
    out.pad_y = std::max(0, static_cast<int>(std::ceil((th - h) / 2))) + 1;
    const int ow = w + 2 * out.pad_x, oh = h + 2 * out.pad_y;
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);   // transparent
    if (!to) return out;
    out.surface = to;

    // The source premultiplied, with a transparent pixel round it: the four
    // pixels a sample mixes are then always there.
    const int bw = w + 2;
    std::vector<std::uint32_t> pm(static_cast<std::size_t>(bw) * (h + 2), 0u);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(from->pixels) + y * from->pitch);
        std::uint32_t* dst = pm.data() + static_cast<std::size_t>(y + 1) * bw + 1;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x], al = p >> 24;
            if (al == 0) continue;
            auto mul = [&](int shift) { return ((((p >> shift) & 255u) * al + 127u) / 255u) << shift; };
            dst[x] = (al << 24) | mul(16) | mul(8) | mul(0);
        }
    }

    // For each pixel of the new picture, where its centre comes from, turned
    // back; along a row that moves by (c, -s) a pixel.
    const double fcx = w / 2.0, fcy = h / 2.0;
    for (int y = 0; y < oh; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(to->pixels) + y * to->pitch);
        const double dy = y + 0.5 - oh / 2.0, dx = 0.5 - ow / 2.0;
        // In the bordered copy's pixels, so that every sample inside is at 0 or more.
        double sx = c * dx + s * dy + fcx + 0.5, sy = -s * dx + c * dy + fcy + 0.5;
        for (int x = 0; x < ow; ++x, sx += c, sy -= s) {
            if (!(sx > 0 && sy > 0 && sx < w + 1 && sy < h + 1)) continue;
            const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
            const auto u = static_cast<std::uint32_t>((sx - ix) * 256), v = static_cast<std::uint32_t>((sy - iy) * 256);
            const std::uint32_t* p = pm.data() + static_cast<std::size_t>(iy) * bw + ix;
            const std::uint32_t p00 = p[0], p10 = p[1], p01 = p[bw], p11 = p[bw + 1];
            if ((p00 | p10 | p01 | p11) == 0) continue;
            const std::uint32_t w00 = (256 - u) * (256 - v), w10 = u * (256 - v), w01 = (256 - u) * v, w11 = u * v;
            auto mix = [&](int shift) {
                return ((((p00 >> shift) & 255u) * w00 + ((p10 >> shift) & 255u) * w10 + ((p01 >> shift) & 255u) * w01 +
                         ((p11 >> shift) & 255u) * w11 + 32768u) >> 16);
            };
            const std::uint32_t al = mix(24);
            if (al == 0) continue;
            // Back to straight colour.
            auto straight = [&](int shift) { return std::min(255u, (mix(shift) * 255u + al / 2) / al) << shift; };
            row[x] = (al << 24) | straight(16) | straight(8) | straight(0);
        }
    }
    return out;
}

}  // namespace engine
