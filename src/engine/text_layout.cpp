#include "engine/text_layout.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>

#if defined(__EMSCRIPTEN__)
#include "engine/browser.h"
#endif
#include "engine/log.h"
#include "engine/sdl_handles.h"
#include "engine/utf8.h"

#if defined(__unix__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#define ENGINE_MAPS_FONTS 1
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#define ENGINE_MAPS_FONTS 0
#endif

namespace engine {

// A font file's bytes, read once and shared by every face of it: a face
// opened from memory reads its glyphs with copies, not with a seek and a
// read of the file for each (a fifth of the time a text takes). Where the
// system can, the file is mapped rather than read: its pages are the
// system's file cache, shared with other programs, and only those of the
// glyphs drawn are ever touched (a read would copy both Latin files, 1.5 MB,
// into fresh memory before the first text).
struct FontFile {
    void* bytes = nullptr;
    std::size_t size = 0;
    bool mapped = false;
    ~FontFile() {
#if ENGINE_MAPS_FONTS
        if (mapped) {
            munmap(bytes, size);
            return;
        }
#endif
        SDL_free(bytes);
    }
};

namespace {
#if ENGINE_MAPS_FONTS
// The file mapped read-only, or false (then it is read).
bool map_file(const std::string& path, FontFile& file) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    void* at = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT32_MAX)
        at = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);   // the mapping stays
    if (at == MAP_FAILED) return false;
    file.bytes = at;
    file.size = static_cast<std::size_t>(st.st_size);
    file.mapped = true;
    return true;
}
#endif

// The bytes of `path`, or nullptr; the faces lock held.
std::shared_ptr<const FontFile> font_file(const std::string& path) {
    static std::unordered_map<std::string, std::weak_ptr<const FontFile>> files;
    if (auto kept = files[path].lock()) return kept;
    auto file = std::make_shared<FontFile>();
#if ENGINE_MAPS_FONTS
    if (!map_file(path, *file))
#endif
        file->bytes = SDL_LoadFile(path.c_str(), &file->size);
    if (!file->bytes || file->size > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    files[path] = file;
    return file;
}

// Faces are opened and closed one at a time: the fonts of every layout share
// SDL2_ttf's FreeType library, whose faces may then be used on threads of
// their own, each face by one thread at a time.
std::mutex& faces_mutex() {
    static std::mutex m;
    return m;
}
int opened = 0;   // faces, under the faces lock

int fonts_arrived_so_far() {
#if defined(__EMSCRIPTEN__)
    return fonts_arrived();
#else
    return 0;
#endif
}

// SDL and SDL2_ttf each find on first use whether the processor has SSE2,
// and keep the answer unguarded. Threads that ask at once can get different
// answers (SDL fills its record bit by bit), and SDL2_ttf would then lay a
// glyph out with one row alignment and draw it with another: a crash. The
// first face asks here, under the lock every face is opened with, before
// any thread draws a glyph.
void ask_processor_features(TTF_Font* font) {
    static bool asked = false;
    if (asked) return;
    SDL_SIMDGetAlignment();
    int w = 0, h = 0;
    TTF_SizeUTF8(font, "0", &w, &h);   // lays out a glyph: SDL2_ttf asks
    asked = true;
}

// Characters that belong to no script of their own: they join the run they
// stand in when its font has them.
bool neutral(char32_t c) {
    if (c < 0x80) return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    return c == 0xA0 || c == 0xD7 || (c >= 0x2000 && c <= 0x206F) || c == 0x0964 || c == 0x0965 || c == 0x25CC ||
           c == 0x2212;
}

// Puts `src` onto `dst` at (x, y) by the larger alpha of each pixel. The text
// is one colour, so a glyph that reaches over the edge of its run, or a
// descender into the next line, keeps its edge.
void compose(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
    SurfacePtr converted;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted.reset(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
        if (!converted) return;
    }
    const SDL_Surface* s = converted ? converted.get() : src;
    for (int row = 0; row < s->h; ++row) {
        const int oy = row + y;
        if (oy < 0 || oy >= dst->h) continue;
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + row * s->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + oy * dst->pitch);
        for (int col = 0; col < s->w; ++col) {
            const int ox = col + x;
            if (ox >= 0 && ox < dst->w && (from[col] >> 24) > (to[ox] >> 24)) to[ox] = from[col];
        }
    }
}

}  // namespace

