#pragma once
// Draws the loaded scenes with an orthographic camera onto an SDL renderer:
// a window's, or a software renderer on an offscreen surface in headless runs.
// Everything that does not change from frame to frame is drawn once into a
// texture and reused: pictures, texts (keyed by their content and style),
// rounded boxes (keyed by size and colour). A text drawn at its object's own
// angle is made turned so (the angle is part of its key) and copied straight.
//
// A frame is first written down as a list of copies (texture, rectangles,
// angle, tints), back to front, and then carried out by finish(). With the
// layer cache on (the software renderer), the longest run of copies at the
// back of the list that has stayed the same for a few frames is kept drawn
// in a screen-sized texture: a frame copies that texture and draws only the
// copies in front of it, which gives the same pixels as drawing them all. On
// a target that keeps its pixels between frames (the headless offscreen
// picture), a frame whose list equals the last one is not drawn at all.
//
// With partial redraws, a frame is compared with the last one copy by copy:
// the copies that came, went or changed mark the screen rectangles they cover
// as damaged, and only those rectangles are drawn again (each copy that
// touches one, clipped to it). Every pixel outside them is covered by the
// same copies in the same order as before, so it keeps its value. A window
// draws into a screen-sized canvas texture that keeps the frame, which is
// then copied to the window whole.
//
// The screen has a logical size (the game's own picture, in which positions,
// taps and dumps are given) and is drawn at its output size, the pixels it
// has on the display: pictures, texts and boxes are made at the output's
// scale, so that they are copied pixel for pixel and stay sharp on a small
// window as on a phone's dense screen.
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/image_painters.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/text_layout.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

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

struct DamageRect { int x0 = 0, y0 = 0, x1 = 0, y1 = 0; };   // half open, in target pixels

// Where a turned text's picture lies from its upright picture (that one's
// top left corner to its own), and the upright picture's size; w 0: the
// picture is upright.
struct UprightPlace { int x = 0, y = 0, w = 0, h = 0; };

class Renderer2D {
public:
    using Options = RendererOptions;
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

    std::size_t cached_textures() const { return text_cache_.size() + box_cache_.size(); }
    // The caps of the text and rounded-box caches: the least recently used
    // entry goes first, but never one drawn in this frame or the one before
    // (a queued blit or the last frame's list may still name it).
    static constexpr std::size_t kTextCacheLimit = 1024;
    static constexpr std::size_t kBoxCacheLimit = 1024;
    static constexpr std::size_t kBoxCacheBytes = 64u << 20;   // of pixels
    // A text or box no frame has drawn in this many frames goes: the caches
    // keep what the screens shown draw.
    static constexpr std::uint64_t kKeepFrames = 120;
    std::size_t cached_box_bytes() const { return box_bytes_; }
    // What the last finish() did: copies drawn, and copies taken from the layer cache.
    std::size_t last_drawn() const { return last_drawn_; }
    std::size_t last_from_cache() const { return last_from_cache_; }
    // The rectangles the last finish() drew (one covering the whole target
    // when it drew the whole frame; none when it drew nothing).
    const std::vector<DamageRect>& last_damage() const { return damage_; }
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

    // One copy of a frame's list.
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

