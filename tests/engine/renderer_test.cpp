// The renderer's shortcuts draw exactly what drawing every copy draws: the
// same scene, frame after frame, through a renderer with the layer cache and
// the unchanged-frame skip and through a plain one, gives the same pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/image_painters.h"
#include "engine/job_pool.h"
#include "engine/renderer2d.h"
#include "engine/canvas.h"

using namespace engine;

namespace {

constexpr int kW = 1080, kH = 1920;
constexpr float kPixelsPerUnit = 225;
constexpr float px(float pixels) { return pixels / kPixelsPerUnit; }

// A headless engine that draws only when a test asks it to, with no sound.
EngineConfig quiet_headless() {
    EngineConfig config;
    config.headless = true;
    config.draw = false;
    config.audio = false;
    config.data_dir = ::testing::TempDir();
    return config;
}

// An object of `scene` that draws `picture` at `size` (world units), tinted.
Object& sprite(Scene& scene, const std::string& name, const std::string& picture, Vec2 size,
               Color tint = rgb(0xFFFFFF)) {
    Object& o = scene.create(name);
    o.renderer = SpriteRenderer{picture, size, tint};
    return o;
}

// A screen-sized "back" picture behind a turned "piece", as a headless
// engine's scene.
struct BackAndPiece {
    Engine engine{quiet_headless()};
    Scene scene{engine, "test"};
    Object& back = sprite(scene, "back", "back", {kW / kPixelsPerUnit, kH / kPixelsPerUnit});
    Object& piece = sprite(scene, "piece", "piece", {px(64), px(96)});
    BackAndPiece() {
        back.depth = 10;
        piece.rotation = 30;
    }
};

// A picture with soft edges and see-through parts, so that blending shows.
SDL_Surface* picture(int w, int h, std::uint32_t seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<std::uint32_t*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = (x * 255 / std::max(1, w - 1) + seed) & 0xFF;
            const std::uint32_t r = (y * 7 + seed) & 0xFF, g = (x * 3 + y) & 0xFF, b = (seed * 13 + x * y) & 0xFF;
            px[y * s->pitch / 4 + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return s;
}

// The same, opaque everywhere.
SDL_Surface* opaque_picture(int w, int h, std::uint32_t seed) {
    SDL_Surface* s = picture(w, h, seed);
    auto* px = static_cast<std::uint32_t*>(s->pixels);
    for (int i = 0; i < w * h; ++i) px[i] |= 0xFF000000u;
    return s;
}

struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<Renderer2D> renderer;

    explicit Target(Renderer2D::Options options, const std::string& fonts = "") {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        renderer = std::make_unique<Renderer2D>(sdl, kW, kH, kPixelsPerUnit, fonts, options);
        renderer->add_image("back", picture(kW, kH, 1));
        renderer->add_image("piece", picture(64, 96, 2));
        renderer->add_image("panel", picture(400, 150, 3));
    }
    ~Target() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    void draw(Scene& scene, const Camera& cam, double now) {
        renderer->draw({&scene}, cam, now);
        renderer->finish();
        SDL_RenderFlush(sdl);
    }
    bool same_pixels(const Target& other) const {
        for (int y = 0; y < kH; ++y)
            if (std::memcmp(static_cast<const char*>(surface->pixels) + y * surface->pitch,
                            static_cast<const char*>(other.surface->pixels) + y * other.surface->pitch, kW * 4) != 0)
                return false;
        return true;
    }
};

}  // namespace

