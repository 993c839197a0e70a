#include "engine/renderer2d.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/scene.h"

namespace engine {

namespace {
constexpr std::size_t kTextCacheLimit = 1024;

std::string text_key(const TextRenderer& t, int px_size, int wrap_px, bool outline_pass) {
    std::string k;
    k.reserve(t.text.size() + 32);
    k += std::to_string(px_size); k += '|';
    k += t.bold ? 'b' : 'r';
    k += outline_pass ? 'o' : 'f';
    k += std::to_string(wrap_px); k += '|';
    k += std::to_string(t.color.r) + "," + std::to_string(t.color.g) + "," + std::to_string(t.color.b);
    k += static_cast<char>(t.align);
    k += '|';
    k += t.text;
    return k;
}

// Coverage of a rounded rectangle at pixel (x, y): 4x4 supersampling on the corners only.
float rounded_coverage(int x, int y, int w, int h, int r) {
    auto inside = [&](float px, float py) {
        float cx = std::clamp(px, static_cast<float>(r), static_cast<float>(w - r));
        float cy = std::clamp(py, static_cast<float>(r), static_cast<float>(h - r));
        float dx = px - cx, dy = py - cy;
        return dx * dx + dy * dy <= static_cast<float>(r) * r;
    };
    if ((x >= r && x < w - r) || (y >= r && y < h - r)) return 1.0f;
    int n = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) n += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
    return n / 16.0f;
}

void fill_rounded(SDL_Surface* s, int x0, int y0, int w, int h, int r, Color c) {
    r = std::min({r, w / 2, h / 2});
    auto* px = static_cast<Uint32*>(s->pixels);
    const int pitch = s->pitch / 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float cov = rounded_coverage(x, y, w, h, r);
            if (cov <= 0) continue;
            const int X = x0 + x, Y = y0 + y;
            if (X < 0 || Y < 0 || X >= s->w || Y >= s->h) continue;
            Uint32& dst = px[Y * pitch + X];
            const float sa = cov * c.a / 255.0f;
            const float da = ((dst >> 24) & 0xFF) / 255.0f;
            const float oa = sa + da * (1 - sa);
            auto mix = [&](int shift, int sc) {
                const float dc = ((dst >> shift) & 0xFF);
                return oa > 0 ? static_cast<Uint32>((sc * sa + dc * da * (1 - sa)) / oa + 0.5f) : 0u;
            };
            dst = (static_cast<Uint32>(oa * 255 + 0.5f) << 24) | (mix(16, c.r) << 16) | (mix(8, c.g) << 8) | mix(0, c.b);
        }
    }
}
}  // namespace

Renderer2D::Renderer2D(SDL_Renderer* renderer, int width, int height, std::string font_dir)
    : r_(renderer), width_(width), height_(height), font_dir_(std::move(font_dir)) {
    if (!TTF_WasInit() && TTF_Init() != 0) log("Text could not be started: ", TTF_GetError());
}

Renderer2D::~Renderer2D() {
    for (auto& [k, v] : images_) SDL_DestroyTexture(v.texture);
    for (auto& [k, v] : text_cache_) SDL_DestroyTexture(v.c.texture);
    for (auto& [k, v] : box_cache_) SDL_DestroyTexture(v.texture);
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
}

void Renderer2D::add_image(const std::string& name, SDL_Surface* surface) {
    if (!surface) return;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, surface);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        auto& slot = images_[name];
        if (slot.texture) SDL_DestroyTexture(slot.texture);
        slot = {t, surface->w, surface->h};
    }
    SDL_FreeSurface(surface);
}

bool Renderer2D::has_image(const std::string& name) const { return images_.count(name) > 0; }

Vec2 Renderer2D::world_to_screen(const Camera& cam, Vec2 w) const {
    const float ppu = pixels_per_unit(cam);
    return {(w.x - cam.center.x) * ppu + width_ / 2.0f, (cam.center.y - w.y) * ppu + height_ / 2.0f};
}

