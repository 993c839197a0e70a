#pragma once
// Rounded boxes, drawn in parts. A rounded box's straight edges lie on whole
// pixels: between its corners each row is one colour all along, and each
// column the same as the next. A box is painted only as wide and as high as
// its corners and one middle column and row need (a 1080 x 1920 veil is a
// pixel), and drawn from that picture: the corners are copied at their own
// size, the middle column and row filled with their colours, as wide and as
// high as the box is. A box too narrow (or too low) for a middle column
// (row) is painted whole across (down), and a turned one whole. Fills clip
// exactly, and the pictures are small; they are kept by their shape and
// colours, least recently drawn first to go.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "engine/lru_cache.h"
#include "engine/math.h"
#include "engine/sdl_handles.h"

struct SDL_Surface;

namespace engine {

struct BoxPicture {
    TexturePtr texture;
    int w = 0, h = 0;                    // of the picture
    int corner = 0;                      // the corners' side, in pixels
    bool across = false, down = false;   // drawn in parts across (a middle column) and down (a middle row)
    std::vector<std::uint32_t> middle;   // the middle column's pixels, top to bottom (across)
    std::uint32_t middle_row = 0;        // the colour of the middle row, the same all along (down)
};

// The picture of a rounded box w x h with corners of `radius` pixels in
// `fill`, over an edge of `edge_h` pixels in `edge` below it (none where
// edge_h is 0 or `edge` is clear): straight alpha, or nullptr.
SDL_Surface* paint_box(int w, int h, int radius, Color fill, Color edge, int edge_h);

class BoxPictures {
public:
    using MakeTexture = std::function<TexturePtr(SDL_Surface*)>;
    explicit BoxPictures(MakeTexture make_texture) : make_texture_(std::move(make_texture)) {}

    // The picture of that box (see paint_box), for drawing it in parts
    // (`parts`) or whole; made now where it is not kept; marked drawn in `frame`.
    const BoxPicture& picture(int w, int h, int radius, Color fill, Color edge, int edge_h, bool parts, std::uint64_t frame);

    std::size_t size() const { return cache_.size(); }
    std::size_t bytes() const { return bytes_; }
    void clear();
    void forget_before(std::uint64_t frame);   // pictures last drawn before `frame` go

    static constexpr std::size_t kLimit = 1024;
    static constexpr std::size_t kBytes = 64u << 20;   // of pixels

private:
    MakeTexture make_texture_;
    LruCache<std::string, BoxPicture> cache_;
    std::size_t bytes_ = 0;
};

// The copies and fills that draw the box w x h of `p` at (x, y), `k` times
// its size about its top left corner, at `alpha`, into `list`. `shown_w`,
// where given, is how much of it shows from the left (a fill bar's part),
// at k 1.
void draw_box(DrawList& list, const BoxPicture& p, float x, float y, int w, int h, float k, std::uint8_t alpha, int shown_w = -1);

}  // namespace engine
