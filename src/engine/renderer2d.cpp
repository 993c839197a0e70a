#include "engine/renderer2d.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#if defined(__EMSCRIPTEN__)
#include "engine/browser.h"
#endif
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/shared_library.h"
#include "engine/start_marks.h"

namespace engine {

namespace {
// A copy's angle in hundredths of a degree, -18000 to 18000.
int hundredths(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    long q = std::lround(std::fmod(degrees, 360.0) * 100);
    if (q > 18000) q -= 36000;
    if (q < -18000) q += 36000;
    return static_cast<int>(q);
}
}  // namespace

Renderer2D::Renderer2D(SDL_Renderer* renderer, int width, int height, float pixels_per_unit, std::string font_dir,
                       Options options)
    : r_(renderer), logical_w_(width), logical_h_(height), width_(width), height_(height),
      pixels_per_unit_(pixels_per_unit), options_(options),
      texts_(std::move(font_dir), [this](SDL_Surface* s) { return texture_of(s); }),
      boxes_([this](SDL_Surface* s) { return texture_of(s); }) {
    if (!TTF_WasInit() && TTF_Init() != 0) warn("Text could not be started: ", TTF_GetError());
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Renderer2D::~Renderer2D() = default;

// A texture that goes may come back at the same address with other pixels:
// no list from before may then be taken to show the same picture.
void Renderer2D::forget_frames() {
    last_.clear();
    target_holds_last_ = false;
    layer_.forget();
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
    layer_.drop();
    canvas_.reset();
    boxes_.clear();
    // The painted pictures are painted again at the new scale as they are drawn.
    forget_texts();
}

void Renderer2D::forget_texts() {
    forget_frames();
    texts_.clear();
    painters_.restart(scale_);
    std::erase_if(images_, [&](const auto& kept) { return painters_.knows(kept.first); });
}

// Drawn at the logical size, a copy that is scaled or turned takes the
// nearest pixel, as every picture of the game was made with. At any other
// size it is filtered: pictures drawn smaller than their own size and turned
// letters keep smooth edges.
TexturePtr Renderer2D::texture_of(SDL_Surface* s) const {
    TexturePtr t{SDL_CreateTextureFromSurface(r_, s)};
    if (t) set_sampling(t.get());
    return t;
}

void Renderer2D::set_sampling(SDL_Texture* t) const {
    if (scale_ != 1) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
}

// The texture of the picture of that name from now on (blended; it takes the
// place of any before it, which no list may name any more).
void Renderer2D::keep_image(const std::string& name, TexturePtr t, int w, int h, bool opaque) {
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    Image& slot = images_[name];
    if (slot.texture) forget_frames();
    slot = {std::move(t), w, h, opaque};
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
    const SurfacePtr owned{surface};
    if (!owned) return;
    if (TexturePtr t = texture_of(surface)) keep_image(name, std::move(t), surface->w, surface->h, opaque);
}

const Renderer2D::Image* Renderer2D::image(const std::string& name) {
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
const Renderer2D::Image& Renderer2D::enlarged(const std::string& name, float w, float h) {
    Image& small = images_.at(name);
    if (small.enlarged_in == 0) {
        SDL_SetTextureScaleMode(small.texture.get(), SDL_ScaleModeLinear);
        small.enlarged_in = frame_serial_;
        return small;
    }
    const int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
    if (small.enlarged_in == frame_serial_ || std::fabs(w - iw) >= 0.01f || std::fabs(h - ih) >= 0.01f) return small;
    TexturePtr big{SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, iw, ih)};
    if (!big) return small;
    SDL_Texture* target = SDL_GetRenderTarget(r_);
    SDL_SetRenderTarget(r_, big.get());
    SDL_SetTextureBlendMode(small.texture.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(small.texture.get(), 255, 255, 255);
    SDL_SetTextureAlphaMod(small.texture.get(), 255);
    SDL_RenderCopy(r_, small.texture.get(), nullptr, nullptr);
    SDL_SetRenderTarget(r_, target);
    set_sampling(big.get());
    keep_image(name, std::move(big), iw, ih, small.opaque);   // in place of the small one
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

void Renderer2D::draw(const std::vector<Scene*>& scenes, const Camera& cam, double now, bool clear) {
    if (clear || !pending_) {
        list_.blits.clear();
        pending_ = true;
        look_step_rate_ = 0;
    }
    draw_order_.clear();
    for (Scene* s : scenes) {
        for (const auto& owned : s->objects_) {
            const Object* o = owned.get();
            if (o->renderer.index() == 0 && !o->find_animator()) continue;
            if (!o->active_in_hierarchy()) continue;
            draw_order_.push_back({o->world_depth(), o});
        }
    }
    // Larger depth first; equal depths keep scene and creation order (later on top).
    std::stable_sort(draw_order_.begin(), draw_order_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    const float ppu = pixels_per_unit(cam);
    const std::size_t first = list_.blits.size();
    wanted_.clear();
    collect_wanted_ = true;
    for (const Item& item : draw_order_) draw_object(*item.object, cam, ppu, now);
    collect_wanted_ = false;
    if (wanted_.empty()) return;
    start_marks::mark("listed");
    // The pictures not painted yet have been painted meanwhile, all at once
    // (its new texts made here): the frame again, with them.
    list_.blits.resize(first);
    for (const Item& item : draw_order_) draw_object(*item.object, cam, ppu, now);
    start_marks::mark("pictures");
}

// A turned text's picture is placed where the upright one would be, moved
// by where it lies from that one: it turns about the upright picture's
// centre, as a turned copy does.
Renderer2D::TextPlace Renderer2D::place_text(const Object& o, const TextRenderer& t, Vec2 centre, float scale, float ppu,
                                             bool outline_pass, int turn) {
    const Vec2 ws = o.world_scale();
    const float size = t.size * std::fabs(ws.y) * scale;
    const float wrap = t.wrap * std::fabs(ws.x);
    const float fit = t.fit * std::fabs(ws.x);
    const int natural_px = std::max(6, static_cast<int>(std::lround(size * ppu)));
    int px_size = natural_px, wrap_px = wrap > 0 ? static_cast<int>(wrap * ppu) : 0;
    if (fit > 0) texts_.fit(t, static_cast<int>(fit * ppu), px_size, wrap_px);
    const TextPicture* p = texts_.picture(t, px_size, wrap_px, outline_pass ? outline_px(px_size) : 0, turn, frame_serial_);
    if (!p) return {nullptr, 0, 0};
    const int w = p->upright_w;
    float left;
    const float box_w = wrap > 0 ? wrap * ppu : 0;
    if (box_w > 0) {
        left = t.align == Align::Left ? centre.x - box_w / 2
               : t.align == Align::Right ? centre.x + box_w / 2 - w : centre.x - w / 2.0f;
    } else {
        left = t.align == Align::Left ? centre.x : t.align == Align::Right ? centre.x - w : centre.x - w / 2.0f;
    }
    left += p->x;
    if (outline_pass) {  // the outlined glyphs are wider by the outline on each side
        const int outline = outline_px(static_cast<int>(std::lround(size * ppu)));
        if (t.align == Align::Left) left -= outline;
        if (t.align == Align::Right) left += outline;
    }
    return {p, left, centre.y - p->upright_h / 2.0f + p->y};
}

std::optional<ScreenRect> Renderer2D::drawn_text_rect(const Camera& cam, const Object& o) {
    const auto* t = std::get_if<TextRenderer>(&o.renderer);
    if (!t || t->text.empty()) return std::nullopt;
    // The picture of the text as the object's angle turns it, measured unturned.
    const TextPlace place = place_text(o, *t, world_to_pixel(cam, o.world_position()), 1.0f, pixels_per_unit(cam), t->outline,
                                       hundredths(-o.world_rotation()));
    if (!place.p) return std::nullopt;
    const TextPicture& p = *place.p;
    return ScreenRect{(place.left - p.x) / scale_, (place.top - p.y) / scale_, p.upright_w / scale_, p.upright_h / scale_};
}

void Renderer2D::draw_object(const Object& o, const Camera& cam, float ppu, double now) {
    Visual v;
    if (Animator* a = o.find_animator()) {
        const double rate = options_.look_rates ? a->look_rate() : 0;
        a->apply(rate > 0 ? std::floor(now * rate) / rate : now, v);
        if (!v.hidden && v.alpha > 0) look_step_rate_ = std::max(look_step_rate_, rate);
    }
    if (v.hidden || v.alpha <= 0) return;
    const Vec2 ws = o.world_scale();
    const Vec2 centre = world_to_pixel(cam, o.world_position() + v.offset);
    const double angle = -(o.world_rotation() + v.rotation);
    const auto alpha = static_cast<Uint8>(std::clamp(v.alpha, 0.0f, 1.0f) * 255);
    auto blit = [&](SDL_Texture* t, float w, float h, Color tint, int flip, const int* src = nullptr, float left = NAN) {
        const Color mod{tint.r, tint.g, tint.b, static_cast<Uint8>(tint.a * alpha / 255)};
        list_.copy(t, std::isnan(left) ? centre.x - w / 2 : left, centre.y - h / 2, w, h, angle, flip, mod, src);
    };
    auto blit_picture = [&](const std::string& name, const Image* picture, float w, float h, Color tint, int flip) {
        if (w >= 2 * picture->w && h >= 2 * picture->h) picture = &enlarged(name, w, h);
        const Image& p = *picture;
        // A picture drawn at its own size, give or take the rounding of the
        // units, is drawn at exactly that size: copied pixel for pixel (SDL
        // would take 373.99997 for 373 and shrink it).
        if (std::fabs(w - p.w) < 0.01f && std::fabs(h - p.h) < 0.01f) {
            w = static_cast<float>(p.w);
            h = static_cast<float>(p.h);
        }
        const std::size_t before = list_.blits.size();
        blit(p.texture.get(), w, h, tint, flip);
        if (list_.blits.size() > before) list_.blits.back().opaque = p.opaque;
    };
    const int flip = (ws.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (ws.y < 0 ? SDL_FLIP_VERTICAL : 0);

    if (!v.underlay.empty()) {
        if (const Image* underlay = image(v.underlay)) {
            Vec2 size = o.world_size() * (ppu * v.underlay_scale * v.scale);
            Color c{255, 255, 255, static_cast<Uint8>(std::clamp(v.underlay_alpha, 0.0f, 1.0f) * 255)};
            blit_picture(v.underlay, underlay, size.x, size.y, c, SDL_FLIP_NONE);
        }
    }

    if (auto* s = std::get_if<SpriteRenderer>(&o.renderer)) {
        const std::string& name = v.sprite.empty() ? s->image : v.sprite;
        const Image* picture = image(name);
        if (!picture) return;
        const float w = std::fabs(s->size.x * ws.x) * ppu * v.scale, h = std::fabs(s->size.y * ws.y) * ppu * v.scale;
        blit_picture(name, picture, w, h, s->tint, flip);
    } else if (auto* b = std::get_if<BoxRenderer>(&o.renderer)) {
        const int w = static_cast<int>(std::lround(std::fabs(b->size.x * ws.x) * ppu));
        const int h = static_cast<int>(std::lround(std::fabs(b->size.y * ws.y) * ppu));
        const int radius = static_cast<int>(std::lround(b->radius * ppu));
        if (b->shadow) {
            const int grow = scaled(12), drop = scaled(12);
            const BoxPicture& sh =
                boxes_.picture(w + grow, h + grow, radius + grow / 2, rgb(0x000000, 70), rgb(0, 0), 0, true, frame_serial_);
            draw_box(list_, sh, centre.x - (w + grow) / 2.0f, centre.y - (h + grow) / 2.0f + drop, w + grow, h + grow, 1, alpha);
        }
        // An edge is at least one pixel high. A turned box is copied whole, turned.
        const int edge_h = b->edge_height > 0 ? std::max(1, static_cast<int>(std::lround(b->edge_height * ppu))) : 0;
        const BoxPicture& c = boxes_.picture(w, h, radius, b->fill, b->edge, edge_h, angle == 0, frame_serial_);
        if (angle == 0) draw_box(list_, c, centre.x - w * v.scale / 2, centre.y - h * v.scale / 2, w, h, v.scale, alpha);
        else blit(c.texture.get(), static_cast<float>(c.w) * v.scale, static_cast<float>(c.h) * v.scale, rgb(0xFFFFFF), SDL_FLIP_NONE);
    } else if (auto* f = std::get_if<FillBar>(&o.renderer)) {
        const int w = static_cast<int>(std::lround(std::fabs(f->size.x * ws.x) * ppu));
        const int h = static_cast<int>(std::lround(std::fabs(f->size.y * ws.y) * ppu));
        const bool parts = angle == 0;
        const BoxPicture& bg = boxes_.picture(w, h, h / 2, f->bg, rgb(0, 0), 0, parts, frame_serial_);
        if (parts) draw_box(list_, bg, centre.x - w / 2.0f, centre.y - h / 2.0f, w, h, 1, alpha);
        else blit(bg.texture.get(), static_cast<float>(w), static_cast<float>(h), rgb(0xFFFFFF), SDL_FLIP_NONE);
        const float fill = std::clamp(f->fill, 0.0f, 1.0f);
        if (fill > 0) {
            const BoxPicture& fg = boxes_.picture(w, h, h / 2, f->fg, rgb(0, 0), 0, parts, frame_serial_);
            const int shown = std::max(1, static_cast<int>(w * fill));
            if (parts) {
                draw_box(list_, fg, centre.x - w / 2.0f, centre.y - h / 2.0f, w, h, 1, alpha, shown);
            } else {
                const int src[4] = {0, 0, shown, h};
                blit(fg.texture.get(), static_cast<float>(shown), static_cast<float>(h), rgb(0xFFFFFF), SDL_FLIP_NONE, src,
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
            const TextPlace place = place_text(o, *t, centre, v.scale, ppu, pass == 0, turn);
            if (!place.p) continue;
            list_.copy(place.p->texture.get(), place.left, place.top, static_cast<float>(place.p->w),
                       static_cast<float>(place.p->h), turn ? 0 : angle, SDL_FLIP_NONE, mod);
        }
    }
}

void Renderer2D::draw_note(const std::string& text) {
    if (!pending_) {
        list_.blits.clear();
        pending_ = true;
    }
    TextRenderer t;
    t.text = text;
    const float ppu = pixels_per_unit_ * scale_;
    t.size = 34 / pixels_per_unit_;
    t.wrap = 860 / pixels_per_unit_;
    t.color = rgb(0xFFFFFF);
    const TextPicture* c = texts_.picture(t, std::max(6, static_cast<int>(std::lround(t.size * ppu))),
                                          static_cast<int>(t.wrap * ppu), 0, 0, frame_serial_);
    if (!c) return;
    const int w = c->w + scaled(80), h = c->h + scaled(48);
    const BoxPicture& bg = boxes_.picture(w, h, scaled(40), rgb(0x101426, 225), rgb(0, 0), 0, true, frame_serial_);
    const float top = static_cast<float>(height_ - scaled(360));
    draw_box(list_, bg, (width_ - w) / 2.0f, top, w, h, 1, 255);
    list_.copy(c->texture.get(), (width_ - c->w) / 2.0f, top + scaled(24), static_cast<float>(c->w), static_cast<float>(c->h), 0,
               SDL_FLIP_NONE, rgb(0xFFFFFF), nullptr, false);
}

void Renderer2D::clear_target() {
    // Drawn on a window itself (a browser's canvas), a letterboxed picture has
    // black bars beside it, as a window showing a canvas texture has.
    int ow = 0, oh = 0;
    if (!frame_target() && SDL_GetRendererOutputSize(r_, &ow, &oh) == 0 && (ow != width_ || oh != height_)) {
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
        clear_rect(DamageRect{0, 0, width_, height_});
        return;
    }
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

SDL_Texture* Renderer2D::frame_target() { return options_.canvas ? canvas_.get() : nullptr; }

void Renderer2D::run_all(std::size_t from, std::size_t to, bool cleared) {
    if (cleared) clear_target();
    for (std::size_t i = from; i < to; ++i) run(r_, list_.blits[i], cleared && i == from);
}

// On a target that keeps its pixels, a frame whose list equals the one it
// shows, or that differs from it only where the pixels come out the same, is
// not drawn.
bool Renderer2D::skips_unchanged() {
    if (options_.persistent_target && target_holds_last_ && list_.blits == last_) {
        damage_.rects().clear();
        return true;
    }
    return false;
}

// Only the damaged rectangles, each with the copies that touch it, clipped to it.
void Renderer2D::draw_damaged(std::size_t first) {
    const std::vector<Blit>& now = list_.blits;
    damage_.take_whole_copies(now, first, width_, height_, software_);
    last_drawn_ = 0;
    for (const DamageRect& d : damage_.rects()) {
        const SDL_Rect clip{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
        SDL_RenderSetClipRect(r_, &clip);
        if (layer_.valid()) SDL_RenderCopy(r_, layer_.texture(), &clip, &clip);
        else clear_rect(d);
        bool cleared = !layer_.valid();
        for (std::size_t i = first; i < now.size(); ++i)
            if (overlap(d, bounds(now[i], width_, height_))) {
                run(r_, now[i], cleared);
                cleared = false;
                ++last_drawn_;
            }
    }
    SDL_RenderSetClipRect(r_, nullptr);
}

void Renderer2D::draw_whole(std::size_t first) {
    const std::vector<Blit>& now = list_.blits;
    damage_.rects().assign(1, DamageRect{0, 0, width_, height_});
    // A frame that starts with an opaque picture over the whole target
    // needs no clearing first.
    const bool covered = first < now.size() && plain_copy(now[first]) && now[first].dx == 0 && now[first].dy == 0 &&
                         now[first].dw == static_cast<float>(width_) && now[first].dh == static_cast<float>(height_);
    const bool from_layer = layer_.valid() && first > 0;
    if (from_layer) SDL_RenderCopy(r_, layer_.texture(), nullptr, nullptr);
    else if (!covered) clear_target();
    for (std::size_t i = first; i < now.size(); ++i) run(r_, now[i], !from_layer && i == first);
    last_drawn_ = now.size() - first;
}

// In a browser, while the page fetches a font the frame shown stays (the
// language just chosen appears with its letters, not without them), for at
// most kFontWaitMs; then texts are drawn with the fonts there are.
bool Renderer2D::waits_for_fonts() {
#if defined(__EMSCRIPTEN__)
    constexpr Uint64 kFontWaitMs = 10000;
    if (fonts_on_the_way() == 0 || !target_holds_last_) {
        font_wait_since_ = 0;
        return false;
    }
    const Uint64 now = SDL_GetTicks64();
    if (font_wait_since_ == 0) font_wait_since_ = now;
    return now - font_wait_since_ < kFontWaitMs;
#else
    return false;
#endif
}

void Renderer2D::finish() {
    if (!pending_) return;
    pending_ = false;
    ++frame_serial_;
    last_from_cache_ = last_drawn_ = 0;
    last_drew_ = false;
    if (waits_for_fonts()) return;
    if (skips_unchanged()) return;
    if (options_.canvas && !canvas_) {
        canvas_.reset(SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_));
        if (canvas_) SDL_SetTextureBlendMode(canvas_.get(), SDL_BLENDMODE_NONE);
        else options_.canvas = options_.partial_redraw = false;
        target_holds_last_ = false;
    }
    const bool keeps = options_.persistent_target || options_.canvas;
    const bool partial = options_.partial_redraw && keeps && target_holds_last_ && damage_.find(list_.blits, last_, width_, height_);
    if (partial && damage_.rects().empty()) {   // other copies, the same pixels (nothing of them on the target)
        last_.swap(list_.blits);
        return;
    }
    last_drew_ = true;
    ++frames_drawn_;
    SDL_Texture* target = frame_target();
    if (target) SDL_SetRenderTarget(r_, target);
    std::size_t first = 0;   // the first copy drawn on the target itself
    if (options_.layer_cache)
        first = last_from_cache_ = layer_.update(r_, width_, height_, list_.blits, last_, target,
                                                 [&](std::size_t from, std::size_t to, bool cleared) { run_all(from, to, cleared); });
    if (partial) draw_damaged(first);
    else draw_whole(first);
    if (target) {
        SDL_SetRenderTarget(r_, nullptr);
        SDL_RenderCopy(r_, target, nullptr, nullptr);
    }
    last_.swap(list_.blits);
    target_holds_last_ = true;
    // Run once a frame is drawn: no list that may be compared again names them.
    if (frame_serial_ > kKeepFrames) {
        texts_.forget_before(frame_serial_ - kKeepFrames);
        boxes_.forget_before(frame_serial_ - kKeepFrames);
    }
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
    SurfacePtr s{SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32)};
    if (!s) return failed(SDL_GetError());
    std::string png;
    bool ok = read_target(s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32);
    std::string why = ok ? "" : SDL_GetError();
    if (ok) {
        // Screenshots are opaque: the frame has been cleared to an opaque colour.
        SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_NONE);
        const auto save = ENGINE_LIBRARY_FUNCTION(image_library, IMG_SavePNG_RW);
        SDL_RWops* sink = save ? string_sink(png) : nullptr;
        ok = sink && save(s.get(), sink, 1) == 0;
        if (!ok) why = save ? SDL_GetError() : "the PNG writer (SDL2_image) could not be opened";
    }
    if (!ok) return failed(why);
    if (!write_whole_file(path, png, why)) return failed(why);
    return true;
}

}  // namespace engine