Vec2 Renderer2D::screen_to_world(const Camera& cam, Vec2 s) const {
    const float ppu = pixels_per_unit(cam);
    return {(s.x - width_ / 2.0f) / ppu + cam.center.x, cam.center.y - (s.y - height_ / 2.0f) / ppu};
}

ScreenRect Renderer2D::screen_rect(const Camera& cam, const Object& o) const {
    const float ppu = pixels_per_unit(cam);
    Vec2 size = o.world_size() * ppu;
    Vec2 c = world_to_screen(cam, o.world_position());
    float x = c.x - size.x / 2;
    if (auto* t = std::get_if<TextRenderer>(&o.renderer); t && t->wrap == 0) {
        if (t->align == Align::Left) x = c.x;
        if (t->align == Align::Right) x = c.x - size.x;
    }
    return {x, c.y - size.y / 2, size.x, size.y};
}

TTF_Font* Renderer2D::font(int pixel_size, bool bold, int outline) {
    auto key = std::make_tuple(pixel_size, bold, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string path = font_dir_ + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixel_size);
    if (!f) {
        log("Font ", path, " could not be opened: ", TTF_GetError());
    } else if (outline > 0) {
        TTF_SetFontOutline(f, outline);
    }
    fonts_[key] = f;
    return f;
}

Renderer2D::Cached Renderer2D::text_texture(const TextRenderer& t, float ppu, bool outline_pass) {
    const int px_size = std::max(6, static_cast<int>(std::lround(t.size * ppu)));
    const int wrap_px = t.wrap > 0 ? static_cast<int>(t.wrap * ppu) : 0;
    const std::string key = text_key(t, px_size, wrap_px, outline_pass);
    if (auto it = text_cache_.find(key); it != text_cache_.end()) {
        text_lru_.splice(text_lru_.begin(), text_lru_, it->second.pos);
        return it->second.c;
    }
    const int outline = outline_pass ? std::max(2, px_size / 16) : 0;
    TTF_Font* f = font(px_size, t.bold, outline);
    Cached c;
    if (f && !t.text.empty()) {
        const SDL_Color col = outline_pass ? SDL_Color{20, 24, 48, 200} : SDL_Color{t.color.r, t.color.g, t.color.b, 255};
        TTF_SetFontWrappedAlign(f, t.align == Align::Left ? TTF_WRAPPED_ALIGN_LEFT
                                   : t.align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, t.text.c_str(), col, static_cast<Uint32>(wrap_px));
        if (s) {
            c = {SDL_CreateTextureFromSurface(r_, s), s->w, s->h};
            SDL_FreeSurface(s);
        }
    }
    if (text_cache_.size() >= kTextCacheLimit) {
        auto& victim = text_cache_.at(text_lru_.back());
        if (victim.c.texture) SDL_DestroyTexture(victim.c.texture);
        text_cache_.erase(text_lru_.back());
        text_lru_.pop_back();
    }
    text_lru_.push_front(key);
    text_cache_[key] = {c, text_lru_.begin()};
    return c;
}

Renderer2D::Cached Renderer2D::box_texture(int w, int h, int radius, Color fill, Color edge, int edge_h) {
    char keybuf[128];
    std::snprintf(keybuf, sizeof keybuf, "%d,%d,%d,%02x%02x%02x%02x,%02x%02x%02x%02x,%d", w, h, radius, fill.r, fill.g,
                  fill.b, fill.a, edge.r, edge.g, edge.b, edge.a, edge_h);
    if (auto it = box_cache_.find(keybuf); it != box_cache_.end()) return it->second;
    Cached c;
    if (w > 0 && h > 0 && w < 8192 && h < 8192) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0);
        if (edge.a > 0 && edge_h > 0) {
            fill_rounded(s, 0, 0, w, h, radius, edge);
            fill_rounded(s, 0, 0, w, h - edge_h, radius, fill);
        } else {
            fill_rounded(s, 0, 0, w, h, radius, fill);
        }
        c = {SDL_CreateTextureFromSurface(r_, s), w, h};
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
    }
    box_cache_[keybuf] = c;
    return c;
}

