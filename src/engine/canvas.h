#pragma once
// The rasteriser of every picture the program paints. Shapes are polygon paths whose exact
// pixel coverage is found by a signed-area accumulation rasteriser (one pass
// over the shape's bounding box, no supersampling), or, for strokes and soft
// blobs, by a distance function. Coverage lives in float masks that can be
// united, cut and blurred before they are painted. Painting composites a paint
// (a small inlined functor giving a premultiplied colour per pixel) through a
// mask straight into the surface's 32-bit pixels, kept premultiplied until
// Canvas::finish converts them to SDL's straight alpha.
#include <SDL.h>

#include "engine/job_pool.h"
#include "engine/sdl_handles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace engine::raster {

constexpr float pi = 3.14159265358979f;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Color hex(std::uint32_t rgb, float a = 1.f) {
    return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}
inline Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color alpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
inline Color lighter(Color c, float t) { return mix(c, {1, 1, 1, c.a}, t); }
inline Color darker(Color c, float t) { return mix(c, {0, 0, 0, c.a}, t); }

struct Premul {
    float r, g, b, a;
};
inline Premul premul(Color c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

struct Pt {
    float x = 0, y = 0;
};
inline Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
inline Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline Pt operator*(Pt a, float k) { return {a.x * k, a.y * k}; }
inline float dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
inline float length(Pt a) { return std::sqrt(dot(a, a)); }
inline Pt lerp(Pt a, Pt b, float t) { return a + (b - a) * t; }
inline Pt polar(Pt c, float r, float angle) { return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)}; }

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Closed polygons; overlapping solid contours unite, contours added as holes cut.
class Path {
public:
    std::vector<std::vector<Pt>> contours;

    Path& add(std::vector<Pt> pts, bool hole = false);
    Path& add(const Path& other);
    Path translated(Pt d) const;
    // Rotates by `angle` radians about `c`, then scales about `c`.
    Path transformed(Pt c, float angle, float scale = 1.f) const;
};

struct Rect {
    int x0, y0, x1, y1;  // half-open
};

// Coverage in [0, 1] over a rectangle of canvas pixels. The pixels are those
// of a canvas painted at `scale` (see Canvas): paths, strokes and blur radii
// given to a mask are in the picture's own units and scaled on the way in.
class Mask {
public:
    Mask() = default;
    Mask(int x0, int y0, int w, int h, float scale = 1.f)
        : x0_(x0), y0_(y0), w_(w), h_(h), top_(y0), bottom_(y0 + h), k_(scale), a_(std::size_t(w) * h, 0.f) {}
    // The rows [band_y0, band_y1) of that mask only (see Canvas's bands):
    // what is drawn into them comes out as in the whole mask.
    Mask(int x0, int y0, int w, int h, float scale, int band_y0, int band_y1)
        : x0_(x0), y0_(std::max(y0, band_y0)), w_(w), h_(std::max(0, std::min(y0 + h, band_y1) - y0_)), top_(y0),
          bottom_(y0 + h), k_(scale), a_(std::size_t(w) * h_, 0.f) {}
    float scale() const { return k_; }
    int x0() const { return x0_; }
    int y0() const { return y0_; }
    int w() const { return w_; }
    int h() const { return h_; }
    // The rows of the whole mask, of which this may hold a band.
    int top() const { return top_; }
    int bottom() const { return bottom_; }
    float* row(int y) { return a_.data() + std::size_t(y - y0_) * w_ - x0_; }  // indexed by canvas x
    const float* row(int y) const { return a_.data() + std::size_t(y - y0_) * w_ - x0_; }
    float at(int x, int y) const {
        return (x < x0_ || y < y0_ || x >= x0_ + w_ || y >= y0_ + h_) ? 0.f : row(y)[x];
    }

    void unite(const Mask& o);     // max
    void subtract(const Mask& o);  // a * (1 - b)
    void intersect(const Mask& o); // a * b
    void blur(float radius);       // three box passes, roughly Gaussian with sigma ~ radius / 2 (not on a band)
    void scale(float k);

private:
    int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
    int top_ = 0, bottom_ = 0;
    float k_ = 1.f;
    std::vector<float> a_;
};

// Unites the path's coverage into `m` (only the part inside the mask's rectangle).
void rasterize(const Path& p, Mask& m);
// Unites a round-capped, round-joined stroke of the polyline into `m`, at
// least one pixel wide.
void stroke(Mask& m, const std::vector<Pt>& pts, float width, bool closed = false);

