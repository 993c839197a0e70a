#include "art/art.h"
#include "art/seat_shape.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Runs the parts at once, each on a thread of its own, as the engine's job pool may.
void at_once(std::size_t count, const std::function<void(std::size_t)>& job) {
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < count; ++i) threads.emplace_back([&job, i] { job(i); });
    if (count > 0) job(0);
    for (std::thread& t : threads) t.join();
}

struct Rgba {
    int r, g, b, a;
};

Rgba px(const SDL_Surface* s, int x, int y) {
    // The pitch is in bytes, hence the division by 4, and it can exceed the width when rows are
    // padded. This holds only for 32-bit ARGB surfaces, and coordinates are not checked against
    // the size.
    auto p = static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255), int(p >> 24)};
}

// Centre of square (c, r) of the 15 x 15 board, 72 px a square.
Rgba square(const SDL_Surface* board, int c, int r) { return px(board, c * 72 + 36, r * 72 + 36); }

bool near(Rgba c, std::uint32_t rgb, int tol) {
    // Each channel is compared on its own, and the pixel must be fully opaque. A tolerance of 40
    // around white accepts channels from 215 up.
    return std::abs(c.r - int(rgb >> 16 & 255)) <= tol && std::abs(c.g - int(rgb >> 8 & 255)) <= tol &&
           std::abs(c.b - int(rgb & 255)) <= tol && c.a == 255;
}
bool white(Rgba c) { return c.r >= 245 && c.g >= 245 && c.b >= 245 && c.a == 255; }
bool grey(Rgba c) {
    int lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
    // Bounds on both ends keep out white and dark pixels; the limited spread between channels
    // keeps out the seat colours.
    return c.a == 255 && hi < 225 && lo > 120 && hi - lo < 40;
}

const char* const seat_names[4] = {"red", "green", "yellow", "blue"};
const std::uint32_t seat_rgb[4] = {0xE53935, 0x43A047, 0xFBC02D, 0x1E88E5};

class ArtImages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        images_ = new std::vector<art::Image>(art::make_images());
        for (const auto& im : *images_) by_name_[im.name] = im.surface.get();
    }
    static void TearDownTestSuite() {
        delete images_;
        images_ = nullptr;
        by_name_.clear();
    }
    static const SDL_Surface* get(const std::string& name) {
        auto it = by_name_.find(name);
        return it == by_name_.end() ? nullptr : it->second;
    }

    static std::vector<art::Image>* images_;
    static std::map<std::string, SDL_Surface*> by_name_;
};

std::vector<art::Image>* ArtImages::images_ = nullptr;
std::map<std::string, SDL_Surface*> ArtImages::by_name_;

std::map<std::string, std::pair<int, int>> expected_sizes() {
    std::map<std::string, std::pair<int, int>> m;
    m["board"] = {1080, 1080};
    m["board_glimpse"] = {art::board_glimpse_box, art::board_glimpse_box};
    m["background"] = {270, 480};   // a quarter of the screen, drawn filtered
    m["shadow_card"] = {64, 64};
    m["pawn_glow"] = {128, 128};
    for (const char* s : seat_names) {
        m[std::string("pawn_") + s] = {128, 128};
        m[std::string("panel_back_") + s] = {500, 190};
    }
    for (int i = 1; i <= 6; ++i) m["dice_" + std::to_string(i)] = {160, 160};
    for (int i = 0; i < 10; ++i) m["avatar_" + std::to_string(i)] = {160, 160};
    for (const char* n : {"menu", "close", "sound_on", "sound_off", "settings", "help", "share", "home", "back", "lock",
                          "play", "users", "robot", "stats", "edit", "mail", "video", "globe", "plus", "minus", "check",
                          "chevron_down"})
        m[std::string("icon_") + n] = {128, 128};
    for (const char* n : {"coin", "trophy", "broken_shield", "turn_arrow", "star", "home_burst"}) m[n] = {128, 128};
    for (const char* n : {"medal_1", "medal_2", "medal_3", "medal_4", "capture_flash", "hand_point"}) m[n] = {128, 128};
    m["confetti"] = {256, 256};
    return m;
}

TEST_F(ArtImages, EveryNamedImageExistsOnceWithItsSize) {
    auto want = expected_sizes();
    // The loop below finds missing names; this comparison finds unexpected ones. A repeated name
    // would leave the map smaller than the vector.
    EXPECT_EQ(images_->size(), want.size());
    EXPECT_EQ(by_name_.size(), images_->size()) << "duplicate names";
    for (const auto& [name, size] : want) {
        const SDL_Surface* s = get(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888) << name;
        EXPECT_EQ(s->w, size.first) << name;
        EXPECT_EQ(s->h, size.second) << name;
    }
}