    struct TextKey {
        std::string text;
        int px_size = 0, wrap_px = 0;
        std::uint32_t color = 0;
        std::uint8_t bold = 0, outline = 0, align = 0;
        std::int32_t turn = 0;   // hundredths of a degree, clockwise: its picture is made turned
    };
    struct TextKeyView {
        std::string_view text;
        int px_size = 0, wrap_px = 0;
        std::uint32_t color = 0;
        std::uint8_t bold = 0, outline = 0, align = 0;
        std::int32_t turn = 0;   // hundredths of a degree, clockwise: its picture is made turned
    };
    struct TextKeyHash {
        using is_transparent = void;
        std::size_t operator()(const TextKeyView& k) const;
        std::size_t operator()(const TextKey& k) const;
    };
    struct TextKeyEq {
        using is_transparent = void;
        bool operator()(const TextKeyView& a, const TextKeyView& b) const;
        bool operator()(const TextKey& a, const TextKey& b) const;
        bool operator()(const TextKeyView& a, const TextKey& b) const;
        bool operator()(const TextKey& a, const TextKeyView& b) const;
    };

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool opaque = false;
        // A text's: where its picture's top left corner lies from the upright
        // picture's, and that one's size (a turned text's picture is another).
        int x = 0, y = 0, upright_w = 0, upright_h = 0;
        std::uint64_t enlarged_in = 0;   // a picture's: the frame that first drew it enlarged (see enlarged())
    };
    Cached text_texture(const TextRenderer& t, float size, float wrap, float fit, float ppu, bool outline_pass, int turn);
    void fit_text(const TextRenderer& t, int fit_px, int& px_size, int& wrap_px);
    struct TextPlace { Cached c; float left, top; };
    // Where a text object's texture of one pass goes on the screen.
    TextPlace place_text(const Object& o, const TextRenderer& t, Vec2 centre, float scale, float ppu, bool outline_pass,
                         int turn);
    // A rounded box's picture, or, where it is drawn in parts (`parts`), the
    // picture of a box as small as keeps its corners and edges (see draw_box).
    struct BoxPicture {
        Cached c;
        int corner = 0;                      // the corners' side, in pixels
        bool across = false, down = false;   // drawn in parts across (a middle column) and down (a middle row)
        std::vector<std::uint32_t> middle;   // the middle column's pixels, top to bottom (across)
        std::uint32_t middle_row = 0;        // the colour of the middle row, the same all along (down)
    };
    const BoxPicture& box_picture(int w, int h, int radius, Color fill, Color edge, int edge_h, bool parts);
    // The box w x h at (x, y), `k` times its size about its centre, at
    // `alpha`: the corners copied from its picture, the rest filled with its
    // colours. `shown_w`, where given, is how much of it shows from the left
    // (a fill bar's part), at k 1.
    void draw_box(const BoxPicture& p, float x, float y, int w, int h, float k, std::uint8_t alpha, int shown_w = -1);
    void add_fill(int x, int y, int w, int h, std::uint32_t argb, std::uint8_t alpha);
    Cached add_text(TextKey key, SDL_Surface* s, UprightPlace upright);   // its texture, into the cache (takes the surface)
    // Texts and boxes no frame has drawn for a while go.
    void forget_unused();
    void draw_object(const Object& o, const Camera& cam, float ppu, double now);
    void add_blit(SDL_Texture* t, float x, float y, float w, float h, double angle, int flip, Color mod,
                  const int* src = nullptr, bool ex = true);
    void run(const Blit& b, bool on_cleared = false);   // on_cleared: the first copy onto pixels just cleared
    bool plain_copy(const Blit& b) const;   // an opaque picture copied as it is: no blending needed
    void clear_target();
    void clear_rect(const DamageRect& r);
    DamageRect bounds(const Blit& b) const;
    bool clips_exactly(const Blit& b) const;
    bool find_damage();                // false: the whole frame is to be drawn
    SDL_Texture* frame_target();       // where a frame is drawn (the canvas or the target itself)
    bool read_target(void* pixels, int pitch, std::uint32_t format);
    void forget_frames();              // a texture went: no list may be compared with an older one
    void destroy_texture(SDL_Texture* t);

    SDL_Renderer* r_;
    int logical_w_, logical_h_;
    int width_, height_;      // of the output
    float scale_ = 1;
    Vec2 world_to_pixel(const Camera& cam, Vec2 w) const;   // on the output
    int scaled(int logical_pixels) const;
    SDL_Texture* texture_of(SDL_Surface* s);
    void set_sampling(SDL_Texture* t) const;   // as texture_of does: filtered where the output is scaled
    void keep_image(const std::string& name, SDL_Texture* t, int w, int h, bool opaque);
    int outline_px(int px_size) const;
    float pixels_per_unit_;   // logical, of the notes drawn over the frame
    std::string font_dir_;
    Options options_;
    const Cached* image(const std::string& name);   // painted now if it has not been yet (see draw())
    const Cached& enlarged(const std::string& name, float w, float h);
    void add_image(const std::string& name, SDL_Surface* surface, bool opaque);
    std::unordered_map<std::string, Cached> images_;
    ImagePainters painters_;
    // In a frame's first listing, image() starts the pictures not painted yet
    // and waits for none; the frame is listed again once they are asked for.
    bool collect_wanted_ = false;
    std::vector<std::string> wanted_;
    TextLayout layout_;   // the fonts the texts are shaped and drawn with
    using LruList = std::list<TextKey>;
    struct CacheEntry { Cached c; LruList::iterator pos; std::uint64_t used = 0; };
    std::unordered_map<TextKey, CacheEntry, TextKeyHash, TextKeyEq> text_cache_;
    LruList text_lru_;
    struct BoxEntry { BoxPicture p; std::list<std::string>::iterator pos; std::uint64_t used = 0; };
    std::unordered_map<std::string, BoxEntry> box_cache_;
    std::list<std::string> box_lru_;
    std::size_t box_bytes_ = 0;
    std::uint64_t frame_serial_ = 2;          // counts finish() calls; entries remember theirs
    bool evictable(std::uint64_t used) const { return used + 1 < frame_serial_; }
    // Text, size and width to fit (as a text key: px_size, wrap_px = the width) -> size and wrap drawn.
    std::unordered_map<TextKey, std::pair<int, int>, TextKeyHash, TextKeyEq> fit_cache_;
    struct Item { float depth; const Object* object; };
    std::vector<Item> draw_list_;

    std::vector<Blit> blits_, last_blits_;   // this frame's list and the last one carried out
    bool pending_ = false;
    bool target_holds_last_ = false;         // the target shows last_blits_ (persistent targets)
    SDL_Texture* layer_ = nullptr;           // the layer cache
    std::size_t layer_count_ = 0;            // it holds last_blits_[0, layer_count_)
    bool layer_valid_ = false;
    std::array<std::size_t, 2> stable_{};    // the common prefix with the frame before, last frames
    std::size_t stable_at_ = 0;
    std::size_t last_drawn_ = 0, last_from_cache_ = 0;
    bool last_drew_ = false;
    std::uint64_t frames_drawn_ = 0;
    bool software_ = false;                  // SDL's software renderer: clipped scaled copies sample otherwise
    SDL_Texture* canvas_ = nullptr;
    std::vector<DamageRect> damage_;
    std::vector<std::uint8_t> matched_;      // per copy of the last list: found again in this one
    struct Slot { std::vector<std::uint32_t> at; std::size_t next = 0; };
    std::unordered_map<std::size_t, Slot> last_index_;   // hash -> indices of last_blits_, and how far matched
};

}  // namespace engine
