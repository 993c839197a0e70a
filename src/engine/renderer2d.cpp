#include "engine/renderer2d.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/shared_library.h"
#include "engine/start_marks.h"

namespace engine {

namespace {

// Mixed in 64 bits also where size_t has 32 (the browser build), folded at the end.
std::size_t blit_hash(const Renderer2D::Blit& b) {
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

bool overlap(const DamageRect& a, const DamageRect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
bool contains(const DamageRect& a, const DamageRect& b) { return a.x0 <= b.x0 && a.y0 <= b.y0 && a.x1 >= b.x1 && a.y1 >= b.y1; }
bool empty(const DamageRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }
DamageRect unite(const DamageRect& a, const DamageRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
long long area(const DamageRect& r) { return empty(r) ? 0 : static_cast<long long>(r.x1 - r.x0) * (r.y1 - r.y0); }

// Overlapping rectangles become one; then, while there are more than `most`,
// the two whose union grows least. Drawing a pixel twice would be harmless,
// but each rectangle draws every copy that touches it.
void merge_rects(std::vector<DamageRect>& rects, std::size_t most) {
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < rects.size() && !again; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (overlap(rects[i], rects[j])) {
                    rects[i] = unite(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    again = true;
                    break;
                }
    }
    while (rects.size() > most) {
        std::size_t bi = 0, bj = 1;
        long long best = -1;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const long long grow = area(unite(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                if (best < 0 || grow < best) { best = grow; bi = i; bj = j; }
            }
        rects[bi] = unite(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        merge_rects(rects, rects.size());
    }
}

constexpr std::size_t kMostDamageRects = 8;
constexpr std::size_t kMostChangedCopies = 96;   // beyond: the frame is drawn whole
}  // namespace

std::size_t Renderer2D::TextKeyHash::operator()(const TextKeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    const std::uint64_t style = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.px_size)) << 40) ^
                                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.wrap_px)) << 20) ^
                                (static_cast<std::uint64_t>(k.color) << 3) ^ (k.bold << 2) ^ (k.outline << 1) ^
                                (static_cast<std::uint64_t>(k.align) << 60) ^
                                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.turn)) << 28);
    return h ^ (std::hash<std::uint64_t>{}(style) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}
std::size_t Renderer2D::TextKeyHash::operator()(const TextKey& k) const {
    return (*this)(TextKeyView{k.text, k.px_size, k.wrap_px, k.color, k.bold, k.outline, k.align, k.turn});
}
namespace {
template <typename A, typename B>
bool same_text_key(const A& a, const B& b) {
    return a.px_size == b.px_size && a.wrap_px == b.wrap_px && a.color == b.color && a.bold == b.bold &&
           a.outline == b.outline && a.align == b.align && a.turn == b.turn &&
           std::string_view(a.text) == std::string_view(b.text);
}
}  // namespace
bool Renderer2D::TextKeyEq::operator()(const TextKeyView& a, const TextKeyView& b) const { return same_text_key(a, b); }
bool Renderer2D::TextKeyEq::operator()(const TextKey& a, const TextKey& b) const { return same_text_key(a, b); }
bool Renderer2D::TextKeyEq::operator()(const TextKeyView& a, const TextKey& b) const { return same_text_key(a, b); }
bool Renderer2D::TextKeyEq::operator()(const TextKey& a, const TextKeyView& b) const { return same_text_key(a, b); }

Renderer2D::Renderer2D(SDL_Renderer* renderer, int width, int height, float pixels_per_unit, std::string font_dir,
                       Options options)
    : r_(renderer), logical_w_(width), logical_h_(height), width_(width), height_(height),
      pixels_per_unit_(pixels_per_unit), font_dir_(std::move(font_dir)),
      options_(options), layout_(font_dir_) {
    if (!TTF_WasInit() && TTF_Init() != 0) warn("Text could not be started: ", TTF_GetError());
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Renderer2D::~Renderer2D() {
    for (auto& [k, v] : images_) SDL_DestroyTexture(v.texture);
    for (auto& [k, v] : text_cache_) SDL_DestroyTexture(v.c.texture);
    for (auto& [k, v] : box_cache_) SDL_DestroyTexture(v.p.c.texture);
    if (layer_) SDL_DestroyTexture(layer_);
    if (canvas_) SDL_DestroyTexture(canvas_);
}

void Renderer2D::forget_frames() {
    last_blits_.clear();
    target_holds_last_ = false;
    layer_valid_ = false;
    layer_count_ = 0;
    stable_.fill(0);
}

// A texture that goes may come back at the same address with other pixels:
// no list from before may then be taken to show the same picture.
void Renderer2D::destroy_texture(SDL_Texture* t) {
    if (!t) return;
    SDL_DestroyTexture(t);
    forget_frames();
}

void Renderer2D::set_options(Options options) {
    options_ = options;
    forget_frames();
}

void Renderer2D::set_output_size(int w, int h) {
    if (w <= 0 || h <= 0 || (w == width_ && h == height_)) return;
    width_ = w;
    height_ = h;
    scale_ = std::min(static_cast<float>(w) / logical_w_, static_cast<float>(h) / logical_h_);
    // The screen-sized textures are of the old size, the texts and boxes of
    // the old scale (and sampling), every list names old copies.
    if (layer_) SDL_DestroyTexture(layer_);
    if (canvas_) SDL_DestroyTexture(canvas_);
    layer_ = canvas_ = nullptr;
    for (auto& [k, v] : text_cache_) SDL_DestroyTexture(v.c.texture);
    for (auto& [k, v] : box_cache_) SDL_DestroyTexture(v.p.c.texture);
    text_cache_.clear();
    text_lru_.clear();
    box_cache_.clear();
    box_lru_.clear();
    box_bytes_ = 0;
    // The painted pictures are painted again at the new scale as they are drawn.
    painters_.restart(scale_);
    for (auto it = images_.begin(); it != images_.end();) {
        if (!painters_.knows(it->first)) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.texture);
        it = images_.erase(it);
    }
    forget_frames();
}