TEST(Renderer, LayerCacheAndSkippedFramesDrawTheSamePixelsAsDrawingEverything) {
    Engine e(quiet_headless());
    Scene scene(e, "test");

    Object& back = sprite(scene, "back", "back", {kW / kPixelsPerUnit, kH / kPixelsPerUnit});
    back.depth = 10;
    Object& panel = sprite(scene, "panel", "panel", {px(400), px(150)});
    panel.position = {0, px(500)};
    panel.depth = 5;
    Object& walker = sprite(scene, "walker", "piece", {px(64), px(96)});  // moves now and then, behind the boxes
    walker.depth = 3;
    Object& box = scene.create("box");
    box.renderer = BoxRenderer{{px(300), px(200)}, rgb(0x3366CC, 180), px(32), rgb(0x112244, 200), px(8), true};
    box.depth = 2;
    Object& spinner = sprite(scene, "spinner", "piece", {px(64), px(96)}, rgb(0xFFFFFF, 200));  // turns and fades in some frames
    spinner.position = {px(-200), px(-300)};
    spinner.depth = 1;
    Object& bar = scene.create("bar");
    bar.renderer = FillBar{0.3f, {px(500), px(40)}};
    bar.position = {0, px(-700)};
    bar.depth = 0;
    Object& flipped = sprite(scene, "flipped", "panel", {px(400), px(150)});  // drawn mirrored, appears and goes
    flipped.scale = {-1, 1};
    flipped.position = {0, px(-300)};
    flipped.depth = -1;

    Target cached(Renderer2D::Options{true, true});
    Target plain(Renderer2D::Options{false, false});
    Camera cam;
    cam.half_height = kH / (2 * kPixelsPerUnit);

    int from_cache = 0, skipped = 0;
    for (int frame = 0; frame < 60; ++frame) {
        if (frame % 5 == 0) walker.position = {px(-300 + 13 * frame), px(100 + 7 * frame)};
        spinner.rotation = frame >= 20 && frame < 30 ? 9.0f * frame : 0.0f;
        if (frame % 11 == 0) bar.set_fill(frame / 60.0f);
        flipped.active = (frame / 13) % 2 == 1;
        if (frame == 40) back.position = {px(30), 0};
        const double now = frame / 60.0;
        cached.draw(scene, cam, now);
        plain.draw(scene, cam, now);
        ASSERT_TRUE(cached.same_pixels(plain)) << "frame " << frame;
        from_cache += cached.renderer->last_from_cache() > 0;
        skipped += cached.renderer->last_drawn() == 0 && cached.renderer->last_from_cache() == 0;
    }
    // The shortcuts were taken, not just allowed.
    EXPECT_GT(from_cache, 20);
    EXPECT_GT(skipped, 10);
    EXPECT_EQ(plain.renderer->last_from_cache(), 0u);
}

// A picture painted a quarter of the size it is drawn at is stretched
// filtered in the first frame that draws it and kept stretched from the next
// on: the same pixels, whether the frame is drawn whole or only the
// rectangles that changed (where the kept picture is clipped).
TEST(Renderer, APicturePaintedSmallDrawsTheSameStretchedAndKeptStretched) {
    BackAndPiece shown;
    Camera cam;
    cam.half_height = kH / (2 * kPixelsPerUnit);
    Target whole(Renderer2D::Options{});
    Target partly(Renderer2D::Options{false, true, true});
    for (Target* t : {&whole, &partly}) t->renderer->add_image("back", opaque_picture(kW / 4, kH / 4, 7));
    std::vector<std::uint32_t> first, kept;
    for (int frame = 0; frame < 6; ++frame) {
        if (frame >= 2) shown.piece.position = {px(40.0f * frame), px(-25.0f * frame)};
        whole.draw(shown.scene, cam, frame);
        partly.draw(shown.scene, cam, frame);
        ASSERT_TRUE(partly.same_pixels(whole)) << "frame " << frame;
        if (frame == 0) whole.renderer->read_pixels(first);
        if (frame == 1) whole.renderer->read_pixels(kept);
        if (frame >= 3) {
            ASSERT_EQ(partly.renderer->last_damage().size(), 1u) << "frame " << frame;
            const DamageRect d = partly.renderer->last_damage()[0];
            EXPECT_LT((d.x1 - d.x0) * (d.y1 - d.y0), kW * kH / 8) << "frame " << frame << ": only the piece is drawn again";
        }
    }
    EXPECT_TRUE(first == kept) << "the stretched picture kept draws as stretched";
}