std::u32string utf8_decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (n < 0 || i + static_cast<std::size_t>(n) >= s.size() + (n == 0)) {
            ++i;   // a stray byte, or a sequence cut short
            continue;
        }
        char32_t c = n == 0 ? b : n == 1 ? (b & 0x1Fu) : n == 2 ? (b & 0x0Fu) : (b & 0x07u);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cb & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (cb & 0x3Fu);
        }
        if (!ok) { ++i; continue; }
        out += c;
        i += static_cast<std::size_t>(n) + 1;
    }
    return out;
}

TextLayout::TextLayout(std::string font_dir) : font_dir_(std::move(font_dir)) {
    families_.push_back({nullptr, 0, 0, {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, {}});
    families_.push_back({"Beng", 0x0980, 0x09FF, {"NotoSansBengali-Regular.ttf", "NotoSansBengali-Bold.ttf"}, {}});
    families_.push_back({"Deva", 0x0900, 0x097F, {"NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf"}, {}});
}

TextLayout::~TextLayout() {
    std::lock_guard lock(faces_mutex());
    for (Family& f : families_)
        for (Face& face : f.faces) {
            if (face.font) TTF_CloseFont(face.font);
            face.file.reset();   // after its face
        }
}

TTF_Font* TextLayout::font(int family, int px_size, bool bold, int outline) {
    Family& fam = families_[static_cast<std::size_t>(family)];
    Face& face = fam.faces[bold ? 1 : 0];
    // In a browser a face not there yet is fetched by the page, and tried
    // again once a font has come.
    if (!face.tried || (!face.font && face.tried_at != fonts_arrived_so_far())) {
        face.tried = true;
        face.tried_at = fonts_arrived_so_far();
        const std::string path = font_dir_ + "/" + fam.files[bold ? 1 : 0];
        [[maybe_unused]] bool read = false;   // the file was there (a browser fetches one that is not)
        {
            std::lock_guard lock(faces_mutex());
            if (!TTF_WasInit() && TTF_Init() != 0) warn("Text could not be started: ", TTF_GetError());
            face.file = font_file(path);
            read = face.file != nullptr;
            SDL_RWops* from = face.file ? SDL_RWFromConstMem(face.file->bytes, static_cast<int>(face.file->size)) : nullptr;
            face.font = from ? TTF_OpenFontRW(from, 1, px_size) : nullptr;
            if (face.font) {
                ask_processor_features(face.font);
                ++opened;
            } else {
                face.file.reset();
            }
        }
#if defined(__EMSCRIPTEN__)
        if (!face.font && !read && fetch_font_in_page(fam.files[bold ? 1 : 0])) return nullptr;
#endif
        if (!face.font) warn("Font ", path, " could not be opened: ", TTF_GetError());
        face.size = px_size;
        face.shaped = false;
        if (face.font) set_shaping(family, bold, true);
    }
    if (!face.font) return nullptr;
    if (face.size != px_size) {
        TTF_SetFontSize(face.font, px_size);
        face.size = px_size;
    }
    if (face.outline != outline) {
        TTF_SetFontOutline(face.font, outline);
        face.outline = outline;
    }
    return face.font;
}

int TextLayout::faces_opened() {
    std::lock_guard lock(faces_mutex());
    return opened;
}

void TextLayout::open_latin() {
    for (bool bold : {false, true}) measure("0", 24, bold);
}

void TextLayout::set_shaping(int family, bool bold, bool shape) {
    Family& fam = families_[static_cast<std::size_t>(family)];
    Face& face = fam.faces[bold ? 1 : 0];
    if (!face.font || !fam.script || face.shaped == shape) return;
    // Without a script of its own SDL2_ttf shapes as Latin ("Zyyy" is the
    // common script: no reordering, no conjuncts).
    if (TTF_SetFontScriptName(face.font, shape ? fam.script : "Zyyy") != 0)
        warn("The script ", fam.script, " could not be set: ", TTF_GetError());
    face.shaped = shape;
}

bool TextLayout::provides(int family, char32_t c) {
    TTF_Font* f = font(family, 24, false, 0);
    return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(c));
}

bool TextLayout::needs_runs(std::string_view text) const {
    for (char32_t c : utf8_decode(text))
        for (std::size_t i = 1; i < families_.size(); ++i)
            if (c >= families_[i].first && c <= families_[i].last && !neutral(c)) return true;
    return false;
}