// A window shows the screen at its own scale: every picture painted at
// another scale is that much smaller, to the pixel.
TEST_F(ArtImages, PaintersPaintAtTheScaleAsked) {
    for (const art::Painter& p : art::painters()) {
        const SDL_Surface* at_one = get(p.name);
        ASSERT_NE(at_one, nullptr) << p.name;
        SDL_Surface* smaller = p.paint(0.37f, art::in_turn);
        ASSERT_NE(smaller, nullptr) << p.name;
        EXPECT_NEAR(smaller->w, at_one->w * 0.37f, 1.f) << p.name;
        EXPECT_NEAR(smaller->h, at_one->h * 0.37f, 1.f) << p.name;
        SDL_FreeSurface(smaller);
    }
}

TEST_F(ArtImages, BoardHasEachSeatInItsQuadrant) {
    const SDL_Surface* b = get("board");
    ASSERT_NE(b, nullptr);
    struct Where {
        int base_c, base_r, home_c, home_r, centre_x, centre_y;
    };
    // Base (top-left square), one home column square, a point of the centre triangle.
    const Where w[4] = {{0, 9, 7, 11, 540, 630}, {9, 9, 11, 7, 630, 540}, {9, 0, 7, 3, 540, 450}, {0, 0, 3, 7, 450, 540}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(seat_names[i]);
        // The coloured rim of the base, halfway down its left side, and the court's white middle.
        EXPECT_TRUE(near(px(b, w[i].base_c * 72 + 36, w[i].base_r * 72 + 216), seat_rgb[i], 40));
        // Taken 60 px above the centre, on the line between the two columns of spots.
        EXPECT_TRUE(near(px(b, w[i].base_c * 72 + 216, w[i].base_r * 72 + 216 - 60), 0xFFFFFF, 40));
        EXPECT_TRUE(near(square(b, w[i].home_c, w[i].home_r), seat_rgb[i], 12));
        EXPECT_TRUE(near(px(b, w[i].centre_x, w[i].centre_y), seat_rgb[i], 40));
    }
}

TEST_F(ArtImages, BoardBaseSpotsAreWhiteCirclesInTheCourt) {
    const SDL_Surface* b = get("board");
    ASSERT_NE(b, nullptr);
    const int bases[4][2] = {{0, 9}, {9, 9}, {9, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(seat_names[i]);
        for (int k = 0; k < 4; ++k) {
            // The low bit of k picks the column and the high bit the row: red's spot 2 lies at
            // (144, 936).
            int x = bases[i][0] * 72 + (k % 2 ? 288 : 144), y = bases[i][1] * 72 + (k / 2 ? 288 : 144);
            Rgba c = px(b, x, y);
            EXPECT_GE(std::min({c.r, c.g, c.b}), 220) << "spot " << k;
            // Just outside the spot's ring the court is white again; on the ring it is the seat colour.
            EXPECT_TRUE(near(px(b, x + 42, y), seat_rgb[i], 50)) << "ring of spot " << k;
        }
    }
}

TEST_F(ArtImages, BoardHasAStarOnEverySafeSquareAndOnNoOther) {
    const SDL_Surface* b = get("board");
    ASSERT_NE(b, nullptr);
    const int starts[4][2] = {{6, 13}, {13, 8}, {8, 1}, {1, 6}};
    const int white_safe[4][2] = {{2, 8}, {8, 12}, {12, 6}, {6, 2}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(seat_names[i]);
        EXPECT_TRUE(white(square(b, starts[i][0], starts[i][1])));
        // The centre shows the white star, so the square's own colour is read 6 px in from its
        // corner.
        EXPECT_TRUE(near(px(b, starts[i][0] * 72 + 6, starts[i][1] * 72 + 6), seat_rgb[i], 30));
        EXPECT_TRUE(grey(square(b, white_safe[i][0], white_safe[i][1])));
    }
    // Ordinary track squares are plain white in the middle.
    for (auto [c, r] : {std::pair{3, 8}, {4, 6}, {6, 5}, {8, 4}, {10, 6}, {11, 8}, {8, 10}, {6, 11}, {0, 6}, {14, 8}})
        EXPECT_TRUE(white(square(b, c, r))) << c << "," << r;
}

TEST_F(ArtImages, GlyphIconsAreWhiteOnTransparent) {
    for (const auto& im : *images_) {
        if (im.name.rfind("icon_", 0) != 0) continue;
        SCOPED_TRACE(im.name);
        const SDL_Surface* s = im.surface.get();
        int opaque = 0, coloured = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Rgba c = px(s, x, y);
                if (c.a == 255) ++opaque;
                if (c.a > 0 && std::min({c.r, c.g, c.b}) < 250) ++coloured;
            }
        EXPECT_GT(opaque, 600);
        EXPECT_EQ(coloured, 0);
        EXPECT_EQ(px(s, 0, 0).a, 0);
        EXPECT_EQ(px(s, 127, 127).a, 0);
    }
}

