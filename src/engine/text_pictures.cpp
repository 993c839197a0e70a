/*
 * Turns a styled text into a texture and keeps it for later frames. fit() settles the size and
 * wrap width for a given space; picture() takes such values as part of its key, looks the text up,
 * and on a miss renders, turns and stores it. Both look up with a key that only views the text,
 * and copy the string when they store an entry. The frame number passed to picture() decides which
 * entries may be dropped.
 */
#include "engine/text_pictures.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <tuple>

#include "engine/canvas.h"

namespace engine {

// The shifted fields overlap: a 24-bit colour fills bits 3 to 26 while the wrap width starts at
// bit 20. That only costs collisions, because TextKeyEq compares the fields themselves.
std::size_t TextKeyHash::operator()(const TextKeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    const std::uint64_t style = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.px_size)) << 40) ^
                                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.wrap_px)) << 20) ^
                                (static_cast<std::uint64_t>(k.color) << 3) ^ (k.bold << 2) ^ (k.outline << 1) ^
                                (static_cast<std::uint64_t>(k.align) << 60) ^
                                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.turn)) << 28);
    return h ^ (std::hash<std::uint64_t>{}(style) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}
// Hashes through the view, so a stored key and a view of the same text and style land in the same
// bucket; lookup by view depends on it.
std::size_t TextKeyHash::operator()(const TextKey& k) const {
    return (*this)(TextKeyView{k.text, k.px_size, k.wrap_px, k.color, k.bold, k.outline, k.align, k.turn});
}
namespace {
template <typename A, typename B>
bool same_text_key(const A& a, const B& b) {
    return a.px_size == b.px_size && a.wrap_px == b.wrap_px && a.color == b.color && a.bold == b.bold &&
           a.outline == b.outline && a.align == b.align && a.turn == b.turn &&
           std::string_view(a.text) == std::string_view(b.text);
}

// A text's picture, or nullptr.
SDL_Surface* render_text(TextLayout& layout, std::string_view text, int px_size, int wrap_px, bool bold, int outline,
                         Align align, Color c) {
    const SDL_Color col{c.r, c.g, c.b, c.a};
    // Asking for the face also sets its size and outline, so this comes before any drawing with
    // it.
    TTF_Font* f = layout.font(0, px_size, bold, outline);
    if (!f || text.empty()) return nullptr;
    TTF_SetFontWrappedAlign(f, align == Align::Left ? TTF_WRAPPED_ALIGN_LEFT
                               : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER);
    // Text in other scripts is drawn run by run, each run shaped in its own font.
    if (layout.needs_runs(text))
        return layout.render(text, px_size, bold, outline, wrap_px,
                             align == Align::Left ? TextLayout::Align::Left
                             : align == Align::Right ? TextLayout::Align::Right : TextLayout::Align::Center,
                             (static_cast<std::uint32_t>(col.a) << 24) | (static_cast<std::uint32_t>(col.r) << 16) |
                                 (static_cast<std::uint32_t>(col.g) << 8) | col.b);
    const std::string owned(text);   // SDL2_ttf reads up to a terminating zero
    // A wrap width of 0 breaks the text only at its own newlines.
    return TTF_RenderUTF8_Blended_Wrapped(f, owned.c_str(), col, static_cast<Uint32>(wrap_px));
}
}  // namespace
bool TextKeyEq::operator()(const TextKeyView& a, const TextKeyView& b) const { return same_text_key(a, b); }
bool TextKeyEq::operator()(const TextKey& a, const TextKey& b) const { return same_text_key(a, b); }
bool TextKeyEq::operator()(const TextKeyView& a, const TextKey& b) const { return same_text_key(a, b); }
bool TextKeyEq::operator()(const TextKey& a, const TextKeyView& b) const { return same_text_key(a, b); }

TextPictures::TextPictures(std::string font_dir, MakeTexture make_texture)
    : layout_(std::move(font_dir)), make_texture_(std::move(make_texture)) {}

