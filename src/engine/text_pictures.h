#pragma once
// The pictures of texts, made with the fonts of one TextLayout on the drawing
// thread and kept by their content and style (least recently drawn first to
// go): a text drawn at an angle of its own is made turned so, the angle part
// of its key. How large a text that must keep within a width is drawn is
// found once for each text and size.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/lru_cache.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/sdl_handles.h"
#include "engine/text_layout.h"

struct SDL_Surface;

namespace engine {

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
    std::int32_t turn = 0;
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

struct TextPicture {
    TexturePtr texture;
    int w = 0, h = 0;
    // Where its top left corner lies from the upright picture's, and that
    // one's size (a turned text's picture is another).
    int x = 0, y = 0, upright_w = 0, upright_h = 0;
};

class TextPictures {
public:
    using MakeTexture = std::function<TexturePtr(SDL_Surface*)>;
    TextPictures(std::string font_dir, MakeTexture make_texture);

    // A text longer than `fit_px` is drawn smaller, down to the floor, then
    // wrapped at that width: the size and wrap to draw it at.
    void fit(const TextRenderer& t, int fit_px, int& px_size, int& wrap_px);
    // The picture of `t` at that size and wrap: its letters, or with
    // `outline` pixels its outline; turned by `turn` hundredths of a degree.
    // nullptr where it draws nothing. Made now where it is not kept; marked
    // drawn in `frame`.
    const TextPicture* picture(const TextRenderer& t, int px_size, int wrap_px, int outline, int turn, std::uint64_t frame);

    std::size_t size() const { return cache_.size(); }
    void clear() { cache_.clear(); }
    // Pictures last drawn before `frame` go.
    void forget_before(std::uint64_t frame);

    static constexpr std::size_t kLimit = 1024;   // the least recently drawn goes first, but never one of the last two frames

private:
    TextLayout layout_;
    MakeTexture make_texture_;
    LruCache<TextKey, TextPicture, TextKeyHash, TextKeyEq> cache_;
    // Text, size and width to fit (as a text key: px_size, wrap_px = the width) -> size and wrap drawn.
    std::unordered_map<TextKey, std::pair<int, int>, TextKeyHash, TextKeyEq> fit_cache_;
};

}  // namespace engine