std::vector<TextLayout::Run> TextLayout::runs(std::string_view line) {
    std::vector<Run> out;
    for (char32_t c : utf8_decode(line)) {
        int fam = 0;
        for (std::size_t i = 1; i < families_.size(); ++i)
            if (c >= families_[i].first && c <= families_[i].last) fam = static_cast<int>(i);
        const bool joins = neutral(c) || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
        if (joins && !out.empty() && (out.back().family == 0 || provides(out.back().family, c))) fam = out.back().family;
        else if (joins && fam != 0 && !provides(fam, c)) fam = 0;
        if (out.empty() || out.back().family != fam) out.push_back({fam, {}});
        append_utf8(out.back().text, c);
    }
    return out;
}

int TextLayout::measure(std::string_view line, int px_size, bool bold, int outline) {
    int total = 0;
    for (const Run& r : runs(line)) {
        TTF_Font* f = font(r.family, px_size, bold, outline);
        int w = 0, h = 0;
        if (f && TTF_SizeUTF8(f, r.text.c_str(), &w, &h) == 0) total += w;
    }
    return total;
}

std::vector<std::string> TextLayout::wrap(std::string_view text, int px_size, bool bold, int wrap_px, int outline) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view paragraph = text.substr(from, end - from);
        from = end + 1;
        if (wrap_px <= 0) {
            lines.emplace_back(paragraph);
            continue;
        }
        std::string line;
        std::size_t at = 0;
        while (at <= paragraph.size()) {
            std::size_t space = paragraph.find(' ', at);
            if (space == std::string_view::npos) space = paragraph.size();
            const std::string_view word = paragraph.substr(at, space - at);
            at = space + 1;
            std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (!line.empty() && measure(longer, px_size, bold, outline) > wrap_px) {
                lines.push_back(std::move(line));
                line = std::string(word);
            } else {
                line = std::move(longer);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

SDL_Surface* TextLayout::render_line(const std::string& line, int px_size, bool bold, int outline, std::uint32_t argb,
                                     bool shape, int& ascent) {
    struct Piece { SurfacePtr s; int ascent; };
    std::vector<Piece> pieces;
    int width = 0, top = 0, bottom = 0;
    const SDL_Color col{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                        static_cast<Uint8>(argb >> 24)};
    for (const Run& r : runs(line)) {
        TTF_Font* f = font(r.family, px_size, bold, outline);
        if (!f) continue;
        set_shaping(r.family, bold, shape);
        SurfacePtr s{TTF_RenderUTF8_Blended(f, r.text.c_str(), col)};
        set_shaping(r.family, bold, true);
        if (!s) continue;
        const int a = TTF_FontAscent(f) + outline;
        width += s->w;
        top = std::max(top, a);
        bottom = std::max(bottom, s->h - a);
        pieces.push_back({std::move(s), a});
    }
    ascent = top;
    if (pieces.empty()) {
        TTF_Font* f = font(0, px_size, bold, outline);
        ascent = f ? TTF_FontAscent(f) : px_size;
        return SDL_CreateRGBSurfaceWithFormat(0, 1, f ? TTF_FontHeight(f) : px_size, 32, SDL_PIXELFORMAT_ARGB8888);
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, top + bottom), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(out, nullptr, 0);
    int x = 0;
    for (const Piece& p : pieces) {
        compose(out, p.s.get(), x, top - p.ascent);
        x += p.s->w;
    }
    return out;
}

SDL_Surface* TextLayout::render(std::string_view text, int px_size, bool bold, int outline, int wrap_px, Align align,
                                std::uint32_t argb, bool shape) {
    const std::vector<std::string> lines = wrap(text, px_size, bold, wrap_px, outline);
    // Lines stand apart by the line spacing of the tallest font they use.
    int skip = 0;
    for (const std::string& line : lines)
        for (const Run& r : runs(line))
            if (TTF_Font* f = font(r.family, px_size, bold, outline)) skip = std::max(skip, TTF_FontLineSkip(f));
    std::vector<SurfacePtr> drawn;
    int width = 0;
    for (const std::string& line : lines) {
        int ascent = 0;
        SurfacePtr s{render_line(line, px_size, bold, outline, argb, shape, ascent)};
        if (!s) continue;
        width = std::max(width, s->w);
        drawn.push_back(std::move(s));
    }
    if (drawn.empty()) return nullptr;
    if (drawn.size() == 1) return drawn[0].release();
    const int height = skip * static_cast<int>(drawn.size() - 1) + drawn.back()->h;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(out, nullptr, 0);
    int y = 0;
    for (const SurfacePtr& s : drawn) {
        compose(out, s.get(), align == Align::Left ? 0 : align == Align::Right ? width - s->w : (width - s->w) / 2, y);
        y += skip;
    }
    return out;
}

}  // namespace engine