// The result is kept by text and sizes: measuring is shaping.
void TextPictures::fit(const TextRenderer& t, int fit_px, int& px_size, int& wrap_px) {
    // Without a limit, or with a wrap width already chosen, both values stay as they came.
    if (fit_px <= 0 || wrap_px > 0) return;
    // The wrap slot holds fit_px here. Colour, outline and alignment stay 0, as the measuring
    // below uses none of them, so texts differing only in those share a result.
    const TextKeyView key{t.text, px_size, fit_px, 0, static_cast<std::uint8_t>(t.bold), 0, 0};
    if (auto it = fit_cache_.find(key); it != fit_cache_.end()) {
        std::tie(px_size, wrap_px) = it->second;
        return;
    }
    auto widest = [&](int px) {
        int w = 0;
        for (std::size_t from = 0; from <= t.text.size();) {
            std::size_t end = t.text.find('\n', from);
            if (end == std::string::npos) end = t.text.size();
            w = std::max(w, layout_.measure(std::string_view(t.text).substr(from, end - from), px, t.bold));
            from = end + 1;
        }
        return w;
    };
    // The widest line decides, each measured apart at its newlines.
    const int natural = widest(px_size);
    if (natural > fit_px) {
        const int floor_px = std::max(6, static_cast<int>(px_size * TextRenderer::kFitFloor));
        // A first guess by proportion: size 40, 400 pixels wide, with 300 to fit gives 30. Shaped
        // widths don't scale exactly with size, so the loop then steps down a pixel at a time, no
        // lower than the floor.
        int px = std::max(floor_px, px_size * fit_px / natural);
        while (px > floor_px && widest(px) > fit_px) --px;
        // Still too wide at the floor: the text keeps that size and wraps instead.
        if (widest(px) > fit_px) wrap_px = fit_px;
        px_size = px;
    }
    if (fit_cache_.size() >= kLimit) fit_cache_.clear();
    // The size comes from the key, which still has the one asked for; px_size may by now be the
    // fitted one.
    fit_cache_.emplace(TextKey{t.text, key.px_size, key.wrap_px, 0, key.bold, 0, 0}, std::pair{px_size, wrap_px});
}

const TextPicture* TextPictures::picture(const TextRenderer& t, int px_size, int wrap_px, int outline, int turn,
                                         std::uint64_t frame) {
    const TextKeyView key{t.text, px_size, wrap_px,
                          (static_cast<std::uint32_t>(t.color.r) << 16) | (static_cast<std::uint32_t>(t.color.g) << 8) | t.color.b,
                          static_cast<std::uint8_t>(t.bold), static_cast<std::uint8_t>(outline > 0),
                          static_cast<std::uint8_t>(t.align), turn};
    // An entry without a texture is a text that gave no picture; it answers nullptr without
    // rendering again.
    if (TextPicture* p = cache_.find(key, frame)) return p->texture ? p : nullptr;
    // The text is drawn opaque and its own alpha is left out of the key, so a text at two alphas
    // shares one picture. An outline has a fixed colour.
    const Color col = outline > 0 ? Color{20, 24, 48, 200} : Color{t.color.r, t.color.g, t.color.b, 255};
    SurfacePtr s(render_text(layout_, t.text, px_size, wrap_px, t.bold, outline, t.align, col));
    TextPicture p;
    if (s) {
        // The size before turning, kept apart from w and h, which are those of the surface the
        // texture is made from.
        p.upright_w = s->w;
        p.upright_h = s->h;
        // Turned once here, where it lies from the upright picture noted;
        // upright where turning fails.
        if (turn != 0)
            if (raster::TurnedPicture turned = raster::turn_picture(s.get(), turn / 100.0); turned.surface) {
                // Frees the upright surface, whose size is already noted, and owns the turned one
                // from here.
                s.reset(turned.surface);
                p.x = turned.x;
                p.y = turned.y;
            }
        p.w = s->w;
        p.h = s->h;
        p.texture = make_texture_(s.get());
    }
    // The least recently drawn go while the cache is full, but never one
    // drawn in this frame or the one before (the last frame's list names it).
    cache_.drop_oldest_while([&](const TextPicture&, std::uint64_t used) { return cache_.size() >= kLimit && used + 1 < frame; },
                             [](TextPicture&) {});
    // Stored after the clearing, so the new entry can't be dropped by it. In frame 10, entries
    // last used in frame 9 stay, so the cache may grow past kLimit.
    TextPicture& kept = cache_.insert(TextKey{std::string(key.text), key.px_size, key.wrap_px, key.color, key.bold,
                                              key.outline, key.align, key.turn},
                                      std::move(p), frame);
    return kept.texture ? &kept : nullptr;
}

// Drops by age alone, whatever the cache's size; entries used in `frame` itself stay. Pointers
// picture() gave for dropped entries are no longer valid.
void TextPictures::forget_before(std::uint64_t frame) {
    cache_.drop_oldest_while([&](const TextPicture&, std::uint64_t used) { return used < frame; }, [](TextPicture&) {});
}

}  // namespace engine