// Drawn at the logical size, a copy that is scaled or turned takes the
// nearest pixel, as every picture of the game was made with. At any other
// size it is filtered: pictures drawn smaller than their own size and turned
// letters keep smooth edges.
SDL_Texture* Renderer2D::texture_of(SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
    if (t) set_sampling(t);
    return t;
}

void Renderer2D::set_sampling(SDL_Texture* t) const {
    if (scale_ != 1) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
}

// The texture of the picture of that name from now on (blended; it takes the
// place of any before it).
void Renderer2D::keep_image(const std::string& name, SDL_Texture* t, int w, int h, bool opaque) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto& slot = images_[name];
    if (slot.texture) destroy_texture(slot.texture);
    slot = {t, w, h, opaque};
}

// Logical pixels (a margin, an offset) as output pixels: at least one, where there is any.
int Renderer2D::scaled(int v) const {
    if (scale_ == 1 || v == 0) return v;
    return std::max(1, static_cast<int>(std::lround(v * scale_)));
}

// The outline of an outlined text of that size: a sixteenth of it, at least
// two logical pixels.
int Renderer2D::outline_px(int px_size) const { return std::max(scaled(2), px_size / 16); }

void Renderer2D::add_image(const std::string& name, SDL_Surface* surface) { add_image(name, surface, false); }

void Renderer2D::add_image(const std::string& name, SDL_Surface* surface, bool opaque) {
    if (!surface) return;
    if (SDL_Texture* t = texture_of(surface)) keep_image(name, t, surface->w, surface->h, opaque);
    SDL_FreeSurface(surface);
}

const Renderer2D::Cached* Renderer2D::image(const std::string& name) {
    if (auto it = images_.find(name); it != images_.end()) return &it->second;
    if (collect_wanted_) {   // painted on the job pool while the list goes on
        if (painters_.has(name)) {
            painters_.paint_soon({name});
            wanted_.push_back(name);
        }
        return nullptr;
    }
    bool opaque = false;
    SDL_Surface* painted = painters_.take(name, &opaque);
    if (!painted) return nullptr;
    add_image(name, painted, opaque);
    auto it = images_.find(name);
    return it == images_.end() ? nullptr : &it->second;
}

// A picture painted at least twice smaller than it is drawn (one with
// nothing sharp in it, such as a background) is stretched filtered as it is
// copied. Drawn so again in a later frame, it is kept stretched, at the size
// drawn: from then on it is copied pixel for pixel, the same pixels for a
// fraction of the work, and a copy clipped to a damaged rectangle draws there
// exactly what it draws whole. (A run that draws one frame, a screenshot's,
// makes only the small picture.)
const Renderer2D::Cached& Renderer2D::enlarged(const std::string& name, float w, float h) {
    Cached& c = images_.at(name);
    if (c.enlarged_in == 0) {
        SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
        c.enlarged_in = frame_serial_;
        return c;
    }
    const int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
    if (c.enlarged_in == frame_serial_ || std::fabs(w - iw) >= 0.01f || std::fabs(h - ih) >= 0.01f) return c;
    SDL_Texture* big = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, iw, ih);
    if (!big) return c;
    SDL_Texture* target = SDL_GetRenderTarget(r_);
    SDL_SetRenderTarget(r_, big);
    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.texture, 255);
    SDL_RenderCopy(r_, c.texture, nullptr, nullptr);
    SDL_SetRenderTarget(r_, target);
    set_sampling(big);
    keep_image(name, big, iw, ih, c.opaque);   // in place of the small one
    return images_.at(name);
}

Vec2 Renderer2D::world_to_pixel(const Camera& cam, Vec2 w) const {
    const float ppu = pixels_per_unit(cam);
    return {(w.x - cam.center.x) * ppu + width_ / 2.0f, (cam.center.y - w.y) * ppu + height_ / 2.0f};
}

Vec2 Renderer2D::world_to_screen(const Camera& cam, Vec2 w) const {
    const float ppu = logical_h_ / (2 * cam.half_height);
    return {(w.x - cam.center.x) * ppu + logical_w_ / 2.0f, (cam.center.y - w.y) * ppu + logical_h_ / 2.0f};
}

Vec2 Renderer2D::screen_to_world(const Camera& cam, Vec2 s) const {
    const float ppu = logical_h_ / (2 * cam.half_height);
    return {(s.x - logical_w_ / 2.0f) / ppu + cam.center.x, cam.center.y - (s.y - logical_h_ / 2.0f) / ppu};
}

ScreenRect Renderer2D::screen_rect(const Camera& cam, const Object& o) const {
    const float ppu = logical_h_ / (2 * cam.half_height);
    Vec2 size = o.world_size() * ppu;
    Vec2 c = world_to_screen(cam, o.world_position());
    float x = c.x - size.x / 2;
    if (auto* t = std::get_if<TextRenderer>(&o.renderer); t && t->wrap == 0) {
        if (t->align == Align::Left) x = c.x;
        if (t->align == Align::Right) x = c.x - size.x;
    }
    return {x, c.y - size.y / 2, size.x, size.y};
}

// A text longer than its width is drawn smaller, down to the floor, then
// wrapped. The result is kept by text and sizes: measuring is shaping.
void Renderer2D::fit_text(const TextRenderer& t, int fit_px, int& px_size, int& wrap_px) {
    if (fit_px <= 0 || wrap_px > 0) return;
    const TextKeyView key{t.text, px_size, fit_px, 0, static_cast<std::uint8_t>(t.bold), 0, 0};
    if (auto it = fit_cache_.find(key); it != fit_cache_.end()) {
        std::tie(px_size, wrap_px) = it->second;
        return;
    }
    TextLayout& layout = layout_;
    auto widest = [&](int px) {
        int w = 0;
        for (std::size_t from = 0; from <= t.text.size();) {
            std::size_t end = t.text.find('\n', from);
            if (end == std::string::npos) end = t.text.size();
            w = std::max(w, layout.measure(std::string_view(t.text).substr(from, end - from), px, t.bold));
            from = end + 1;
        }
        return w;
    };
    const int natural = widest(px_size);
    if (natural > fit_px) {
        const int floor_px = std::max(6, static_cast<int>(px_size * TextRenderer::kFitFloor));
        int px = std::max(floor_px, px_size * fit_px / natural);
        while (px > floor_px && widest(px) > fit_px) --px;
        if (widest(px) > fit_px) wrap_px = fit_px;
        px_size = px;
    }
    if (fit_cache_.size() >= kTextCacheLimit) fit_cache_.clear();
    fit_cache_.emplace(TextKey{t.text, key.px_size, key.wrap_px, 0, key.bold, 0, 0}, std::pair{px_size, wrap_px});
}

