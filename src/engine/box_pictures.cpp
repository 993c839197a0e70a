#include "engine/box_pictures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/canvas.h"
#include "engine/shapes.h"

namespace engine {

SDL_Surface* paint_box(int w, int h, int radius, Color fill, Color edge, int edge_h) {
    if (w <= 0 || h <= 0 || w >= 8192 || h >= 8192) return nullptr;
    raster::Canvas cv(w, h);
    // A box `bottom` pixels high from the top, in colour `c`, over what is there.
    auto box = [&](int bottom, Color c) {
        const raster::Color colour{c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
        raster::fill(cv, raster::rounded_rect(0, 0, static_cast<float>(w), static_cast<float>(bottom), static_cast<float>(radius)),
                     colour);
    };
    if (edge.a > 0 && edge_h > 0) box(h, edge);   // the edge shows below the box
    box(edge.a > 0 && edge_h > 0 ? h - edge_h : h, fill);
    return cv.finish();
}

const BoxPicture& BoxPictures::picture(int w, int h, int radius, Color fill, Color edge, int edge_h, bool parts,
                                       std::uint64_t frame) {
    const bool edged = edge.a > 0 && edge_h > 0;
    const int corner = std::max(0, static_cast<int>(std::ceil(std::min({static_cast<float>(radius), w / 2.0f, h / 2.0f}))));
    const int bottom = edged ? h - edge_h : h;
    const bool across = parts && w > 2 * corner + 1, down = parts && bottom > 2 * corner + 1;
    const int pw = across ? 2 * corner + 1 : w, ph = down ? 2 * corner + 1 + (h - bottom) : h;
    char key[128];
    std::snprintf(key, sizeof key, "%d,%d,%d,%02x%02x%02x%02x,%02x%02x%02x%02x,%d,%d%d", pw, ph, radius, fill.r, fill.g,
                  fill.b, fill.a, edge.r, edge.g, edge.b, edge.a, edge_h, across, down);
    if (const BoxPicture* kept = cache_.find(std::string(key), frame)) return *kept;
    const std::size_t bytes = pw > 0 && ph > 0 ? static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 4 : 0;
    // The least recently drawn go while the cache is full, but never one
    // drawn in this frame or the one before (the last frame's list names it).
    cache_.drop_oldest_while(
        [&](const BoxPicture&, std::uint64_t used) {
            return (cache_.size() >= kLimit || bytes_ + bytes > kBytes) && used + 1 < frame;
        },
        [&](BoxPicture& gone) { bytes_ -= gone.texture ? static_cast<std::size_t>(gone.w) * gone.h * 4 : 0; });
    BoxPicture p;
    p.corner = corner;
    p.across = across;
    p.down = down;
    if (SurfacePtr s{paint_box(pw, ph, radius, fill, edge, edge_h)}) {
        auto at = [&s](int x, int y) { return static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; };
        if (across)
            for (int y = 0; y < ph; ++y) p.middle.push_back(at(corner, y));
        if (down) {
            p.middle_row = at(0, corner);
            for (int x = 1; x < pw && p.down; ++x) p.down = at(x, corner) == p.middle_row;
            // (Not met: a box's sides are straight.) Painted whole down.
            if (!p.down) return picture(w, h, radius, fill, edge, edge_h, false, frame);
        }
        p.w = pw;
        p.h = ph;
        p.texture = make_texture_(s.get());
        if (p.texture) {
            SDL_SetTextureBlendMode(p.texture.get(), SDL_BLENDMODE_BLEND);
            bytes_ += bytes;
        }
    }
    return cache_.insert(key, std::move(p), frame);
}

void BoxPictures::clear() {
    cache_.clear();
    bytes_ = 0;
}

void BoxPictures::forget_before(std::uint64_t frame) {
    cache_.drop_oldest_while([&](const BoxPicture&, std::uint64_t used) { return used < frame; },
                             [&](BoxPicture& gone) { bytes_ -= gone.texture ? static_cast<std::size_t>(gone.w) * gone.h * 4 : 0; });
}

void draw_box(DrawList& list, const BoxPicture& p, float x, float y, int w, int h, float k, std::uint8_t alpha, int shown_w) {
    if (!p.texture) return;
    const Color mod{255, 255, 255, alpha};
    if (!p.across && !p.down && shown_w < 0) {   // whole
        list.copy(p.texture.get(), x, y, w * k, h * k, 0, SDL_FLIP_NONE, mod, nullptr, false);
        return;
    }
    // The box's columns and rows on the target, as SDL places a copy of it
    // whole (cut toward zero), each part's edges rounded from there: the
    // parts meet without a gap or an overlap.
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int bw = static_cast<int>(w * k), bh = static_cast<int>(h * k), c = p.corner;
    const int ck = static_cast<int>(std::lround(c * k));
    // Source columns (rows) of the picture, and where they go: [to0, to1) on the target.
    struct Span { int src, src_n, to0, to1; bool middle; };
    std::vector<Span> cols, rows;
    if (p.across) cols = {{0, c, 0, ck, false}, {c, 1, ck, bw - ck, true}, {c + 1, c, bw - ck, bw, false}};
    else cols = {{0, p.w, 0, bw, false}};
    if (p.down) {
        const int below = p.h - c - 1, bk = static_cast<int>(std::lround(below * k));
        rows = {{0, c, 0, ck, false}, {c, 1, ck, bh - bk, true}, {c + 1, below, bh - bk, bh, false}};
    } else {
        rows = {{0, p.h, 0, bh, false}};
    }
    const int shown = shown_w < 0 ? bw : std::min(bw, shown_w);
    for (const Span& row : rows) {
        if (row.to1 <= row.to0) continue;
        if (row.middle) {   // one colour all along
            list.fill(x0, y0 + row.to0, shown, row.to1 - row.to0, p.middle_row, alpha);
            continue;
        }
        for (const Span& col : cols) {
            const int to1 = std::min(col.to1, shown);
            if (to1 <= col.to0) continue;
            if (col.middle) {   // each row the middle column's colour there, in runs of one colour
                const int rk = row.to1 - row.to0;
                auto at = [&](int i) { return row.to0 + (rk == row.src_n ? i : static_cast<int>(std::lround(i * k))); };
                for (int i = 0; i < row.src_n;) {
                    int j = i + 1;
                    while (j < row.src_n && p.middle[row.src + j] == p.middle[row.src + i]) ++j;
                    const int t0 = at(i), t1 = j == row.src_n ? row.to1 : at(j);
                    list.fill(x0 + col.to0, y0 + t0, to1 - col.to0, t1 - t0, p.middle[row.src + i], alpha);
                    i = j;
                }
                continue;
            }
            // A corner part, at its own size or k times it; one cut by `shown` keeps its left columns.
            const int src_w = to1 == col.to1 ? col.src_n : std::max(1, (to1 - col.to0) * col.src_n / (col.to1 - col.to0));
            const int src[4] = {col.src, row.src, src_w, row.src_n};
            list.copy(p.texture.get(), static_cast<float>(x0 + col.to0), static_cast<float>(y0 + row.to0),
                      static_cast<float>(to1 - col.to0), static_cast<float>(row.to1 - row.to0), 0, SDL_FLIP_NONE, mod, src, false);
        }
    }
}

}  // namespace engine