// A picture given as a painter is painted when a frame first draws it (the
// pictures of one frame at once), never before, once only, and draws the same
// pixels as one given ready; painting ahead makes the rest without drawing.
TEST(Renderer, PicturesArePaintedOnceWhenFirstDrawnOrAheadAndDrawAsIfGivenReady) {
    BackAndPiece shown;
    Scene& scene = shown.scene;
    Object& later = sprite(scene, "later", "later", {px(400), px(150)});  // not shown at first
    later.position = {0, px(-400)};
    later.active = false;

    Target given(Renderer2D::Options{});
    given.renderer->add_image("later", picture(400, 150, 4));
    Target painted(Renderer2D::Options{});
    std::atomic<int> paints[4] = {};
    std::atomic<float> last_scale[4] = {};
    const struct { const char* name; int w, h; std::uint32_t seed; } pictures[] = {
        {"back", kW, kH, 1}, {"piece", 64, 96, 2}, {"later", 400, 150, 4}, {"never", 10, 10, 5}};
    painted.renderer = std::make_unique<Renderer2D>(painted.sdl, kW, kH, kPixelsPerUnit, "", Renderer2D::Options{});
    for (int i = 0; i < 4; ++i)
        painted.renderer->add_image_painter(pictures[i].name, [&, i](float scale) {
            ++paints[i];
            last_scale[i] = scale;
            return picture(pictures[i].w, pictures[i].h, pictures[i].seed);
        });
    EXPECT_TRUE(painted.renderer->has_image("never"));
    EXPECT_EQ(paints[0] + paints[1] + paints[2] + paints[3], 0);   // nothing before a frame is drawn

    Camera cam;
    cam.half_height = kH / (2 * kPixelsPerUnit);
    given.draw(scene, cam, 0);
    painted.draw(scene, cam, 0);
    EXPECT_TRUE(painted.same_pixels(given));
    EXPECT_EQ(paints[0], 1);
    EXPECT_EQ(paints[1], 1);
    EXPECT_EQ(paints[2], 0);
    EXPECT_EQ(paints[3], 0);

    painted.renderer->paint_ahead();
    later.active = true;
    given.draw(scene, cam, 1);
    painted.draw(scene, cam, 1);   // the worker's picture, or painted here if it has not come to it
    EXPECT_TRUE(painted.same_pixels(given));
    EXPECT_EQ(paints[0], 1);
    EXPECT_EQ(paints[1], 1);
    EXPECT_EQ(paints[2], 1);
    EXPECT_LE(paints[3], 1);

    // At another output size, what is drawn is painted again at its scale.
    const int never_before = paints[3];
    painted.renderer->set_output_size(kW / 2, kH / 2);
    painted.draw(scene, cam, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(paints[i], 2) << pictures[i].name;
        EXPECT_FLOAT_EQ(last_scale[i], 0.5f) << pictures[i].name;
    }
    painted.renderer.reset();      // waits for the worker
    EXPECT_LE(paints[3], never_before + 1);
}

// The job pool runs every part of a run once, also where a job of its own
// runs parts (a picture painted in bands while others are painted), and
// returns only when all are done; a pool without threads runs them in turn.
TEST(JobPool, RunsEveryPartOnceAlsoFromAJobOfItsOwn) {
    for (const std::size_t threads : {std::size_t{3}, std::size_t{0}}) {
        SCOPED_TRACE(threads);
        JobPool pool(threads);
        std::vector<std::atomic<int>> runs(64);
        pool.run(runs.size(), [&](std::size_t i) { ++runs[i]; });
        for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << i;
        // Jobs that each fan out, more of them than threads: none waits for ever.
        std::vector<std::atomic<int>> nested(8 * 16);
        std::mutex m;
        std::condition_variable cv;
        int finished = 0;
        for (std::size_t j = 0; j < 8; ++j)
            pool.post([&, j] {
                pool.run(16, [&](std::size_t i) { ++nested[j * 16 + i]; });
                std::lock_guard lock(m);
                ++finished;
                cv.notify_all();
            });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return finished == 8; });
        for (std::size_t i = 0; i < nested.size(); ++i) EXPECT_EQ(nested[i], 1) << i;
    }
}