void Renderer2D::draw(const std::vector<Scene*>& scenes, const Camera& cam, double now, bool clear) {
    if (clear) {
        SDL_SetRenderDrawColor(r_, 14, 22, 64, 255);
        SDL_RenderClear(r_);
    }
    draw_list_.clear();
    for (Scene* s : scenes) {
        for (Object* o : s->objects()) {
            if (o->renderer.index() == 0 && !o->find_animator()) continue;
            if (!o->active_in_hierarchy()) continue;
            draw_list_.push_back(o);
        }
    }
    // Larger depth first; equal depths keep scene and creation order (later on top).
    std::stable_sort(draw_list_.begin(), draw_list_.end(),
                     [](const Object* a, const Object* b) { return a->world_depth() > b->world_depth(); });
    const float ppu = pixels_per_unit(cam);
    for (const Object* o : draw_list_) draw_object(*o, cam, ppu, now);
}

void Renderer2D::draw_object(const Object& o, const Camera& cam, float ppu, double now) {
    Visual v;
    if (Animator* a = o.find_animator()) a->apply(now, v);
    if (v.hidden || v.alpha <= 0) return;
    const Vec2 ws = o.world_scale();
    const Vec2 centre = world_to_screen(cam, o.world_position() + v.offset);
    const double angle = -(o.world_rotation() + v.rotation);
    const auto alpha = static_cast<Uint8>(std::clamp(v.alpha, 0.0f, 1.0f) * 255);
    auto blit = [&](SDL_Texture* t, float w, float h, Color tint, SDL_RendererFlip flip, const SDL_Rect* src = nullptr,
                    float left = NAN) {
        if (!t) return;
        SDL_FRect dst{std::isnan(left) ? centre.x - w / 2 : left, centre.y - h / 2, w, h};
        SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(t, static_cast<Uint8>(tint.a * alpha / 255));
        SDL_RenderCopyExF(r_, t, src, &dst, angle, nullptr, flip);
    };
    const auto flip = static_cast<SDL_RendererFlip>((ws.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (ws.y < 0 ? SDL_FLIP_VERTICAL : 0));

    if (!v.underlay.empty()) {
        if (auto it = images_.find(v.underlay); it != images_.end()) {
            Vec2 size = o.world_size() * (ppu * v.underlay_scale * v.scale);
            Color c{255, 255, 255, static_cast<Uint8>(std::clamp(v.underlay_alpha, 0.0f, 1.0f) * 255)};
            blit(it->second.texture, size.x, size.y, c, SDL_FLIP_NONE);
        }
    }

    if (auto* s = std::get_if<SpriteRenderer>(&o.renderer)) {
        const std::string& name = v.sprite.empty() ? s->image : v.sprite;
        auto it = images_.find(name);
        if (it == images_.end()) return;
        const float w = std::fabs(s->size.x * ws.x) * ppu * v.scale, h = std::fabs(s->size.y * ws.y) * ppu * v.scale;
        blit(it->second.texture, w, h, s->tint, flip);
    } else if (auto* b = std::get_if<BoxRenderer>(&o.renderer)) {
        const int w = static_cast<int>(std::lround(std::fabs(b->size.x * ws.x) * ppu));
        const int h = static_cast<int>(std::lround(std::fabs(b->size.y * ws.y) * ppu));
        const int radius = static_cast<int>(std::lround(b->radius * ppu));
        if (b->shadow) {
            Cached sh = box_texture(w + 12, h + 12, radius + 6, rgb(0x000000, 70), rgb(0, 0), 0);
            SDL_FRect dst{centre.x - (w + 12) / 2.0f, centre.y - (h + 12) / 2.0f + 12, static_cast<float>(w + 12),
                          static_cast<float>(h + 12)};
            SDL_SetTextureAlphaMod(sh.texture, alpha);
            SDL_RenderCopyF(r_, sh.texture, nullptr, &dst);
        }
        Cached c = box_texture(w, h, radius, b->fill, b->edge, static_cast<int>(std::lround(b->edge_height * ppu)));
        blit(c.texture, static_cast<float>(c.w) * v.scale, static_cast<float>(c.h) * v.scale, rgb(0xFFFFFF), SDL_FLIP_NONE);
    } else if (auto* f = std::get_if<FillBar>(&o.renderer)) {
        const int w = static_cast<int>(std::lround(std::fabs(f->size.x * ws.x) * ppu));
        const int h = static_cast<int>(std::lround(std::fabs(f->size.y * ws.y) * ppu));
        Cached bg = box_texture(w, h, h / 2, f->bg, rgb(0, 0), 0);
        blit(bg.texture, static_cast<float>(w), static_cast<float>(h), rgb(0xFFFFFF), SDL_FLIP_NONE);
        const float fill = std::clamp(f->fill, 0.0f, 1.0f);
        if (fill > 0) {
            Cached fg = box_texture(w, h, h / 2, f->fg, rgb(0, 0), 0);
            SDL_Rect src{0, 0, std::max(1, static_cast<int>(w * fill)), h};
            blit(fg.texture, static_cast<float>(src.w), static_cast<float>(h), rgb(0xFFFFFF), SDL_FLIP_NONE, &src,
                 centre.x - w / 2.0f);
        }
    } else if (auto* t = std::get_if<TextRenderer>(&o.renderer)) {
        if (t->text.empty()) return;
        TextRenderer scaled = *t;
        scaled.size *= std::fabs(ws.y) * v.scale;
        scaled.wrap *= std::fabs(ws.x);
        for (int pass = t->outline ? 0 : 1; pass < 2; ++pass) {
            Cached c = text_texture(scaled, ppu, pass == 0);
            if (!c.texture) continue;
            float left;
            const float box_w = scaled.wrap > 0 ? scaled.wrap * ppu : 0;
            if (box_w > 0) {
                left = t->align == Align::Left ? centre.x - box_w / 2
                       : t->align == Align::Right ? centre.x + box_w / 2 - c.w : centre.x - c.w / 2.0f;
            } else {
                left = t->align == Align::Left ? centre.x : t->align == Align::Right ? centre.x - c.w : centre.x - c.w / 2.0f;
            }
            if (pass == 0) {  // the outlined glyphs are wider by the outline on each side
                const int outline = std::max(2, static_cast<int>(std::lround(scaled.size * ppu)) / 16);
                if (t->align == Align::Left) left -= outline;
                if (t->align == Align::Right) left += outline;
            }
            blit(c.texture, static_cast<float>(c.w), static_cast<float>(c.h), rgb(0xFFFFFF), SDL_FLIP_NONE, nullptr, left);
        }
    }
}

void Renderer2D::draw_note(const std::string& text) {
    TextRenderer t;
    t.text = text;
    t.size = px(34);
    t.wrap = px(860);
    t.color = rgb(0xFFFFFF);
    const float ppu = kPixelsPerUnit;
    Cached c = text_texture(t, ppu, false);
    if (!c.texture) return;
    const int w = c.w + 80, h = c.h + 48;
    Cached bg = box_texture(w, h, 40, rgb(0x101426, 225), rgb(0, 0), 0);
    SDL_FRect bd{(width_ - w) / 2.0f, height_ - 360.0f, static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderCopyF(r_, bg.texture, nullptr, &bd);
    SDL_FRect td{(width_ - c.w) / 2.0f, bd.y + 24, static_cast<float>(c.w), static_cast<float>(c.h)};
    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.texture, 255);
    SDL_RenderCopyF(r_, c.texture, nullptr, &td);
}

bool Renderer2D::save_png(const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (ok) {
        // Screenshots are opaque: the frame has been cleared to an opaque colour.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        ok = IMG_SavePNG(s, path.c_str()) == 0;
        if (!ok) log("Screenshot ", path, " could not be written: ", IMG_GetError());
    }
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
