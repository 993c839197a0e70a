#pragma once
// Draws the loaded scenes with an orthographic camera onto an SDL renderer:
// a window's, or a software renderer on an offscreen surface in headless runs.
// Everything that does not change from frame to frame is drawn once into a
// texture and reused: pictures, texts (text_pictures.h), rounded boxes
// (box_pictures.h), each kept while the screens shown draw it.
//
// A frame is first written down as a list of copies and fills, back to front
// (draw_list.h), and then carried out by finish(). With the layer cache on
// (layer_cache.h), the unchanging back of the list is kept drawn in a
// screen-sized texture. On a target that keeps its pixels between frames (the
// headless offscreen picture), a frame whose list equals the last one is not
// drawn at all; with partial redraws, only the rectangles where it differs
// from the last one (damage.h) are drawn again. A window draws into a
// screen-sized canvas texture that keeps the frame, which is then copied to
// the window whole.
//
// The screen has a logical size (the game's own picture, in which positions,
// taps and dumps are given) and is drawn at its output size, the pixels it
// has on the display: pictures, texts and boxes are made at the output's
// scale, so that they are copied pixel for pixel and stay sharp on a small
// window as on a phone's dense screen.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/box_pictures.h"
#include "engine/damage.h"
#include "engine/draw_list.h"
#include "engine/image_painters.h"
#include "engine/layer_cache.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/sdl_handles.h"
#include "engine/text_pictures.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

class Scene;

struct Camera {
    Vec2 center;
    float half_height = 1;      // world units from the centre to the top edge of the screen
};

struct ScreenRect { float x, y, w, h; };

struct RendererOptions {
    bool layer_cache = false;        // keep the unchanging back of the frame in a texture
    bool persistent_target = false;  // the target keeps its pixels between frames
    bool partial_redraw = false;     // draw only the damaged rectangles (see above)
    bool canvas = false;             // draw into a canvas texture, copied whole to the target
    bool look_rates = false;         // looks with a rate see the clock in their steps (windows)
};

class Renderer2D {
public:
    using Options = RendererOptions;
    using Blit = engine::Blit;
    // `width` x `height`: the logical screen, also drawn at that size until
    // set_output_size says otherwise.
    Renderer2D(SDL_Renderer* renderer, int width, int height, float pixels_per_unit, std::string font_dir,
               Options options = {});
    ~Renderer2D();
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;

    // The pixels the screen is drawn in (the target's size).
    int width() const { return width_; }
    int height() const { return height_; }
    int logical_width() const { return logical_w_; }
    int logical_height() const { return logical_h_; }
    float scale() const { return scale_; }   // output pixels a logical pixel
    // Draws the logical screen in w x h pixels from the next frame on (the
    // same shape; a headless target must be that size). Pictures are made
    // again at the new scale, the next time a frame is drawn.
    void set_output_size(int w, int h);
    // The texts and the painted pictures are made again as they are next
    // drawn (a font has come), and the next frame is drawn whole.
    void forget_texts();
    void add_image(const std::string& name, SDL_Surface* surface);   // takes the surface
    // An image painted only when a frame first draws it (see ImagePainters).
    void add_image_painter(std::string name, ImagePainters::Paint paint) {
        painters_.add(std::move(name), std::move(paint));
    }
    // The same, for a painter that paints the whole picture itself.
    void add_image_painter(std::string name, std::function<SDL_Surface*(float scale)> paint) {
        add_image_painter(std::move(name), [paint = std::move(paint)](float scale, const Fan&) { return paint(scale); });
    }
    // The pictures not drawn yet are painted on the job pool from now on.
    void paint_ahead() { painters_.paint_ahead(); }
    // These pictures are painted from now on, on the job pool.
    void paint_soon(const std::vector<std::string>& names) { painters_.paint_soon(names); }
    bool has_image(const std::string& name) const { return images_.count(name) > 0 || painters_.has(name); }

    // Output pixels a world unit.
    float pixels_per_unit(const Camera& cam) const { return height_ / (2 * cam.half_height); }
    // Positions on the logical screen.
    Vec2 world_to_screen(const Camera& cam, Vec2 w) const;
    Vec2 screen_to_world(const Camera& cam, Vec2 s) const;
    ScreenRect screen_rect(const Camera& cam, const Object& o) const;
    // Where a text object's letters are drawn, as drawn, on the logical
    // screen (for checks that a text keeps inside its box); nothing when it
    // draws nothing.
    std::optional<ScreenRect> drawn_text_rect(const Camera& cam, const Object& o);

    // draw() with `clear` starts a frame's list; further draw() and
    // draw_note() calls add to it; finish() carries it out (save_png does too).
    void draw(const std::vector<Scene*>& scenes, const Camera& cam, double now_seconds, bool clear = true);
    void draw_note(const std::string& text);                       // a short note near the bottom
    void finish();
    bool save_png(const std::string& path, std::string* error = nullptr);   // every write checked