// A set given work and dropped at once, while the pool paints it, waits for
// what is being painted, paints each picture at most once and frees what it
// painted; one kept paints them all, each once.
TEST(ImagePainters, ASetDroppedWhileItPaintsPaintsEachPictureAtMostOnce) {
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    // SDL makes the pixel format all pictures share on first use, under a
    // lock of its own that ThreadSanitizer cannot see: made here first, as
    // the engine's screen does in the game.
    SDL_Surface* first = picture(1, 1, 0);
    for (int round = 0; round < 40; ++round) {
        const bool kept = round % 4 == 3;
        std::atomic<int> paints[8] = {};
        {
            ImagePainters set;
            for (int i = 0; i < 8; ++i)
                set.add(names[i], [&, i](float, const Fan&) {
                    ++paints[i];
                    return picture(16, 16, static_cast<std::uint32_t>(i));
                });
            set.paint_soon({names, names + 8});
            if (kept)
                for (const char* n : names) {
                    SDL_Surface* s = set.take(n);
                    ASSERT_NE(s, nullptr) << n;
                    SDL_FreeSurface(s);
                }
        }
        for (int i = 0; i < 8; ++i) {
            if (kept) EXPECT_EQ(paints[i], 1) << names[i];
            else EXPECT_LE(paints[i], 1) << names[i];
        }
    }
    SDL_FreeSurface(first);
}