namespace {
// A text's picture, or nullptr.
SDL_Surface* render_text(TextLayout& layout, std::string_view text, int px_size, int wrap_px, bool bold, int outline,
                         Align align, Color c) {
    const SDL_Color col{c.r, c.g, c.b, c.a};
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
    return TTF_RenderUTF8_Blended_Wrapped(f, owned.c_str(), col, static_cast<Uint32>(wrap_px));
}

// A text's picture turned by `turn` hundredths of a degree:
// where it lies from the upright picture, and that one's size, into
// `upright`. Upright where turning fails.
SDL_Surface* turn_text(SDL_Surface* s, int turn, UprightPlace& upright) {
    if (!s || turn == 0) return s;
    const raster::TurnedPicture t = raster::turn_picture(s, turn / 100.0);
    if (!t.surface) return s;
    upright = {t.x, t.y, s->w, s->h};
    SDL_FreeSurface(s);
    return t.surface;
}

// A copy's angle in hundredths of a degree, -18000 to 18000.
int hundredths(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    long q = std::lround(std::fmod(degrees, 360.0) * 100);
    if (q > 18000) q -= 36000;
    if (q < -18000) q += 36000;
    return static_cast<int>(q);
}

// A rounded box's picture, or nullptr.
SDL_Surface* render_box(int w, int h, int radius, Color fill, Color edge, int edge_h) {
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
}  // namespace

Renderer2D::Cached Renderer2D::text_texture(const TextRenderer& t, float size, float wrap, float fit, float ppu,
                                            bool outline_pass, int turn) {
    int px_size = std::max(6, static_cast<int>(std::lround(size * ppu)));
    int wrap_px = wrap > 0 ? static_cast<int>(wrap * ppu) : 0;
    if (fit > 0) fit_text(t, static_cast<int>(fit * ppu), px_size, wrap_px);
    const TextKeyView key{t.text, px_size, wrap_px,
                          (static_cast<std::uint32_t>(t.color.r) << 16) | (static_cast<std::uint32_t>(t.color.g) << 8) | t.color.b,
                          static_cast<std::uint8_t>(t.bold), static_cast<std::uint8_t>(outline_pass),
                          static_cast<std::uint8_t>(t.align), turn};
    if (auto it = text_cache_.find(key); it != text_cache_.end()) {
        if (it->second.pos != text_lru_.begin()) text_lru_.splice(text_lru_.begin(), text_lru_, it->second.pos);
        it->second.used = frame_serial_;
        return it->second.c;
    }
    const int outline = outline_pass ? outline_px(px_size) : 0;
    const Color col = outline_pass ? Color{20, 24, 48, 200} : Color{t.color.r, t.color.g, t.color.b, 255};
    TextKey owned{std::string(key.text), key.px_size, key.wrap_px, key.color, key.bold, key.outline, key.align, turn};
    UprightPlace upright;
    SDL_Surface* s = turn_text(render_text(layout_, t.text, px_size, wrap_px, t.bold, outline, t.align, col), turn,
                               upright);
    return add_text(std::move(owned), s, upright);
}

Renderer2D::Cached Renderer2D::add_text(TextKey key, SDL_Surface* s, UprightPlace upright) {
    Cached c;
    if (s) {
        if (upright.w == 0) upright = {0, 0, s->w, s->h};
        c = {texture_of(s), s->w, s->h, false, upright.x, upright.y, upright.w, upright.h};
        SDL_FreeSurface(s);
    }
    while (text_cache_.size() >= kTextCacheLimit) {
        auto victim = text_cache_.find(text_lru_.back());
        if (!evictable(victim->second.used)) break;
        if (victim->second.c.texture) destroy_texture(victim->second.c.texture);
        text_cache_.erase(victim);
        text_lru_.pop_back();
    }
    text_lru_.push_front(key);
    text_cache_.emplace(std::move(key), CacheEntry{c, text_lru_.begin(), frame_serial_});
    return c;
}

// A rounded box's straight edges lie on whole pixels: between its corners
// each row is one colour all along, and each column the same as the next. A
// box drawn in parts is painted only as wide and as high as its corners and
// one middle column and row need (a 1080 x 1920 veil is a pixel), and drawn
// from that: the corners are copied at their own size, the middle column and
// row filled with their colours, as wide and as high as the box is. A box
// too narrow (or too low) for a middle column (row) is painted whole across
// (down). Fills clip exactly, and the pictures are small.
const Renderer2D::BoxPicture& Renderer2D::box_picture(int w, int h, int radius, Color fill, Color edge, int edge_h,
                                                     bool parts) {
    const bool edged = edge.a > 0 && edge_h > 0;
    const int corner = std::max(0, static_cast<int>(std::ceil(std::min({static_cast<float>(radius), w / 2.0f, h / 2.0f}))));
    const int bottom = edged ? h - edge_h : h;
    const bool across = parts && w > 2 * corner + 1, down = parts && bottom > 2 * corner + 1;
    const int pw = across ? 2 * corner + 1 : w, ph = down ? 2 * corner + 1 + (h - bottom) : h;
    char keybuf[128];
    std::snprintf(keybuf, sizeof keybuf, "%d,%d,%d,%02x%02x%02x%02x,%02x%02x%02x%02x,%d,%d%d", pw, ph, radius, fill.r, fill.g,
                  fill.b, fill.a, edge.r, edge.g, edge.b, edge.a, edge_h, across, down);
    if (auto it = box_cache_.find(keybuf); it != box_cache_.end()) {
        if (it->second.pos != box_lru_.begin()) box_lru_.splice(box_lru_.begin(), box_lru_, it->second.pos);
        it->second.used = frame_serial_;
        return it->second.p;
    }
    const std::size_t bytes = pw > 0 && ph > 0 ? static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 4 : 0;
    while (!box_lru_.empty() && (box_cache_.size() >= kBoxCacheLimit || box_bytes_ + bytes > kBoxCacheBytes)) {
        auto victim = box_cache_.find(box_lru_.back());
        if (!evictable(victim->second.used)) break;
        if (victim->second.p.c.texture) {
            box_bytes_ -= static_cast<std::size_t>(victim->second.p.c.w) * static_cast<std::size_t>(victim->second.p.c.h) * 4;
            destroy_texture(victim->second.p.c.texture);
        }
        box_cache_.erase(victim);
        box_lru_.pop_back();
    }
    BoxPicture p;
    p.corner = corner;
    p.across = across;
    p.down = down;
    if (SDL_Surface* s = render_box(pw, ph, radius, fill, edge, edge_h)) {
        auto at = [s](int x, int y) { return static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; };
        if (across)
            for (int y = 0; y < ph; ++y) p.middle.push_back(at(corner, y));
        if (down) {
            p.middle_row = at(0, corner);
            for (int x = 1; x < pw && p.down; ++x) p.down = at(x, corner) == p.middle_row;   // else painted whole down
        }
        if (!p.down && down) {   // (not met: a box's sides are straight) painted again, whole down
            SDL_FreeSurface(s);
            return box_picture(w, h, radius, fill, edge, edge_h, false);
        }
        p.c = {texture_of(s), pw, ph};
        SDL_SetTextureBlendMode(p.c.texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
        if (p.c.texture) box_bytes_ += bytes;
    }
    box_lru_.push_front(keybuf);
    return box_cache_.emplace(keybuf, BoxEntry{std::move(p), box_lru_.begin(), frame_serial_}).first->second.p;
}

void Renderer2D::add_fill(int x, int y, int w, int h, std::uint32_t argb, std::uint8_t alpha) {
    const auto a = static_cast<std::uint8_t>(((argb >> 24) * alpha + 127) / 255);
    if (w <= 0 || h <= 0 || a == 0) return;
    Blit b;
    b.dx = static_cast<float>(x); b.dy = static_cast<float>(y); b.dw = static_cast<float>(w); b.dh = static_cast<float>(h);
    b.ex = false;
    b.r = static_cast<std::uint8_t>(argb >> 16); b.g = static_cast<std::uint8_t>(argb >> 8); b.b = static_cast<std::uint8_t>(argb); b.a = a;
    blits_.push_back(b);
}

void Renderer2D::draw_box(const BoxPicture& p, float x, float y, int w, int h, float k, std::uint8_t alpha, int shown_w) {
    if (!p.c.texture) return;
    const Color mod{255, 255, 255, alpha};
    if (!p.across && !p.down && shown_w < 0) {   // whole
        add_blit(p.c.texture, x, y, w * k, h * k, 0, SDL_FLIP_NONE, mod, nullptr, false);
        return;
    }
    // The box's columns and rows on the target, as SDL places a copy of it
    // whole (cut toward zero), each part's edges rounded from there: the
    // parts meet without a gap or an overlap.
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int bw = static_cast<int>(w * k), bh = static_cast<int>(h * k), c = p.corner;
    const int ck = static_cast<int>(std::lround(c * k));
    // Source columns and rows of the picture, and where they go: [from, to) on the target.
    struct Span { int src, src_n, to0, to1; bool middle; };
    std::vector<Span> cols, rows;
    if (p.across) {
        cols = {{0, c, 0, ck, false}, {c, 1, ck, bw - ck, true}, {c + 1, c, bw - ck, bw, false}};
    } else {
        cols = {{0, p.c.w, 0, bw, false}};
    }
    if (p.down) {
        const int below = p.c.h - c - 1, bk = static_cast<int>(std::lround(below * k));
        rows = {{0, c, 0, ck, false}, {c, 1, ck, bh - bk, true}, {c + 1, below, bh - bk, bh, false}};
    } else {
        rows = {{0, p.c.h, 0, bh, false}};
    }
    const int shown = shown_w < 0 ? bw : std::min(bw, shown_w);
    for (const Span& row : rows) {
        if (row.to1 <= row.to0) continue;
        if (row.middle) {   // one colour all along
            add_fill(x0, y0 + row.to0, shown, row.to1 - row.to0, p.middle_row, alpha);
            continue;
        }
        for (const Span& col : cols) {
            const int to1 = std::min(col.to1, shown);
            if (to1 <= col.to0) continue;
            if (col.middle) {   // each row of the part one colour, as in the middle column
                const int rk = row.to1 - row.to0;
                for (int i = 0; i < row.src_n;) {   // runs of one colour
                    int j = i + 1;
                    while (j < row.src_n && p.middle[row.src + j] == p.middle[row.src + i]) ++j;
                    const int t0 = row.to0 + (rk == row.src_n ? i : static_cast<int>(std::lround(i * k)));
                    const int t1 = j == row.src_n ? row.to1 : row.to0 + (rk == row.src_n ? j : static_cast<int>(std::lround(j * k)));
                    add_fill(x0 + col.to0, y0 + t0, to1 - col.to0, t1 - t0, p.middle[row.src + i], alpha);
                    i = j;
                }
                continue;
            }
            // A corner part, at its own size or k times it; a part cut by `shown` keeps its left columns.
            const int src_w = to1 == col.to1 ? col.src_n : std::max(1, (to1 - col.to0) * col.src_n / (col.to1 - col.to0));
            const int src[4] = {col.src, row.src, src_w, row.src_n};
            add_blit(p.c.texture, static_cast<float>(x0 + col.to0), static_cast<float>(y0 + row.to0), static_cast<float>(to1 - col.to0),
                     static_cast<float>(row.to1 - row.to0), 0, SDL_FLIP_NONE, mod, src, false);
        }
    }
}

// Run once a frame is drawn: no list that may be compared again names these
// textures, so the frames are not forgotten.
void Renderer2D::forget_unused() {
    auto stale = [&](std::uint64_t used) { return used + kKeepFrames < frame_serial_; };
    while (!text_lru_.empty()) {
        auto it = text_cache_.find(text_lru_.back());
        if (!stale(it->second.used)) break;
        if (it->second.c.texture) SDL_DestroyTexture(it->second.c.texture);
        text_cache_.erase(it);
        text_lru_.pop_back();
    }
    while (!box_lru_.empty()) {
        auto it = box_cache_.find(box_lru_.back());
        if (!stale(it->second.used)) break;
        if (it->second.p.c.texture) {
            box_bytes_ -= static_cast<std::size_t>(it->second.p.c.w) * static_cast<std::size_t>(it->second.p.c.h) * 4;
            SDL_DestroyTexture(it->second.p.c.texture);
        }
        box_cache_.erase(it);
        box_lru_.pop_back();
    }
}

void Renderer2D::draw(const std::vector<Scene*>& scenes, const Camera& cam, double now, bool clear) {
    if (clear || !pending_) {
        blits_.clear();
        pending_ = true;
    }
    draw_list_.clear();
    for (Scene* s : scenes) {
        for (const auto& owned : s->objects_) {
            const Object* o = owned.get();
            if (o->renderer.index() == 0 && !o->find_animator()) continue;
            if (!o->active_in_hierarchy()) continue;
            draw_list_.push_back({o->world_depth(), o});
        }
    }
    // Larger depth first; equal depths keep scene and creation order (later on top).
    std::stable_sort(draw_list_.begin(), draw_list_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    const float ppu = pixels_per_unit(cam);
    const std::size_t first = blits_.size();
    wanted_.clear();
    collect_wanted_ = true;
    for (const Item& item : draw_list_) draw_object(*item.object, cam, ppu, now);
    collect_wanted_ = false;
    if (wanted_.empty()) return;
    start_marks::mark("listed");
    // The pictures not painted yet have been painted meanwhile, all at once
    // (its new texts made here): the frame again, with them.
    blits_.resize(first);
    for (const Item& item : draw_list_) draw_object(*item.object, cam, ppu, now);
    start_marks::mark("pictures");
}

void Renderer2D::add_blit(SDL_Texture* t, float x, float y, float w, float h, double angle, int flip, Color mod,
                          const int* src, bool ex) {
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
    blits_.push_back(b);
}

// A turned text's picture is placed where the upright one would be, moved
// by where it lies from that one: it turns about the upright picture's
// centre, as a turned copy does.
Renderer2D::TextPlace Renderer2D::place_text(const Object& o, const TextRenderer& t, Vec2 centre, float scale, float ppu,
                                             bool outline_pass, int turn) {
    const Vec2 ws = o.world_scale();
    const float size = t.size * std::fabs(ws.y) * scale;
    const float wrap = t.wrap * std::fabs(ws.x);
    Cached c = text_texture(t, size, wrap, t.fit * std::fabs(ws.x), ppu, outline_pass, turn);
    const int w = c.upright_w;
    float left;
    const float box_w = wrap > 0 ? wrap * ppu : 0;
    if (box_w > 0) {
        left = t.align == Align::Left ? centre.x - box_w / 2
               : t.align == Align::Right ? centre.x + box_w / 2 - w : centre.x - w / 2.0f;
    } else {
        left = t.align == Align::Left ? centre.x : t.align == Align::Right ? centre.x - w : centre.x - w / 2.0f;
    }
    left += c.x;
    if (outline_pass) {  // the outlined glyphs are wider by the outline on each side
        const int outline = outline_px(static_cast<int>(std::lround(size * ppu)));
        if (t.align == Align::Left) left -= outline;
        if (t.align == Align::Right) left += outline;
    }
    return {c, left, centre.y - c.upright_h / 2.0f + c.y};
}

std::optional<ScreenRect> Renderer2D::drawn_text_rect(const Camera& cam, const Object& o) {
    const auto* t = std::get_if<TextRenderer>(&o.renderer);
    if (!t || t->text.empty()) return std::nullopt;
    // The picture of the text as the object's angle turns it, measured unturned.
    const TextPlace p = place_text(o, *t, world_to_pixel(cam, o.world_position()), 1.0f, pixels_per_unit(cam), t->outline,
                                   hundredths(-o.world_rotation()));
    if (!p.c.texture) return std::nullopt;
    return ScreenRect{(p.left - p.c.x) / scale_, (p.top - p.c.y) / scale_, p.c.upright_w / scale_, p.c.upright_h / scale_};
}

void Renderer2D::draw_object(const Object& o, const Camera& cam, float ppu, double now) {
    Visual v;
    if (Animator* a = o.find_animator()) {
        const double rate = options_.look_rates ? a->look_rate() : 0;
        a->apply(rate > 0 ? std::floor(now * rate) / rate : now, v);
    }
    if (v.hidden || v.alpha <= 0) return;
    const Vec2 ws = o.world_scale();
    const Vec2 centre = world_to_pixel(cam, o.world_position() + v.offset);
    const double angle = -(o.world_rotation() + v.rotation);
    const auto alpha = static_cast<Uint8>(std::clamp(v.alpha, 0.0f, 1.0f) * 255);
    auto blit = [&](SDL_Texture* t, float w, float h, Color tint, int flip, const int* src = nullptr, float left = NAN) {
        const Color mod{tint.r, tint.g, tint.b, static_cast<Uint8>(tint.a * alpha / 255)};
        add_blit(t, std::isnan(left) ? centre.x - w / 2 : left, centre.y - h / 2, w, h, angle, flip, mod, src);
    };
    auto blit_picture = [&](const std::string& name, const Cached* picture, float w, float h, Color tint, int flip) {
        if (w >= 2 * picture->w && h >= 2 * picture->h) picture = &enlarged(name, w, h);
        const Cached& p = *picture;
        // A picture drawn at its own size, give or take the rounding of the
        // units, is drawn at exactly that size: copied pixel for pixel (SDL
        // would take 373.99997 for 373 and shrink it).
        if (std::fabs(w - p.w) < 0.01f && std::fabs(h - p.h) < 0.01f) {
            w = static_cast<float>(p.w);
            h = static_cast<float>(p.h);
        }
        const std::size_t before = blits_.size();
        blit(p.texture, w, h, tint, flip);
        if (blits_.size() > before) blits_.back().opaque = p.opaque;
    };
    const int flip = (ws.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (ws.y < 0 ? SDL_FLIP_VERTICAL : 0);

    if (!v.underlay.empty()) {
        if (const Cached* underlay = image(v.underlay)) {
            Vec2 size = o.world_size() * (ppu * v.underlay_scale * v.scale);
            Color c{255, 255, 255, static_cast<Uint8>(std::clamp(v.underlay_alpha, 0.0f, 1.0f) * 255)};
            blit_picture(v.underlay, underlay, size.x, size.y, c, SDL_FLIP_NONE);
        }
    }

    if (auto* s = std::get_if<SpriteRenderer>(&o.renderer)) {
        const std::string& name = v.sprite.empty() ? s->image : v.sprite;
        const Cached* picture = image(name);
        if (!picture) return;
        const float w = std::fabs(s->size.x * ws.x) * ppu * v.scale, h = std::fabs(s->size.y * ws.y) * ppu * v.scale;
        blit_picture(name, picture, w, h, s->tint, flip);
    } else if (auto* b = std::get_if<BoxRenderer>(&o.renderer)) {
        const int w = static_cast<int>(std::lround(std::fabs(b->size.x * ws.x) * ppu));
        const int h = static_cast<int>(std::lround(std::fabs(b->size.y * ws.y) * ppu));
        const int radius = static_cast<int>(std::lround(b->radius * ppu));
        if (b->shadow) {
            const int grow = scaled(12), drop = scaled(12);
            const BoxPicture& sh = box_picture(w + grow, h + grow, radius + grow / 2, rgb(0x000000, 70), rgb(0, 0), 0, true);
            draw_box(sh, centre.x - (w + grow) / 2.0f, centre.y - (h + grow) / 2.0f + drop, w + grow, h + grow, 1, alpha);
        }
        // An edge is at least one pixel high.
        const int edge_h = b->edge_height > 0 ? std::max(1, static_cast<int>(std::lround(b->edge_height * ppu))) : 0;
        const BoxPicture& c = box_picture(w, h, radius, b->fill, b->edge, edge_h, angle == 0);
        if (angle == 0) draw_box(c, centre.x - w * v.scale / 2, centre.y - h * v.scale / 2, w, h, v.scale, alpha);
        else blit(c.c.texture, static_cast<float>(c.c.w) * v.scale, static_cast<float>(c.c.h) * v.scale, rgb(0xFFFFFF), SDL_FLIP_NONE);
    } else if (auto* f = std::get_if<FillBar>(&o.renderer)) {
        const int w = static_cast<int>(std::lround(std::fabs(f->size.x * ws.x) * ppu));
        const int h = static_cast<int>(std::lround(std::fabs(f->size.y * ws.y) * ppu));
        const bool parts = angle == 0;
        const BoxPicture& bg = box_picture(w, h, h / 2, f->bg, rgb(0, 0), 0, parts);
        if (parts) draw_box(bg, centre.x - w / 2.0f, centre.y - h / 2.0f, w, h, 1, alpha);
        else blit(bg.c.texture, static_cast<float>(w), static_cast<float>(h), rgb(0xFFFFFF), SDL_FLIP_NONE);
        const float fill = std::clamp(f->fill, 0.0f, 1.0f);
        if (fill > 0) {
            const BoxPicture& fg = box_picture(w, h, h / 2, f->fg, rgb(0, 0), 0, parts);
            const int shown = std::max(1, static_cast<int>(w * fill));
            if (parts) {
                draw_box(fg, centre.x - w / 2.0f, centre.y - h / 2.0f, w, h, 1, alpha, shown);
            } else {
                const int src[4] = {0, 0, shown, h};
                blit(fg.c.texture, static_cast<float>(shown), static_cast<float>(h), rgb(0xFFFFFF), SDL_FLIP_NONE, src,
                     centre.x - w / 2.0f);
            }
        }
    } else if (auto* t = std::get_if<TextRenderer>(&o.renderer)) {
        if (t->text.empty()) return;
        // A text at its object's own angle, which no animation moves, is made
        // turned and copied straight; one that an animation turns is turned
        // as it is copied (a picture for every angle would be made anew every
        // frame).
        const int turn = v.rotation == 0 ? hundredths(angle) : 0;
        const Color mod{255, 255, 255, alpha};
        for (int pass = t->outline ? 0 : 1; pass < 2; ++pass) {
            const TextPlace p = place_text(o, *t, centre, v.scale, ppu, pass == 0, turn);
            if (!p.c.texture) continue;
            add_blit(p.c.texture, p.left, p.top, static_cast<float>(p.c.w), static_cast<float>(p.c.h), turn ? 0 : angle,
                     SDL_FLIP_NONE, mod);
        }
    }
}

void Renderer2D::draw_note(const std::string& text) {
    if (!pending_) {
        blits_.clear();
        pending_ = true;
    }
    TextRenderer t;
    t.text = text;
    const float ppu = pixels_per_unit_;
    t.size = 34 / ppu;
    t.wrap = 860 / ppu;
    t.color = rgb(0xFFFFFF);
    Cached c = text_texture(t, t.size, t.wrap, 0, ppu * scale_, false, 0);
    if (!c.texture) return;
    const int w = c.w + scaled(80), h = c.h + scaled(48);
    const BoxPicture& bg = box_picture(w, h, scaled(40), rgb(0x101426, 225), rgb(0, 0), 0, true);
    const float top = static_cast<float>(height_ - scaled(360));
    draw_box(bg, (width_ - w) / 2.0f, top, w, h, 1, 255);
    add_blit(c.texture, (width_ - c.w) / 2.0f, top + scaled(24), static_cast<float>(c.w), static_cast<float>(c.h), 0,
             SDL_FLIP_NONE, rgb(0xFFFFFF), nullptr, false);
}

// Copied untinted and unturned onto pixels just cleared, an opaque picture
// gives the same pixels with blending as without: it is copied then, which is
// many times cheaper. (Only there: on pixels that are not opaque, what a
// blend keeps of the target's alpha is the blitter's.) So at its own size, and
// stretched filtered, which SDL does before it blends; a picture stretched to
// the nearest pixel is sampled otherwise without blending.
bool Renderer2D::plain_copy(const Blit& b) const {
    if (!b.opaque || b.ex || b.r != 255 || b.g != 255 || b.b != 255 || b.a != 255) return false;
    int w = b.sw, h = b.sh;
    if (w <= 0 && SDL_QueryTexture(b.texture, nullptr, nullptr, &w, &h) != 0) return false;
    if (b.dw == static_cast<float>(w) && b.dh == static_cast<float>(h)) return true;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    return SDL_GetTextureScaleMode(b.texture, &mode) == 0 && mode == SDL_ScaleModeLinear;
}

void Renderer2D::run(const Blit& b, bool on_cleared) {
    if (!b.texture) {   // a fill
        const SDL_FRect rect{b.dx, b.dy, b.dw, b.dh};
        SDL_SetRenderDrawColor(r_, b.r, b.g, b.b, b.a);
        SDL_RenderFillRectF(r_, &rect);
        return;
    }
    if (b.opaque) SDL_SetTextureBlendMode(b.texture, on_cleared && plain_copy(b) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(b.texture, b.r, b.g, b.b);
    SDL_SetTextureAlphaMod(b.texture, b.a);
    const SDL_Rect src{b.sx, b.sy, b.sw, b.sh};
    const SDL_FRect dst{b.dx, b.dy, b.dw, b.dh};
    const SDL_Rect* part = b.sw > 0 ? &src : nullptr;
    if (b.ex) SDL_RenderCopyExF(r_, b.texture, part, &dst, b.angle, nullptr, static_cast<SDL_RendererFlip>(b.flip));
    else SDL_RenderCopyF(r_, b.texture, part, &dst);
}

void Renderer2D::clear_target() {
    SDL_SetRenderDrawColor(r_, 14, 22, 64, 255);
    SDL_RenderClear(r_);
}

// What clear_target() does, within one rectangle (a clear ignores the clip).
void Renderer2D::clear_rect(const DamageRect& d) {
    const SDL_Rect rect{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 14, 22, 64, 255);
    SDL_RenderFillRect(r_, &rect);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

// The target pixels a copy may touch: its rectangle, turned where it turns,
// with a margin for the rounding of its edges.
DamageRect Renderer2D::bounds(const Blit& b) const {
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
    r.x1 = std::min(r.x1, width_); r.y1 = std::min(r.y1, height_);
    return r;
}

// Whether a copy clipped to a rectangle draws there exactly what it draws
// unclipped. The software renderer copies a picture of its own size pixel for
// pixel, but it samples a scaled or turned copy from where the clip begins;
// such a copy is drawn whole or not at all. Other renderers clip by pixel.
bool Renderer2D::clips_exactly(const Blit& b) const {
    if (!software_ || !b.texture) return true;   // a fill clips by pixel
    if (b.ex) return false;
    int w = b.sw, h = b.sh;
    if (w <= 0 && SDL_QueryTexture(b.texture, nullptr, nullptr, &w, &h) != 0) return false;
    return static_cast<int>(b.dw) == w && static_cast<int>(b.dh) == h;
}

// The rectangles that differ between the last frame and this one, into
// damage_. The copies of this list are matched, in order, with equal copies
// of the last one; a copy left unmatched on either side damages what it
// covers. A pixel outside the damage is then covered by matched copies only,
// the same copies in the same order in both frames.
bool Renderer2D::find_damage() {
    damage_.clear();
    if (last_index_.size() > 4 * last_blits_.size() + 64) last_index_.clear();
    for (auto& [h, slot] : last_index_) {
        slot.at.clear();
        slot.next = 0;
    }
    for (std::size_t j = 0; j < last_blits_.size(); ++j)
        last_index_[blit_hash(last_blits_[j])].at.push_back(static_cast<std::uint32_t>(j));
    matched_.assign(last_blits_.size(), 0);
    std::size_t changed = 0;
    long long after = -1;   // the last matched copy of the last list
    for (const Blit& b : blits_) {
        const std::size_t h = blit_hash(b);
        bool found = false;
        if (auto it = last_index_.find(h); it != last_index_.end()) {
            std::size_t& k = it->second.next;
            const auto& at = it->second.at;
            while (k < at.size() && static_cast<long long>(at[k]) <= after) ++k;
            for (std::size_t q = k; q < at.size(); ++q)
                if (last_blits_[at[q]] == b) {
                    matched_[at[q]] = 1;
                    after = at[q];
                    k = q + 1;
                    found = true;
                    break;
                }
        }
        if (!found) {
            if (++changed > kMostChangedCopies) return false;
            damage_.push_back(bounds(b));
        }
    }
    for (std::size_t j = 0; j < last_blits_.size(); ++j)
        if (!matched_[j]) {
            if (++changed > kMostChangedCopies) return false;
            damage_.push_back(bounds(last_blits_[j]));
        }
    std::erase_if(damage_, [](const DamageRect& r) { return empty(r); });
    merge_rects(damage_, kMostDamageRects);
    return true;
}

SDL_Texture* Renderer2D::frame_target() { return options_.canvas ? canvas_ : nullptr; }

void Renderer2D::finish() {
    if (!pending_) return;
    pending_ = false;
    ++frame_serial_;
    last_from_cache_ = 0;
    if (options_.persistent_target && target_holds_last_ && blits_ == last_blits_) {
        last_drawn_ = 0;
        last_drew_ = false;
        damage_.clear();
        return;
    }
    if (options_.canvas && !canvas_) {
        canvas_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (canvas_) SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
        else options_.canvas = options_.partial_redraw = false;
        target_holds_last_ = false;
    }
    const bool keeps = options_.persistent_target || options_.canvas;
    const bool partial = options_.partial_redraw && keeps && target_holds_last_ && find_damage();
    if (partial && damage_.empty()) {   // other copies, the same pixels (nothing of them on the target)
        last_drawn_ = 0;
        last_drew_ = false;
        last_blits_.swap(blits_);
        return;
    }
    last_drew_ = true;
    ++frames_drawn_;
    SDL_Texture* target = frame_target();
    if (target) SDL_SetRenderTarget(r_, target);
    std::size_t first = 0;   // the first copy drawn on the target itself
    if (options_.layer_cache) {
        const auto common = static_cast<std::size_t>(
            std::mismatch(blits_.begin(), blits_.end(), last_blits_.begin(), last_blits_.end()).first - blits_.begin());
        stable_[stable_at_++ % stable_.size()] = common;
        const std::size_t stable = *std::min_element(stable_.begin(), stable_.end());
        if (!layer_ && stable > 0) {
            layer_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
            if (layer_) SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
        }
        const bool still = layer_valid_ && common >= layer_count_;
        const std::size_t want = still ? std::max(layer_count_, stable) : stable;
        if (layer_ && want > 0 && (!still || want > layer_count_)) {
            SDL_SetRenderTarget(r_, layer_);
            std::size_t from = still ? layer_count_ : 0;
            if (!still) clear_target();
            for (std::size_t i = from; i < want; ++i) run(blits_[i], !still && i == 0);
            SDL_SetRenderTarget(r_, target);
            layer_count_ = want;
            layer_valid_ = true;
        } else if (!still) {
            layer_valid_ = false;
            layer_count_ = 0;
        }
        if (layer_valid_) {
            first = layer_count_;
            last_from_cache_ = layer_count_;
        }
    }
    if (partial) {
        // A copy drawn clipped that would not draw exactly there grows the
        // rectangle it straddles to take it whole.
        for (bool grew = true; grew;) {
            grew = false;
            for (DamageRect& d : damage_)
                for (std::size_t i = first; i < blits_.size(); ++i) {
                    if (clips_exactly(blits_[i])) continue;
                    const DamageRect b = bounds(blits_[i]);
                    if (overlap(d, b) && !contains(d, b)) {
                        d = unite(d, b);
                        grew = true;
                    }
                }
            if (grew) merge_rects(damage_, kMostDamageRects);
        }
        last_drawn_ = 0;
        for (const DamageRect& d : damage_) {
            const SDL_Rect clip{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
            SDL_RenderSetClipRect(r_, &clip);
            if (layer_valid_) SDL_RenderCopy(r_, layer_, &clip, &clip);
            else clear_rect(d);
            bool cleared = !layer_valid_;
            for (std::size_t i = first; i < blits_.size(); ++i)
                if (overlap(d, bounds(blits_[i]))) {
                    run(blits_[i], cleared);
                    cleared = false;
                    ++last_drawn_;
                }
        }
        SDL_RenderSetClipRect(r_, nullptr);
    } else {
        damage_.assign(1, DamageRect{0, 0, width_, height_});
        // A frame that starts with an opaque picture over the whole target
        // needs no clearing first.
        const bool covered = first < blits_.size() && plain_copy(blits_[first]) && blits_[first].dx == 0 &&
                             blits_[first].dy == 0 && blits_[first].dw == static_cast<float>(width_) &&
                             blits_[first].dh == static_cast<float>(height_);
        const bool from_layer = layer_valid_ && first > 0;
        if (from_layer) SDL_RenderCopy(r_, layer_, nullptr, nullptr);
        else if (!covered) clear_target();
        for (std::size_t i = first; i < blits_.size(); ++i) run(blits_[i], !from_layer && i == first);
        last_drawn_ = blits_.size() - first;
    }
    if (target) {
        SDL_SetRenderTarget(r_, nullptr);
        SDL_RenderCopy(r_, target, nullptr, nullptr);
    }
    last_blits_.swap(blits_);
    target_holds_last_ = true;
    forget_unused();
    start_marks::mark("copied");
}

bool Renderer2D::read_target(void* pixels, int pitch, std::uint32_t format) {
    SDL_Texture* target = frame_target();
    if (target) SDL_SetRenderTarget(r_, target);
    const bool ok = SDL_RenderReadPixels(r_, nullptr, format, pixels, pitch) == 0;
    if (target) SDL_SetRenderTarget(r_, nullptr);
    return ok;
}

bool Renderer2D::read_pixels(std::vector<std::uint32_t>& out) {
    finish();
    out.assign(static_cast<std::size_t>(width_) * height_, 0);
    return read_target(out.data(), width_ * 4, SDL_PIXELFORMAT_ARGB8888);
}

namespace {
// An SDL_RWops that appends what is written to a string: the PNG is made in
// memory and written to its file in one checked write.
SDL_RWops* string_sink(std::string& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

[[maybe_unused]] SharedLibrary& image_library() {  // unused where the library is linked
    static SharedLibrary library("libSDL2_image-2.0.so.0");
    return library;
}
}  // namespace

bool Renderer2D::save_png(const std::string& path, std::string* error) {
    finish();
    auto failed = [&](const std::string& why) {
        warn("Screenshot ", path, " could not be written: ", why);
        if (error) *error = why;
        return false;
    };
    // Read in the byte order the PNG is written in, so that the writer does
    // not make a converted copy of the screen-sized picture.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return failed(SDL_GetError());
    std::string png;
    bool ok = read_target(s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32);
    std::string why = ok ? "" : SDL_GetError();
    if (ok) {
        // Screenshots are opaque: the frame has been cleared to an opaque colour.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        const auto save = ENGINE_LIBRARY_FUNCTION(image_library, IMG_SavePNG_RW);
        SDL_RWops* sink = save ? string_sink(png) : nullptr;
        ok = sink && save(s, sink, 1) == 0;
        if (!ok) why = save ? SDL_GetError() : "the PNG writer (SDL2_image) could not be opened";
    }
    SDL_FreeSurface(s);
    if (!ok) return failed(why);
    if (!write_whole_file(path, png, why)) return failed(why);
    return true;
}

}  // namespace engine