    std::size_t cached_textures() const { return texts_.size() + boxes_.size(); }
    // The caps of the text and rounded-box caches: the least recently used
    // entry goes first, but never one drawn in this frame or the one before
    // (the last frame's list may still name it).
    static constexpr std::size_t kTextCacheLimit = TextPictures::kLimit;
    static constexpr std::size_t kBoxCacheLimit = BoxPictures::kLimit;
    static constexpr std::size_t kBoxCacheBytes = BoxPictures::kBytes;
    // A text or box no frame has drawn in this many frames goes: the caches
    // keep what the screens shown draw.
    static constexpr std::uint64_t kKeepFrames = 120;
    std::size_t cached_box_bytes() const { return boxes_.bytes(); }
    // What the last finish() did: copies drawn, and copies taken from the layer cache.
    std::size_t last_drawn() const { return last_drawn_; }
    std::size_t last_from_cache() const { return last_from_cache_; }
    // The rectangles the last finish() drew (one covering the whole target
    // when it drew the whole frame; none when it drew nothing).
    const std::vector<DamageRect>& last_damage() const { return damage_.rects(); }
    // How many finish() calls have drawn on the target.
    std::uint64_t frames_drawn() const { return frames_drawn_; }
    // The pixels the target shows, ARGB8888, row after row (width() x height()).
    bool read_pixels(std::vector<std::uint32_t>& out);
    const Options& options() const { return options_; }
    void set_options(Options options);
    // The target lost its pixels (a window was exposed or resized): the next
    // frame is drawn whole.
    void invalidate() { forget_frames(); }
    // Whether the last finish() drew anything (false: the frame equalled the
    // one the target already shows).
    bool last_drew() const { return last_drew_; }
    // The most steps a second of the looks drawn with a rate in the last frame
    // (look_rates; 0 when none was).
    double look_step_rate() const { return look_step_rate_; }

private:
    struct Image {
        TexturePtr texture;
        int w = 0, h = 0;
        bool opaque = false;
        std::uint64_t enlarged_in = 0;   // the frame that first drew it enlarged (see enlarged())
    };
    // Where a text object's picture of one pass goes on the screen.
    struct TextPlace { const TextPicture* p; float left, top; };
    TextPlace place_text(const Object& o, const TextRenderer& t, Vec2 centre, float scale, float ppu, bool outline_pass,
                         int turn);
    const Image* image(const std::string& name);   // painted now if it has not been yet (see draw())
    const Image& enlarged(const std::string& name, float w, float h);
    void add_image(const std::string& name, SDL_Surface* surface, bool opaque);
    void keep_image(const std::string& name, TexturePtr t, int w, int h, bool opaque);
    TexturePtr texture_of(SDL_Surface* s) const;
    void set_sampling(SDL_Texture* t) const;   // as texture_of does: filtered where the output is scaled
    void draw_object(const Object& o, const Camera& cam, float ppu, double now);
    Vec2 world_to_pixel(const Camera& cam, Vec2 w) const;   // on the output
    int scaled(int logical_pixels) const;
    int outline_px(int px_size) const;

    // finish()'s steps.
    bool skips_unchanged();            // the frame equals what the target shows: nothing to draw
    void draw_damaged(std::size_t first);
    void draw_whole(std::size_t first);
    void run_all(std::size_t from, std::size_t to, bool cleared);   // this frame's copies [from, to)
    void clear_target();
    bool waits_for_fonts();
    void clear_rect(const DamageRect& r);
    SDL_Texture* frame_target();       // where a frame is drawn (the canvas or the target itself)
    bool read_target(void* pixels, int pitch, std::uint32_t format);
    void forget_frames();              // no list may be compared with an older one

    SDL_Renderer* r_;
    int logical_w_, logical_h_;
    int width_, height_;      // of the output
    float scale_ = 1;
    float pixels_per_unit_;   // logical, of the notes drawn over the frame
    Options options_;
    bool software_ = false;   // SDL's software renderer: clipped scaled copies sample otherwise

    std::unordered_map<std::string, Image> images_;
    ImagePainters painters_;
    // In a frame's first listing, image() starts the pictures not painted yet
    // and waits for none; the frame is listed again once they are asked for.
    bool collect_wanted_ = false;
    std::vector<std::string> wanted_;
    TextPictures texts_;
    BoxPictures boxes_;
    std::uint64_t frame_serial_ = 2;          // counts finish() calls; cache entries remember theirs

    struct Item { float depth; const Object* object; };
    std::vector<Item> draw_order_;
    DrawList list_;                           // this frame's
    std::vector<Blit> last_;                  // the last one carried out
    bool pending_ = false;
    bool target_holds_last_ = false;          // the target shows last_ (persistent targets)
    LayerCache layer_;
    Damage damage_;
    TexturePtr canvas_;
    std::size_t last_drawn_ = 0, last_from_cache_ = 0;
    bool last_drew_ = false;
    double look_step_rate_ = 0;
    [[maybe_unused]] std::uint64_t font_wait_since_ = 0;  // browser only: SDL's milliseconds since frames wait for a font, or 0
    std::uint64_t frames_drawn_ = 0;
};

}  // namespace engine
