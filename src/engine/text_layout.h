#pragma once
// Text in every script. A line is cut into runs, each drawn with a font that
// has its glyphs (DejaVu for Latin, digits and signs; Noto Sans Bengali and
// Noto Sans Devanagari for those scripts), and each run is shaped by
// HarfBuzz through SDL2_ttf with the run's script set on its font: without
// the script, vowel signs stand after their consonant and conjuncts fall
// apart. Spaces, digits and punctuation go with the run they stand in when
// its font has them, so a Bengali sentence keeps its own spacing.
//
// Lines are wrapped at spaces by their shaped width; each line is composed
// run by run on one baseline.
//
// Each layout has faces of its own: layouts may be used on threads of their
// own at the same time, each by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine {

struct FontFile;   // a font file's bytes, shared by the faces read from it

class TextLayout {
public:
    enum class Align { Left, Center, Right };
    // `font_dir` holds DejaVuSans(-Bold).ttf and the Noto faces.
    explicit TextLayout(std::string font_dir);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Whether `text` needs more than the Latin font (then draw it with
    // render(); Latin-only text may go straight to SDL2_ttf).
    bool needs_runs(std::string_view text) const;

    struct Run { int family; std::string text; };
    // The runs of one line of text, by the family of fonts that draws each.
    std::vector<Run> runs(std::string_view line);

    // The width in pixels of one line, shaped.
    int measure(std::string_view line, int px_size, bool bold, int outline = 0);
    // The lines `text` falls into at `wrap_px` (0: only its own line breaks).
    std::vector<std::string> wrap(std::string_view text, int px_size, bool bold, int wrap_px, int outline = 0);

    // An ARGB surface of the text in one colour (the caller frees it), or
    // nullptr when no font could be opened. `shape` false draws without the
    // script set, as a check that shaping is what makes the difference.
    SDL_Surface* render(std::string_view text, int px_size, bool bold, int outline, int wrap_px, Align align,
                        std::uint32_t argb, bool shape = true);

    // The Latin face, opened on first use (the renderer draws Latin-only text with it).
    TTF_Font* font(int family, int px_size, bool bold, int outline);
    // Opens the Latin faces, regular and bold, and shapes a letter in each:
    // the first text drawn then waits for neither.
    void open_latin();
    // How many faces all layouts have opened so far.
    static int faces_opened();

private:
    struct Face {
        TTF_Font* font = nullptr;
        std::shared_ptr<const FontFile> file;   // the bytes it is read from
        int size = 0, outline = 0;
        bool tried = false;
        int tried_at = 0;   // the fonts that had come then (fonts_arrived in a browser)
        bool shaped = true;
    };
    struct Family {
        const char* script;        // ISO 15924, for the shaper; nullptr: the font's own guess
        char32_t first, last;      // the code points it is chosen for
        const char* files[2];      // regular, bold
        Face faces[2];
    };
    bool provides(int family, char32_t c);
    void set_shaping(int family, bool bold, bool shape);
    SDL_Surface* render_line(const std::string& line, int px_size, bool bold, int outline, std::uint32_t argb, bool shape,
                             int& ascent);

    std::string font_dir_;
    std::vector<Family> families_;
};

// The UTF-8 code points of `s`, bytes that are not well-formed skipped.
std::u32string utf8_decode(std::string_view s);

}  // namespace engine
