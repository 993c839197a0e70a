// Text in every script: Bengali and Devanagari are shaped (the game's drawing
// of words with vowel signs and conjuncts matches HarfBuzz's own hb-view, in
// the same font and size, and drawing them unshaped does not), lines that mix
// scripts go run by run to a font that has their glyphs, and wrapping keeps
// every line inside its width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include "engine/text_layout.h"

namespace {

// The ink of a picture: which pixels are more than half covered, cut to
// their bounding box.
struct Ink {
    int w = 0, h = 0;
    std::vector<bool> on;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[static_cast<std::size_t>(y * w + x)]; }
};

Ink ink_of(SDL_Surface* picture) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    auto alpha = [s](int x, int y) { return (static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] >> 24) & 0xFF; };
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alpha(x, y) > 127) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    Ink ink;
    if (x1 >= 0) {
        ink.w = x1 - x0 + 1;
        ink.h = y1 - y0 + 1;
        ink.on.resize(static_cast<std::size_t>(ink.w * ink.h));
        for (int y = 0; y < ink.h; ++y)
            for (int x = 0; x < ink.w; ++x) ink.on[static_cast<std::size_t>(y * ink.w + x)] = alpha(x + x0, y + y0) > 127;
    }
    SDL_FreeSurface(s);
    return ink;
}

// How much of the ink of each picture has ink of the other within a pixel
// (the two rasterisers round edges differently), the smaller share, with
// their boxes laid at the same corner: 1 for the same drawing.
double likeness(const Ink& a, const Ink& b) {
    auto share = [](const Ink& from, const Ink& to) {
        int inked = 0, met = 0;
        for (int y = 0; y < from.h; ++y)
            for (int x = 0; x < from.w; ++x) {
                if (!from.at(x, y)) continue;
                ++inked;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) near = to.at(x + dx, y + dy);
                met += near;
            }
        return inked ? static_cast<double>(met) / inked : 0;
    };
    return std::min(share(a, b), share(b, a));
}

Ink hb_view(const std::string& font, const std::string& text, int px) {
    const std::string out = ::testing::TempDir() + "/hb-" + std::to_string(::getpid()) + ".png";
    const std::string cmd = "hb-view --font-size=" + std::to_string(px) + " --margin=0 --background=00000000 " +
                            "--foreground=000000 -O png -o " + out + " " + font + " '" + text + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    SDL_Surface* s = IMG_Load(out.c_str());
    EXPECT_NE(s, nullptr) << IMG_GetError();
    Ink ink = s ? ink_of(s) : Ink{};
    if (s) SDL_FreeSurface(s);
    std::remove(out.c_str());
    return ink;
}

Ink game_drawing(engine::TextLayout& layout, const std::string& text, int px, bool shaped) {
    SDL_Surface* s = layout.render(text, px, false, 0, 0, engine::TextLayout::Align::Left, 0xFF000000u, shaped);
    EXPECT_NE(s, nullptr);
    Ink ink = s ? ink_of(s) : Ink{};
    if (s) SDL_FreeSurface(s);
    return ink;
}

class TextLayoutTest : public ::testing::Test {
protected:
    engine::TextLayout layout{LUDO_ASSET_DIR};
};

TEST_F(TextLayoutTest, BengaliAndDevanagariAreShapedAsHarfBuzzShapesThem) {
    struct Case { const char* font; const char* text; };
    const Case cases[] = {
        // Vowel signs before their consonant (ে, ি), the conjuncts ক্ষ and ম্প.
        {"NotoSansBengali-Regular.ttf", "খেলা শুরু করুন ক্ষ কম্পিউটার"},
        // The short i before its consonant, the conjuncts क्ष, स्त and the reph of र्.
        {"NotoSansDevanagari-Regular.ttf", "खिलाड़ी क्षमा दोस्तों कर्म"},
    };
    const int px = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Ink reference = hb_view(std::string(LUDO_ASSET_DIR) + "/" + c.font, c.text, px);
        const Ink shaped = game_drawing(layout, c.text, px, true);
        const Ink unshaped = game_drawing(layout, c.text, px, false);
        ASSERT_GT(reference.w, 0);
        EXPECT_NEAR(shaped.w, reference.w, 3);
        EXPECT_NEAR(shaped.h, reference.h, 3);
        const double good = likeness(shaped, reference), bad = likeness(unshaped, reference);
        // About 0.95 shaped and 0.55 unshaped on these machines.
        EXPECT_GT(good, 0.9) << "shaped " << good << ", unshaped " << bad;
        // The measure tells the two apart: without shaping the drawing is another.
        EXPECT_LT(bad, 0.8) << "shaped " << good << ", unshaped " << bad;
    }
}

TEST_F(TextLayoutTest, MixedLinesGoRunByRunToAFontWithTheirGlyphs) {
    struct Case { const char* text; std::vector<std::pair<int, std::string>> runs; };
    const Case cases[] = {
        {"Play", {{0, "Play"}}},
        {"খেলোয়াড় Asha জিতেছেন!", {{1, "খেলোয়াড় "}, {0, "Asha "}, {1, "জিতেছেন!"}}},
        {"१,००० $ कमाए", {{2, "१,००० "}, {0, "$ "}, {2, "कमाए"}}},   // the Devanagari face has no $
        {"১০০০ ৳", {{1, "১০০০ ৳"}}},
        {"(৬) ।", {{0, "("}, {1, "৬) ।"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, std::string>> got;
        for (const auto& r : layout.runs(c.text)) got.emplace_back(r.family, r.text);
        EXPECT_EQ(got, c.runs) << c.text;
    }
    EXPECT_FALSE(layout.needs_runs("Total Point : 0.00$ \u2022 \u2013"));
    EXPECT_TRUE(layout.needs_runs("\u09AC"));
}

TEST_F(TextLayoutTest, WrappedLinesStayInsideTheirWidthAndKeepEveryWord) {
    const std::string text = "প্রতিপক্ষের একা গুটির ঘরে থামলে সেটি কাটা পড়ে নিজের ঘরে ফিরে যায়। Asha";
    for (int width : {300, 500, 900}) {
        const auto lines = layout.wrap(text, 40, true, width);
        std::string joined;
        for (const std::string& l : lines) {
            EXPECT_LE(layout.measure(l, 40, true), width) << l;
            joined += (joined.empty() ? "" : " ") + l;
        }
        EXPECT_EQ(joined, text);
        SDL_Surface* s = layout.render(text, 40, true, 0, width, engine::TextLayout::Align::Center, 0xFF000000u);
        ASSERT_NE(s, nullptr);
        EXPECT_LE(s->w, width);
        SDL_FreeSurface(s);
    }
}

}  // namespace