TEST_F(ArtImages, RoundPicturesAreTransparentOutsideTheirShape) {
    for (int i = 0; i < 10; ++i) {
        const SDL_Surface* s = get("avatar_" + std::to_string(i));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(px(s, 2, 2).a, 0);
        EXPECT_EQ(px(s, 157, 157).a, 0);
        EXPECT_EQ(px(s, 80, 80).a, 255);
        // Close to the top edge, so a disc drawn much too small fails although its centre is
        // opaque.
        EXPECT_EQ(px(s, 80, 4).a, 255);
    }
    for (int i = 0; i < 4; ++i) {
        const SDL_Surface* s = get(std::string("pawn_") + seat_names[i]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(px(s, 0, 0).a, 0);
        EXPECT_EQ(px(s, 127, 0).a, 0);
        EXPECT_TRUE(white(px(s, 64, 42))) << "shape on the head";
        // The shadow may be translucent, so any alpha above zero will do.
        EXPECT_GT(px(s, 64, 120).a, 0) << "shadow under the foot";
    }
}

TEST_F(ArtImages, DiceShowTheirNumberOfPips) {
    // Pips are dark on the white face; count dark blobs along the three pip rows.
    for (int f = 1; f <= 6; ++f) {
        const SDL_Surface* s = get("dice_" + std::to_string(f));
        ASSERT_NE(s, nullptr);
        int pips = 0;
        // The nine points form a 3 by 3 grid whose middle is (80, 75), a little above the
        // picture's centre. Only the number of dark points is checked, not their pattern.
        for (int y : {40, 75, 110})
            for (int x : {45, 80, 115})
                if (px(s, x, y).r < 100) ++pips;
        EXPECT_EQ(pips, f) << "dice_" << f;
    }
}

// Shapes of every kind, each crossing many rows, at a scale that puts their
// edges between pixels.
void draw_across_bands(art::Canvas& cv) {
    using namespace art;
    fill(cv, rect(0, 0, 200, 300), Linear({0, 0}, {0, 300}, hex(0x1B2A6B), hex(0x0E1640)));
    fill(cv, circle({100, 150}, 83.3f), Radial({90, 140}, 90, hex(0xFFFFFF), alpha(hex(0xE53935), 0.6f)));
    fill(cv, star({60, 70}, 50, 20, 3), alpha(hex(0xFBC02D), 0.8f));
    fill(cv, polygon({{10, 290}, {190, 10}, {150, 280}}), alpha(hex(0x43A047), 0.5f));
    Mask lines = cv.mask();
    stroke(lines, {{5, 5}, {195, 295}, {20, 250}}, 7.5f);
    paint(cv, lines, Solid(alpha(hex(0x000000), 0.4f)));
    // This mask covers only part of the picture, and the erase cuts into what is already painted.
    // The order of the calls is thus part of the expected result.
    Mask cut = cv.mask({30, 40, 170, 260});
    rasterize(ellipse({100, 150}, 60, 100), cut);
    cut.intersect(cv.mask_of(rect(0, 120, 200, 200)));
    erase(cv, cut);
    fill_rect(cv, {20, 100, 180, 103}, alpha(hex(0xFFFFFF), 0.3f));
    soft_ellipse(cv, {140, 220}, 40, 25, alpha(hex(0x1E88E5), 0.7f), 0.8f);
}

// A large picture is painted in bands at once: each band must come out as
// the same rows painted whole.
TEST(ArtBands, APicturePaintedInBandsIsThePicturePaintedWhole) {
    for (const float scale : {1.f, 0.7111f, 1.5f}) {
        SDL_Surface* whole = art::paint_in_bands(200, 300, scale, 1, art::in_turn, draw_across_bands);
        ASSERT_NE(whole, nullptr);
        for (const int bands : {2, 3, 7}) {
            SDL_Surface* banded = art::paint_in_bands(200, 300, scale, bands, at_once, draw_across_bands);
            ASSERT_NE(banded, nullptr);
            ASSERT_EQ(banded->w, whole->w);
            ASSERT_EQ(banded->h, whole->h);
            for (int y = 0; y < whole->h; ++y)
                ASSERT_EQ(std::memcmp(static_cast<const char*>(whole->pixels) + y * whole->pitch,
                                      static_cast<const char*>(banded->pixels) + y * banded->pitch, std::size_t(whole->w) * 4),
                          0)
                    << "scale " << scale << ", " << bands << " bands: row " << y << " differs";
            SDL_FreeSurface(banded);
        }
        SDL_FreeSurface(whole);
    }
}

// A picture shown turned is turned once where it is painted, in bands at
// once. A quarter turn lands every pixel centre on one of the source's, so
// each pixel must be exactly the source pixel it came from, edges included;
// a half-pixel shift must average the four pixels around each centre; and
// any turn must come out the same in bands as whole.
TEST(ArtBands, TurningInBandsMovesEachPixelWhereTheTurnTakesIt) {
    auto patterned = [](art::Canvas& cv) {
        for (int y = 0; y < cv.pixel_h(); ++y)
            for (int x = 0; x < cv.pixel_w(); ++x) {
                const std::uint32_t a = (x + y) % 3 == 0 ? 255u : 128u;   // premultiplied: no channel above alpha
                cv.row(y)[x] = a << 24 | (x * 7 % (a + 1)) << 16 | (y * 5 % (a + 1)) << 8 | ((x ^ y) % (a + 1));
            }
    };
    art::Canvas from(60, 60);
    patterned(from);
    for (const int bands : {1, 3}) {
        art::Canvas quarter(60, 60);
        art::draw_in_bands(quarter, bands, at_once, [&](art::Canvas& band) { art::draw_turned(band, from, art::pi / 2); });
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(quarter.row(y)[x], from.row(x)[59 - y]) << bands << " bands, pixel " << x << "," << y;
    }
    // Unturned onto one more pixel each way, each centre falls between four
    // pixels of the source: their mean, channel by channel (transparent
    // outside), to a level (mixed across, then down, in eight bits).
    art::Canvas between(61, 61);
    art::draw_in_bands(between, 2, at_once, [&](art::Canvas& band) { art::draw_turned(band, from, 0.f); });
    auto source = [&](int x, int y) { return x < 0 || y < 0 || x >= 60 || y >= 60 ? 0u : from.row(y)[x]; };
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 61; ++x) {
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint32_t sum = 2;
                for (const auto& [dx, dy] : {std::pair{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}) sum += source(x + dx, y + dy) >> shift & 255;
                const int got = static_cast<int>(between.row(y)[x] >> shift & 255), mean = static_cast<int>(sum / 4);
                ASSERT_LE(std::abs(got - mean), 1) << "pixel " << x << "," << y << ", channel at bit " << shift;
            }
        }
    art::Canvas whole(70, 70), banded(70, 70);
    art::draw_turned(whole, from, 0.3f);
    art::draw_in_bands(banded, 4, at_once, [&](art::Canvas& band) { art::draw_turned(band, from, 0.3f); });
    for (int y = 0; y < 70; ++y)
        ASSERT_EQ(std::memcmp(whole.row(y), banded.row(y), 70 * 4), 0) << "row " << y;
}

