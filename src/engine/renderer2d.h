#pragma once
// Draws the loaded scenes with an orthographic camera onto an SDL renderer:
// a window's, or a software renderer on an offscreen surface in headless runs.
// Everything that does not change from frame to frame is drawn once into a
// texture and reused: pictures, texts (keyed by their content and style),
// rounded boxes (keyed by size and colour).
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class Scene;

struct Camera {
    Vec2 center;
    float half_height = 4.8f * 1920.0f / (2 * 1080.0f);   // the board's width fills the screen
};

struct ScreenRect { float x, y, w, h; };

class Renderer2D {
public:
    Renderer2D(SDL_Renderer* renderer, int width, int height, std::string font_dir);
    ~Renderer2D();
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    void add_image(const std::string& name, SDL_Surface* surface);   // takes the surface
    bool has_image(const std::string& name) const;

    float pixels_per_unit(const Camera& cam) const { return height_ / (2 * cam.half_height); }
    Vec2 world_to_screen(const Camera& cam, Vec2 w) const;
    Vec2 screen_to_world(const Camera& cam, Vec2 s) const;
    ScreenRect screen_rect(const Camera& cam, const Object& o) const;

    void draw(const std::vector<Scene*>& scenes, const Camera& cam, double now_seconds, bool clear = true);
    void draw_note(const std::string& text);                       // a short note near the bottom
    bool save_png(const std::string& path);

    std::size_t cached_textures() const { return text_cache_.size() + box_cache_.size(); }

private:
    struct Cached { SDL_Texture* texture = nullptr; int w = 0, h = 0; };
    TTF_Font* font(int pixel_size, bool bold, int outline);
    Cached text_texture(const TextRenderer& t, float ppu, bool outline_pass);
    Cached box_texture(int w, int h, int radius, Color fill, Color edge, int edge_h);
    void draw_object(const Object& o, const Camera& cam, float ppu, double now);

    SDL_Renderer* r_;
    int width_, height_;
    std::string font_dir_;
    std::unordered_map<std::string, Cached> images_;
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
    using LruList = std::list<std::string>;
    struct CacheEntry { Cached c; LruList::iterator pos; };
    std::unordered_map<std::string, CacheEntry> text_cache_;
    LruList text_lru_;
    std::unordered_map<std::string, Cached> box_cache_;
    std::vector<const Object*> draw_list_;
};

}  // namespace engine
