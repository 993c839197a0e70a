// The renderer's shortcuts draw exactly what drawing every copy draws: the
// same scene, frame after frame, through a renderer with the layer cache and
// the unchanged-frame skip and through a plain one, gives the same pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/renderer2d.h"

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

struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<Renderer2D> renderer;

    explicit Target(Renderer2D::Options options) {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        renderer = std::make_unique<Renderer2D>(sdl, kW, kH, kPixelsPerUnit, "", options);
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

    Object& back = scene.create("back");
    back.renderer = SpriteRenderer{"back", {kW / kPixelsPerUnit, kH / kPixelsPerUnit}, rgb(0xFFFFFF)};
    back.depth = 10;
    Object& panel = scene.create("panel");
    panel.renderer = SpriteRenderer{"panel", {px(400), px(150)}, rgb(0xFFFFFF)};
    panel.position = {0, px(500)};
    panel.depth = 5;
    Object& walker = scene.create("walker");          // moves now and then, behind the boxes
    walker.renderer = SpriteRenderer{"piece", {px(64), px(96)}, rgb(0xFFFFFF)};
    walker.depth = 3;
    Object& box = scene.create("box");
    box.renderer = BoxRenderer{{px(300), px(200)}, rgb(0x3366CC, 180), px(32), rgb(0x112244, 200), px(8), true};
    box.depth = 2;
    Object& spinner = scene.create("spinner");        // turns and fades in some frames
    spinner.renderer = SpriteRenderer{"piece", {px(64), px(96)}, rgb(0xFFFFFF, 200)};
    spinner.position = {px(-200), px(-300)};
    spinner.depth = 1;
    Object& bar = scene.create("bar");
    bar.renderer = FillBar{0.3f, {px(500), px(40)}};
    bar.position = {0, px(-700)};
    bar.depth = 0;
    Object& flipped = scene.create("flipped");        // drawn mirrored, appears and goes
    flipped.renderer = SpriteRenderer{"panel", {px(400), px(150)}, rgb(0xFFFFFF)};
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

// A picture given as a painter is painted when a frame first draws it (the
// pictures of one frame at once), never before, once only, and draws the same
// pixels as one given ready; painting ahead makes the rest without drawing.
TEST(Renderer, PicturesArePaintedOnceWhenFirstDrawnOrAheadAndDrawAsIfGivenReady) {
    Engine e(quiet_headless());
    Scene scene(e, "test");
    Object& back = scene.create("back");
    back.renderer = SpriteRenderer{"back", {kW / kPixelsPerUnit, kH / kPixelsPerUnit}, rgb(0xFFFFFF)};
    back.depth = 10;
    Object& piece = scene.create("piece");
    piece.renderer = SpriteRenderer{"piece", {px(64), px(96)}, rgb(0xFFFFFF)};
    piece.rotation = 30;
    Object& later = scene.create("later");   // not shown at first
    later.renderer = SpriteRenderer{"later", {px(400), px(150)}, rgb(0xFFFFFF)};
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

// A box that takes a new size every frame (a fill bar, a pulsing panel) makes
// a new rounded-box picture each time: the cache stays within its caps, and a
// frame drawn after thousands of evictions is the frame a fresh renderer draws.
TEST(Renderer, TheBoxAndTextCachesKeepToTheirCapsAndStillDrawRight) {
    Engine e(quiet_headless());
    Scene scene(e, "test");
    Object& steady = scene.create("steady");
    steady.renderer = BoxRenderer{{px(600), px(300)}, rgb(0x3366CC, 200), px(24)};
    steady.depth = 2;
    Object& growing = scene.create("growing");
    growing.depth = 1;
    Object& bar = scene.create("bar");
    bar.position = {0, px(-500)};

    Target long_run(Renderer2D::Options{true, true});
    Camera cam;
    cam.half_height = kH / (2 * kPixelsPerUnit);
    const int frames = static_cast<int>(Renderer2D::kBoxCacheLimit) * 3;
    for (int frame = 0; frame < frames; ++frame) {
        growing.renderer = BoxRenderer{{px(40 + frame % 1000), px(40 + frame / 1000)}, rgb(0xCC3366, 160), px(12)};
        bar.renderer = FillBar{(frame % 997) / 997.0f, {px(900), px(30 + frame % 7)}};
        long_run.draw(scene, cam, frame / 60.0);
        ASSERT_LE(long_run.renderer->cached_textures(), Renderer2D::kTextCacheLimit + Renderer2D::kBoxCacheLimit);
        ASSERT_LE(long_run.renderer->cached_box_bytes(), Renderer2D::kBoxCacheBytes);
    }
    // One of the caps was reached: the evictions were needed, not just allowed.
    EXPECT_TRUE(long_run.renderer->cached_box_bytes() > Renderer2D::kBoxCacheBytes * 9 / 10 ||
                long_run.renderer->cached_textures() >= Renderer2D::kBoxCacheLimit - 2)
        << long_run.renderer->cached_textures() << " pictures, " << long_run.renderer->cached_box_bytes() << " bytes";
    Target fresh(Renderer2D::Options{false, false});
    fresh.draw(scene, cam, frames / 60.0);
    long_run.draw(scene, cam, frames / 60.0);
    EXPECT_TRUE(long_run.same_pixels(fresh));
}