// A text longer than the width it must keep within is drawn smaller, down to
// the floor, and then wrapped at that width; a text that fits is drawn as it
// is, so English, which fits, looks as it always has.
TEST(Renderer, ALongTextShrinksToTheFloorThenWrapsInsideItsWidth) {
    Engine e(quiet_headless());
    Scene scene(e, "test");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        Renderer2D r(sdl, kW, kH, kPixelsPerUnit, LUDO_ASSET_DIR, {});
        Camera cam;
        cam.half_height = kH / (2 * kPixelsPerUnit);
        auto drawn = [&](const std::string& text, float fit_px) {
            Object& o = scene.create("label");
            TextRenderer t;
            t.text = text;
            t.size = px(48);
            t.bold = true;
            t.fit = px(fit_px);
            o.renderer = t;
            return *r.drawn_text_rect(cam, o);
        };
        struct Case { const char* text; float fit; bool smaller, wrapped; };
        const Case cases[] = {
            {"Play", 400, false, false},
            {"কম্পিউটারের সাথে খেলুন", 520, true, false},       // a little too long: smaller, one line
            {"কম্পিউটারের সাথে খেলুন", 300, true, true},        // far too long: the floor, then two lines
            {"Play vs Computer", 200, true, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            const ScreenRect free = drawn(c.text, 0), fitted = drawn(c.text, c.fit);
            EXPECT_LE(fitted.w, c.fit + 2);
            EXPECT_EQ(fitted.w < free.w, c.smaller);
            EXPECT_EQ(fitted.h > free.h, c.wrapped) << fitted.h << " against one line of " << free.h;
            if (!c.smaller) {
                EXPECT_EQ(fitted.w, free.w);
            }
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

// Boxes that take a new size every frame (a fill bar, a pulsing panel) and
// new corners now and then, and a text that changes (a countdown): the
// caches stay within their caps and keep only what the last frames drew (a
// box of any size is drawn from the same small picture of its corners), and
// a frame drawn after thousands of them is the frame a fresh renderer draws.
TEST(Renderer, TheBoxAndTextCachesKeepWhatRecentFramesDrewAndStillDrawRight) {
    Engine e(quiet_headless());
    Scene scene(e, "test");
    Object& steady = scene.create("steady");
    steady.renderer = BoxRenderer{{px(600), px(300)}, rgb(0x3366CC, 200), px(24)};
    steady.depth = 2;
    Object& growing = scene.create("growing");
    growing.depth = 1;
    Object& bar = scene.create("bar");
    bar.position = {0, px(-500)};
    Object& count = scene.create("count");
    count.position = {0, px(500)};

    Target long_run(Renderer2D::Options{true, true}, LUDO_ASSET_DIR);
    Camera cam;
    cam.half_height = kH / (2 * kPixelsPerUnit);
    const int frames = static_cast<int>(Renderer2D::kBoxCacheLimit) * 3;
    for (int frame = 0; frame < frames; ++frame) {
        growing.renderer = BoxRenderer{{px(40 + frame % 1000), px(40 + frame / 1000)}, rgb(0xCC3366, 160), px(12 + frame / 50)};
        bar.renderer = FillBar{(frame % 997) / 997.0f, {px(900), px(30 + frame % 7)}};
        TextRenderer t;
        t.text = std::to_string(frame / 10);
        t.size = px(40);
        count.renderer = t;
        long_run.draw(scene, cam, frame / 60.0);
        ASSERT_LE(long_run.renderer->cached_textures(), Renderer2D::kTextCacheLimit + Renderer2D::kBoxCacheLimit);
        ASSERT_LE(long_run.renderer->cached_box_bytes(), Renderer2D::kBoxCacheBytes);
    }
    // What the last frames drew: some corners, bars and counts, far fewer than were made.
    EXPECT_LT(long_run.renderer->cached_textures(), 2 * Renderer2D::kKeepFrames);
    EXPECT_LT(long_run.renderer->cached_box_bytes(), 1u << 20);
    Target fresh(Renderer2D::Options{false, false}, LUDO_ASSET_DIR);
    fresh.draw(scene, cam, frames / 60.0);
    long_run.draw(scene, cam, frames / 60.0);
    EXPECT_TRUE(long_run.same_pixels(fresh));
}

// A box is drawn in parts (its corners copied, its middle filled): the parts
// meet without a gap or an overlap, at whole and half pixel places, odd and
// even sizes, with an edge below it and without: between its corners every
// row and column of a see-through box is one colour, and nothing is drawn
// beside it.
TEST(Renderer, ABoxDrawnInPartsIsWholeBetweenItsCorners) {
    Engine e(quiet_headless());
    Scene scene(e, "test");
    Object& box = scene.create("box");
    Camera cam;
    cam.half_height = kH / (2 * kPixelsPerUnit);
    for (const float x : {0.0f, 0.5f, 17.25f})
        for (const int w : {301, 300, 90})
            for (const bool edged : {false, true}) {
                SCOPED_TRACE(std::to_string(x) + " " + std::to_string(w) + (edged ? " edged" : ""));
                box.renderer = BoxRenderer{{px(static_cast<float>(w)), px(120)}, rgb(0x66CC33, 150), px(24),
                                           edged ? rgb(0x224411, 200) : rgb(0, 0), edged ? px(9) : 0};
                box.position = {px(x), 0};
                Target t(Renderer2D::Options{});
                t.draw(scene, cam, 0);
                std::vector<std::uint32_t> px_;
                ASSERT_TRUE(t.renderer->read_pixels(px_));
                auto at = [&](int X, int Y) { return px_[static_cast<std::size_t>(Y) * kW + X]; };
                const int left = static_cast<int>(kW / 2.0f + x - w / 2.0f), top = kH / 2 - 60;
                const std::uint32_t back = at(left - 1, kH / 2), inside = at(left + w / 2, kH / 2);
                EXPECT_NE(inside, back);
                // Rows across the middle, and within the corners' rows above and below it (and the edge's).
                for (const int Y : {kH / 2, top + 12, top + 120 - (edged ? 9 : 0) - 12}) {
                    for (int X = left + 24; X < left + w - 24; ++X) {
                        ASSERT_EQ(at(X, Y), inside) << "column " << X << " row " << Y;
                    }
                }
                if (edged) {
                    for (int X = left + 24; X < left + w - 24; ++X) {
                        ASSERT_EQ(at(X, top + 116), at(left + w / 2, top + 116)) << "column " << X << " of the edge";
                    }
                }
                for (int Y = top + 25; Y < top + 120 - 25 - (edged ? 9 : 0); ++Y) {
                    ASSERT_EQ(at(left, Y), at(left, kH / 2)) << "row " << Y;
                    ASSERT_EQ(at(left + w / 2, Y), inside) << "row " << Y;
                    ASSERT_EQ(at(left + w - 1, Y), at(left + w - 1, kH / 2)) << "row " << Y;
                    ASSERT_EQ(at(left + w, Y), back) << "row " << Y;
                }
                EXPECT_EQ(at(left + w / 2, top - 1), back);
                EXPECT_EQ(at(left + w / 2, top + 120), back);
            }
}

// A painted picture found opaque everywhere is copied without blending where
// that gives the same pixels (first onto a frame just cleared, at its own
// size; the frame is then not cleared first) and blended everywhere else:
// the frames, whole and partly redrawn, are those of the same pictures given
// ready, which are always blended.
TEST(Renderer, OpaquePicturesDrawTheSamePixelsCopiedAsBlended) {
    Engine e(quiet_headless());
    Scene scene(e, "test");
    Object& sky = sprite(scene, "sky", "sky", {kW / kPixelsPerUnit, kH / kPixelsPerUnit});
    sky.depth = 10;
    Object& piece = sprite(scene, "piece", "piece", {px(64), px(96)});
    piece.depth = 5;
    Object& tile = sprite(scene, "tile", "tile", {px(40), px(40)});
    tile.position = {px(10), px(-20)};
    tile.depth = 1;
    Object& faded = sprite(scene, "faded", "tile", {px(40), px(40)}, rgb(0xFFFFFF, 120));  // an opaque picture drawn translucent, then turned
    faded.position = {px(-300), px(300)};

    const Renderer2D::Options partial{false, true, true};
    Target given(partial), painted(partial);
    given.renderer->add_image("sky", opaque_picture(kW, kH, 7));
    given.renderer->add_image("tile", opaque_picture(40, 40, 8));
    painted.renderer = std::make_unique<Renderer2D>(painted.sdl, kW, kH, kPixelsPerUnit, "", partial);
    painted.renderer->add_image("piece", picture(64, 96, 2));
    painted.renderer->add_image_painter("sky", [](float) { return opaque_picture(kW, kH, 7); });
    painted.renderer->add_image_painter("tile", [](float) { return opaque_picture(40, 40, 8); });
    Camera cam;
    cam.half_height = kH / (2 * kPixelsPerUnit);
    for (int frame = 0; frame < 4; ++frame) {
        piece.position = {px(12.0f * frame), px(-8.0f * frame)};
        faded.rotation = frame == 3 ? 20.0f : 0.0f;
        given.draw(scene, cam, frame);
        painted.draw(scene, cam, frame);
        ASSERT_TRUE(painted.same_pixels(given)) << "frame " << frame;
    }
}

// The texts and boxes a frame finds new, made in the one listing, draw as the
// same texts and boxes made one at a time, a frame each, also on a second
// screen, whose texts are made with the faces (and the letters) the first
// one left set.
TEST(Renderer, TextsAndBoxesMadeTogetherDrawAsMadeOneByOne) {
    Engine e(quiet_headless());
    Scene home(e, "home"), next(e, "next");
    struct Label { const char* text; bool bold, outline; float wrap; };
    const Label home_labels[] = {
        {"Play vs Computer", true, true, 0},   {"Pass & Play", true, true, 0},
        {"কম্পিউটারের সাথে খেলুন", true, false, 0}, {"नाम लिखें", false, true, 0},
        {"1000 $", true, false, 0},            {"Roll  •  Race  •  Capture, a sentence long enough to wrap", false, false, px(500)},
    };
    const Label next_labels[] = {
        {"Play vs Computer", true, false, 0},  {"Computer plays", true, true, 0},
        {"1000 $", false, true, 0},            {"Pass & Play", true, true, px(200)},
    };
    Target together(Renderer2D::Options{}, LUDO_ASSET_DIR), one_by_one(Renderer2D::Options{}, LUDO_ASSET_DIR);
    Camera cam;
    cam.half_height = kH / (2 * kPixelsPerUnit);
    auto compare = [&](Scene& scene, const auto& labels) {
        std::vector<Object*> shown;
        float y = 800;
        for (const Label& l : labels) {
            Object& box = scene.create("box");
            box.renderer = BoxRenderer{{px(700), px(120)}, rgb(0x3366CC + static_cast<std::uint32_t>(y), 220), px(30),
                                       rgb(0x112244, 255), px(8), true};
            box.position = {0, px(y)};
            Object& text = scene.create("text");
            TextRenderer t;
            t.text = l.text;
            t.size = px(48);
            t.bold = l.bold;
            t.outline = l.outline;
            t.wrap = l.wrap;
            text.renderer = t;
            text.position = {0, px(y)};
            shown.push_back(&box);
            shown.push_back(&text);
            y -= 260;
        }
        together.draw(scene, cam, 0);
        for (Object* o : shown) o->active = false;
        for (Object* o : shown) {
            o->active = true;
            one_by_one.draw(scene, cam, 0);
        }
        EXPECT_TRUE(one_by_one.same_pixels(together)) << scene.name();
        EXPECT_EQ(together.renderer->cached_textures(), one_by_one.renderer->cached_textures()) << scene.name();
    };
    compare(home, home_labels);
    compare(next, next_labels);
}

TEST(TurnedPicture, TurnsClockwiseAboutItsCentreWholeAndKeepsTheColourAtTheEdges) {
    constexpr int w = 40, h = 20;
    constexpr std::uint32_t red = 0xFFE53935u;
    for (const double degrees : {90.0, 30.0, -30.0, 4.0}) {
        SCOPED_TRACE(degrees);
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);   // transparent black
        ASSERT_NE(from, nullptr);
        for (int y = 8; y < 20; ++y)   // a block in the bottom right corner, 12 x 12, its centre (34, 14)
            for (int x = 28; x < 40; ++x) static_cast<std::uint32_t*>(from->pixels)[y * from->pitch / 4 + x] = red;
        const raster::TurnedPicture t = raster::turn_picture(from, degrees);
        SDL_FreeSurface(from);
        ASSERT_NE(t.surface, nullptr);
        double ink = 0, sx = 0, sy = 0;
        int off_colour = 0, on_rim = 0;
        for (int y = 0; y < t.surface->h; ++y)
            for (int x = 0; x < t.surface->w; ++x) {
                const std::uint32_t p = static_cast<const std::uint32_t*>(t.surface->pixels)[y * t.surface->pitch / 4 + x];
                const double a = (p >> 24) / 255.0;
                if (a == 0) continue;
                ink += a, sx += a * (x + 0.5), sy += a * (y + 0.5);
                const int dr = int(p >> 16 & 255) - 0xE5, dg = int(p >> 8 & 255) - 0x39, db = int(p & 255) - 0x35;
                // (Below a quarter of cover, eight-bit premultiplied colour is too coarse to tell.)
                off_colour += a >= 0.25 && std::abs(dr) + std::abs(dg) + std::abs(db) > 6;
                on_rim += x == 0 || y == 0 || x == t.surface->w - 1 || y == t.surface->h - 1;
            }
        SDL_FreeSurface(t.surface);
        EXPECT_NEAR(ink, 144, 144 * 0.01);
        EXPECT_EQ(off_colour, 0);
        EXPECT_EQ(on_rim, 0);   // held whole
        // The block's centre, (14, 4) from the picture's, turned clockwise (y runs down).
        const double r = degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
        EXPECT_NEAR(sx / ink + t.x, w / 2.0 + 14 * c - 4 * s, 0.05);
        EXPECT_NEAR(sy / ink + t.y, h / 2.0 + 14 * s + 4 * c, 0.05);
    }
}