// A picture of w x h units painted at `scale` pixels a unit: the drawing code
// speaks in units, whatever the size the picture is made at (the size it is
// shown at on the screen, so that it is sharp there).
//
// A large picture may be painted in horizontal bands at once, on threads of
// the caller's: a band is a canvas on some rows of another, and drawing
// on it changes those rows only, each pixel exactly as drawing on the whole
// would. (Pixels do not depend on their neighbours, except through a blurred
// mask: a picture painted in bands blurs none.)
class Canvas {
public:
    Canvas(int w, int h, float scale = 1.f);  // transparent
    // The pixels a canvas of `units` has at `scale`, across or down.
    static int pixels(int units, float scale) { return std::max(1, int(std::lround(units * scale))); }
    Canvas(Canvas& whole, int band_y0, int band_y1);   // rows [band_y0, band_y1) of `whole`
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int w() const { return w_; }   // in units
    int h() const { return h_; }
    float scale() const { return k_; }
    int pixel_w() const { return pw_; }
    int pixel_h() const { return ph_; }
    // The rows drawn on: all of them, or a band's.
    int band_y0() const { return band0_; }
    int band_y1() const { return band1_; }
    std::uint32_t* row(int y) { return px_ + std::size_t(y) * stride_; }   // a row of pixels
    Mask mask() const { return Mask(0, 0, pw_, ph_, k_, band0_, band1_); }
    Mask mask(Rect units) const;   // over a rectangle of units
    Mask mask_of(const Path& p) const {
        Mask m = mask();
        rasterize(p, m);
        return m;
    }

    // Converts the rows drawn on to straight alpha (once each).
    void straighten();
    // Converts to straight alpha (what straighten has not yet) and hands the
    // surface over; nullptr from a band.
    SDL_Surface* finish();

private:
    SurfacePtr s_;
    std::uint32_t* px_ = nullptr;
    int w_, h_;
    float k_;
    int pw_, ph_, stride_;
    int band0_ = 0, band1_ = 0;
    bool straight_ = false;   // straighten() has run (on this canvas or on bands covering it)
    friend void paint_bands(Canvas&, int, const Fan&, const std::function<void(Canvas&)>&);
};

// Draws `from` (a whole canvas, not yet straightened) into the rows of `to`
// (transparent), turned by `angle` radians about both centres, anticlockwise
// as seen on the screen: a picture shown turned is painted so once, at the
// size it is shown at, and then copied straight. Each pixel is sampled between
// the four nearest of `from`, so its edges come out smooth.
void draw_turned(Canvas& to, Canvas& from, float angle);

// A picture turned about its centre, for a copy that is always drawn at one
// angle (a tilted text): turned once where the picture is made, it is then
// copied straight, which costs a software renderer far less than turning it
// at every copy.
struct TurnedPicture {
    SDL_Surface* surface = nullptr;   // ARGB8888, straight alpha; nullptr if it could not be made
    int x = 0, y = 0;                 // where its top left corner lies from the old picture's
};
// `from` (ARGB8888, straight alpha, kept as it is) turned by `degrees`,
// clockwise as seen (y runs down), about its centre, with draw_turned, into a
// picture that holds what it shows (the bounds of its pixels that are not
// transparent, turned).
TurnedPicture turn_picture(const SDL_Surface* from, double degrees);

// Runs `draw` on `bands` bands of `cv` through `fan` (see Canvas): at once,
// where the fan runs its jobs so.
void draw_in_bands(Canvas& cv, int bands, const Fan& fan, const std::function<void(Canvas&)>& draw);

// Paints a w x h picture at `scale` with `draw`, in `bands` bands through
// `fan` (see Canvas; `draw` runs once for each band), and hands its surface
// over as Canvas::finish does.
SDL_Surface* paint_in_bands(int w, int h, float scale, int bands, const Fan& fan, const std::function<void(Canvas&)>& draw);
// Draws in bands on `cv` (a whole canvas) and leaves it in straight alpha.
void paint_bands(Canvas& cv, int bands, const Fan& fan, const std::function<void(Canvas&)>& draw);

inline std::uint32_t pack(float r, float g, float b, float a) {
    auto q = [](float v) { return std::uint32_t(clamp01(v) * 255.f + 0.5f); };
    return q(a) << 24 | q(r) << 16 | q(g) << 8 | q(b);
}