TEST(ArtSounds, FiveGentleSoundsOfTheirLengths) {
    auto sounds = art::make_sounds();
    ASSERT_EQ(sounds.size(), 5u);
    const double seconds[5] = {0.5, 0.08, 0.35, 0.5, 1.2};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& s = sounds[i];
        EXPECT_EQ(s.rate, 44100);
        // A tenth either way: the 0.08 s sound may have about 3528 samples, give or take 353.
        EXPECT_NEAR(double(s.samples.size()) / s.rate, seconds[i], seconds[i] * 0.1);
        // Stops here on an empty sound, before the division by the size and the reads of front and
        // back.
        ASSERT_FALSE(s.samples.empty());
        int peak = 0;
        double energy = 0;
        for (std::int16_t v : s.samples) {
            peak = std::max(peak, std::abs(int(v)));
            energy += double(v) * v;
        }
        double rms = std::sqrt(energy / double(s.samples.size()));
        // Together with the next line this keeps the loudest sample between about 13107 and 18349,
        // so no sound is much louder than the others or near clipping.
        EXPECT_GT(peak, 32767 * 0.4);  // about -6 dBFS
        EXPECT_LT(peak, 32767 * 0.56);
        EXPECT_GT(rms, 32767 * 0.02);  // not silent
        EXPECT_LT(std::abs(int(s.samples.front())), 100);  // faded in and out: no click
        EXPECT_LT(std::abs(int(s.samples.back())), 100);
    }
}

}  // namespace