// Source-over of a premultiplied colour scaled by `cov` onto a premultiplied
// pixel, in 8-bit integer arithmetic, two channels a multiply.
inline void blend(std::uint32_t& d, Premul s, float cov) {
    const float k = cov * 255.f;
    std::uint32_t a = std::uint32_t(s.a * k + 0.5f);
    std::uint32_t r = std::min(a, std::uint32_t(s.r * k + 0.5f));
    std::uint32_t g = std::min(a, std::uint32_t(s.g * k + 0.5f));
    std::uint32_t b = std::min(a, std::uint32_t(s.b * k + 0.5f));
    if (a >= 255) {
        d = 0xFF000000u | r << 16 | g << 8 | b;
        return;
    }
    std::uint32_t inv = 255 - a;
    std::uint32_t rb = (d & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    d = (ag + (a << 16 | g)) << 8 | (rb + (r << 16 | b));
}

// Paints: functors of a pixel centre giving a premultiplied colour.
struct Solid {
    Premul c;
    explicit Solid(Color col) : c(premul(col)) {}
    Premul operator()(float, float) const { return c; }
    bool row_constant() const { return true; }
};

// A colour ramp of up to four stops at rising positions in [0, 1].
struct Ramp {
    struct Stop {
        float t;
        Premul c;
    };
    Stop stops[4];
    int n = 0;
    Ramp(Color a, Color b) : stops{{0.f, premul(a)}, {1.f, premul(b)}}, n(2) {}
    Ramp(std::initializer_list<std::pair<float, Color>> s) {
        for (const auto& [t, c] : s)
            if (n < 4) stops[n++] = {t, premul(c)};
    }
    Premul operator()(float t) const {
        if (t <= stops[0].t) return stops[0].c;
        for (int i = 1; i < n; ++i) {
            if (t > stops[i].t) continue;
            const Stop &a = stops[i - 1], &b = stops[i];
            float k = (t - a.t) / std::max(1e-6f, b.t - a.t);
            return {a.c.r + (b.c.r - a.c.r) * k, a.c.g + (b.c.g - a.c.g) * k, a.c.b + (b.c.b - a.c.b) * k,
                    a.c.a + (b.c.a - a.c.a) * k};
        }
        return stops[n - 1].c;
    }
};

struct Linear {
    Pt p0;
    Pt d;
    float inv_len2;
    Ramp ramp;
    Linear(Pt a, Pt b, Ramp r) : p0(a), d(b - a), inv_len2(1.f / std::max(1e-6f, dot(b - a, b - a))), ramp(r) {}
    Linear(Pt a, Pt b, Color ca, Color cb) : Linear(a, b, Ramp(ca, cb)) {}
    Premul operator()(float x, float y) const { return ramp(((x - p0.x) * d.x + (y - p0.y) * d.y) * inv_len2); }
    bool row_constant() const { return d.x == 0.f; }
};

struct Radial {
    Pt c;
    float inv_r;
    Ramp ramp;
    Radial(Pt centre, float r, Ramp rp) : c(centre), inv_r(1.f / r), ramp(rp) {}
    Radial(Pt centre, float r, Color inner, Color outer) : Radial(centre, r, Ramp(inner, outer)) {}
    Premul operator()(float x, float y) const {
        float dx = x - c.x, dy = y - c.y;
        return ramp(std::sqrt(dx * dx + dy * dy) * inv_r);
    }
};

// Paints are given the centre of each pixel in units.
template <class P>
void paint(Canvas& cv, const Mask& m, const P& p, float opacity = 1.f) {
    int x0 = std::max(0, m.x0()), x1 = std::min(cv.pixel_w(), m.x0() + m.w());
    int y0 = std::max(cv.band_y0(), m.y0()), y1 = std::min(cv.band_y1(), m.y0() + m.h());
    const float inv = 1.f / cv.scale();
    bool per_row = false;
    if constexpr (requires { p.row_constant(); }) per_row = p.row_constant();
    for (int y = y0; y < y1; ++y) {
        const float* mr = m.row(y);
        std::uint32_t* dr = cv.row(y);
        float fy = (y + 0.5f) * inv;
        if (per_row) {
            // Large flat or vertical fills: one colour a row, stored directly where covered.
            Premul c = p(0.f, fy);
            bool opaque = c.a * opacity >= 0.998f;
            std::uint32_t v = pack(c.r, c.g, c.b, 1.f);
            for (int x = x0; x < x1; ++x) {
                float cov = mr[x];
                if (cov <= 0.f) continue;
                if (opaque && cov >= 0.998f)
                    dr[x] = v;
                else
                    blend(dr[x], c, cov * opacity);
            }
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            float cov = mr[x];
            if (cov <= 0.f) continue;
            blend(dr[x], p((x + 0.5f) * inv, fy), cov * opacity);
        }
    }
}

// Mask of the path over its own bounding box, clipped to the canvas.
Mask mask_in_bounds(const Canvas& cv, const Path& p);

template <class P>
void fill(Canvas& cv, const Path& path, const P& p, float opacity = 1.f) {
    paint(cv, mask_in_bounds(cv, path), p, opacity);
}
inline void fill(Canvas& cv, const Path& path, Color c) { fill(cv, path, Solid(c)); }

// The pixels a rectangle of units covers, clipped to the canvas (to its band).
Rect pixels_of(const Canvas& cv, Rect units);

// Per-pixel paint over a rectangle of units: f(x, y), at a pixel's centre in
// units, gives the premultiplied colour with its coverage already applied.
// For soft analytic shapes (glows, shadows).
template <class F>
void paint_fn(Canvas& cv, Rect units, const F& f) {
    const Rect r = pixels_of(cv, units);
    const float inv = 1.f / cv.scale();
    for (int y = r.y0; y < r.y1; ++y) {
        std::uint32_t* dr = cv.row(y);
        for (int x = r.x0; x < r.x1; ++x) {
            Premul s = f((x + 0.5f) * inv, (y + 0.5f) * inv);
            if (s.a > 0.f) blend(dr[x], s, 1.f);
        }
    }
}

// Opaque or translucent rectangle of units on whole pixels; a rectangle
// thinner than a pixel at the canvas's scale takes one pixel.
void fill_rect(Canvas& cv, Rect r, Color c);
// Removes coverage: alpha (and colour) scaled by 1 - mask.
void erase(Canvas& cv, const Mask& m);

// Soft elliptic blob: full `c` inside (1 - soft) of the radii, fading to 0 at the radii.
void soft_ellipse(Canvas& cv, Pt centre, float rx, float ry, Color c, float soft);

}  // namespace engine::raster
