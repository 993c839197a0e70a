/*
 * Turns polygon contours into per-pixel coverage, combines coverage in float masks, and stores or
 * blends colours through it into 32-bit premultiplied pixels. A path is scaled to pixels, each
 * edge leaves differences in an accumulation buffer, and a running sum along the row turns them
 * into coverage that is united into a mask. Masks and canvases share one pixel coordinate system,
 * and a band keeps the whole picture's coordinates while holding only some rows. Drawing has to
 * come before straightening, because blending, erasing and turning all work on premultiplied
 * values; finish straightens if need be and gives the surface away.
 */
#include "engine/canvas.h"

#include <cstring>

namespace engine::raster {

namespace {

// Shoelace sum over the closed contour, the last point joining the first. With y running down, a
// contour that goes clockwise on the screen is positive: (0,0) (1,0) (1,1) (0,1) gives 1. An empty
// contour gives 0.
float signed_area(const std::vector<Pt>& p) {
    float a = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const Pt& u = p[i];
        const Pt& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// Adds one edge to the accumulation buffer `acc` (w + 2 floats a row, rows
// [r0, r1) of h): each cell receives the change, along its row, of the signed
// area that the edge sweeps to its right, so that a running sum along the row
// yields the winding-weighted coverage of every pixel.
void accumulate_edge(float* acc, int w, int h, int r0, int r1, Pt p0, Pt p1) {
    // A horizontal edge sweeps no area. The sum is infinite or NaN as soon as one coordinate is,
    // and such values must not reach the float-to-int conversions below.
    if (p0.y == p1.y || !std::isfinite(p0.x + p0.y + p1.x + p1.y)) return;
    float dir = 1.f;
    // From here on the edge runs downwards; dir remembers its real direction, so that the left and
    // right sides of a shape cancel past its right side.
    if (p0.y > p1.y) {
        std::swap(p0, p1);
        dir = -1.f;
    }
    float ytop = std::max(p0.y, 0.f), ybot = std::min(p1.y, float(h));
    if (ytop >= ybot) return;
    float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    int ry0 = std::max(r0, int(std::floor(ytop))), ry1 = std::min(r1, int(std::ceil(ybot)));
    const float fw = float(w);
    for (int ry = ry0; ry < ry1; ++ry) {
        float ya = std::max(float(ry), ytop), yb = std::min(float(ry + 1), ybot);
        float dy = yb - ya;
        if (dy <= 0.f) continue;
        // An edge left of the box is held at column 0, so its whole change still counts for the
        // row; one to the right is held at w, where it falls into the two spare floats that no
        // pixel reads.
        float xa = std::clamp(p0.x + (ya - p0.y) * dxdy, 0.f, fw);
        float xb = std::clamp(p0.x + (yb - p0.y) * dxdy, 0.f, fw);
        float d = dy * dir;
        float* row = acc + std::size_t(ry - r0) * (w + 2);
        float lo = std::min(xa, xb), hi = std::max(xa, xb);
        int i0 = int(lo);
        // Nearly vertical within this row: the change is split between two cells, which also
        // avoids dividing by a tiny span. At x = 2.25 with d = 1, cell 2 gets 0.75 and cell 3 gets
        // 0.25, so the running sum reads 0.75, then 1.
        if (hi - lo < 1e-4f) {
            float f = lo - float(i0);
            row[i0] += d * (1.f - f);
            row[i0 + 1] += d * f;
            continue;
        }
        // Coverage of pixel i is d * (G(i+1) - G(i)), G the integral of the
        // ramp that rises from 0 at lo to 1 at hi.
        float span = hi - lo, inv = 1.f / span;
        auto G = [&](float u) {
            if (u <= lo) return 0.f;
            if (u >= hi) return span * 0.5f + (u - hi);
            float t = u - lo;
            return t * t * 0.5f * inv;
        };
        int i1 = int(std::ceil(hi));
        float prev = 0.f, gi = G(float(i0));
        // Runs one cell past the last partly covered one, where the coverage reaches 1 and the
        // cells' total becomes d. From lo = 0.5 to hi = 1.5 with d = 1, the coverages 0.125,
        // 0.875, 1 are stored as the differences 0.125, 0.75, 0.125.
        for (int i = i0; i <= i1; ++i) {
            float gn = G(float(i + 1));
            float cov = gn - gi;
            row[i] += d * (cov - prev);
            prev = cov;
            gi = gn;
        }
    }
}

// Starts inside out, so that the first point sets all four sides.
struct Bounds {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
};

Bounds bounds_of(const Path& p) {
    Bounds b;
    for (const auto& c : p.contours)
        for (const Pt& q : c) {
            b.x0 = std::min(b.x0, q.x), b.y0 = std::min(b.y0, q.y);
            b.x1 = std::max(b.x1, q.x), b.y1 = std::max(b.y1, q.y);
        }
    return b;
}

// Sliding window of 2k + 1 samples, at a cost that does not grow with k. Samples beyond the ends
// count as 0 while the divisor stays the same: 0 3 0 with k = 1 becomes 1 1 1. src and dst must
// not overlap, since the sample leaving the window is read after dst has been written there.
void box_blur_line(const float* src, float* dst, int n, int stride, int k) {
    float inv = 1.f / float(2 * k + 1);
    float sum = 0.f;
    for (int i = 0; i <= k && i < n; ++i) sum += src[std::size_t(i) * stride];
    for (int i = 0; i < n; ++i) {
        dst[std::size_t(i) * stride] = sum * inv;
        int add = i + k + 1, sub = i - k;
        if (add < n) sum += src[std::size_t(add) * stride];
        if (sub >= 0) sum -= src[std::size_t(sub) * stride];
    }
}

}  // namespace

// Solid contours are stored with positive area and holes with negative, whatever order the points
// came in, so that a hole's -1 cancels the +1 of the solid around it in the running sum. Fewer
// than three points enclose nothing and are dropped silently.
Path& Path::add(std::vector<Pt> pts, bool hole) {
    if (pts.size() < 3) return *this;
    float a = signed_area(pts);
    if ((a < 0) != hole) std::reverse(pts.begin(), pts.end());
    contours.push_back(std::move(pts));
    return *this;
}

// The contours keep the direction they were stored with, so holes stay holes. `other` must be
// another path: a vector may not insert a range of its own elements.
Path& Path::add(const Path& other) {
    contours.insert(contours.end(), other.contours.begin(), other.contours.end());
    return *this;
}

Path Path::translated(Pt d) const {
    Path r = *this;
    for (auto& c : r.contours)
        for (Pt& q : c) q = q + d;
    return r;
}

Path Path::transformed(Pt c, float angle, float scale) const {
    // The scale is folded into the sine and cosine, so one multiplication does both. With y
    // running down, a positive angle turns clockwise on the screen. Neither step mirrors the
    // contours, so solids and holes keep their directions.
    float cs = std::cos(angle) * scale, sn = std::sin(angle) * scale;
    Path r = *this;
    for (auto& ct : r.contours)
        for (Pt& q : ct) {
            Pt v = q - c;
            q = {c.x + v.x * cs - v.y * sn, c.y + v.x * sn + v.y * cs};
        }
    return r;
}

// Only the overlap is visited: outside `o` the coverage counts as 0, which cannot raise a maximum.
void Mask::unite(const Mask& o) {
    int x0 = std::max(x0_, o.x0_), x1 = std::min(x0_ + w_, o.x0_ + o.w_);
    int y0 = std::max(y0_, o.y0_), y1 = std::min(y0_ + h_, o.y0_ + o.h_);
    for (int y = y0; y < y1; ++y) {
        float* a = row(y);
        const float* b = o.row(y);
        for (int x = x0; x < x1; ++x) a[x] = std::max(a[x], b[x]);
    }
}

// Only the overlap is visited here too, as outside `o` the factor would be 1.
void Mask::subtract(const Mask& o) {
    int x0 = std::max(x0_, o.x0_), x1 = std::min(x0_ + w_, o.x0_ + o.w_);
    int y0 = std::max(y0_, o.y0_), y1 = std::min(y0_ + h_, o.y0_ + o.h_);
    for (int y = y0; y < y1; ++y) {
        float* a = row(y);
        const float* b = o.row(y);
        for (int x = x0; x < x1; ++x) a[x] *= 1.f - b[x];
    }
}

// Visits the whole of this mask, unlike unite and subtract: where `o` does not reach, at() gives 0
// and the coverage has to be cleared.
void Mask::intersect(const Mask& o) {
    for (int y = y0_; y < y0_ + h_; ++y) {
        float* a = row(y);
        for (int x = x0_; x < x0_ + w_; ++x) a[x] *= o.at(x, y);
    }
}

// Multiplies the coverage, and is unrelated to scale() without arguments, which gives the pixels
// per unit. Nothing clamps the result.
void Mask::scale(float k) {
    for (float& v : a_) v *= k;
}

void Mask::blur(float radius) {
    // Half-width of the box in pixels, at least 1: radius 8 at scale 1.5 gives int(6.5) = 6, a box
    // of 13 pixels.
    int k = std::max(1, int(radius * k_ * 0.5f + 0.5f));
    std::vector<float> tmp(a_.size());
    // Each pass blurs the rows into tmp and the columns back into a_, so no line is blurred in
    // place and a_ holds the result after every pass. Coverage that spreads past the rectangle is
    // lost, so the mask needs a margin around the shape.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h_; ++y)
            box_blur_line(a_.data() + std::size_t(y) * w_, tmp.data() + std::size_t(y) * w_, w_, 1, k);
        for (int x = 0; x < w_; ++x) box_blur_line(tmp.data() + x, a_.data() + x, h_, w_, k);
    }
}

namespace {
Path in_pixels(const Path& p, float k) {
    Path r = p;
    for (auto& c : r.contours)
        for (Pt& q : c) q = {q.x * k, q.y * k};
    return r;
}

// The path, already in pixels, into the mask. The path is placed against the
// rows of the whole mask, so that a band of it gets the same coverage.
void rasterize_pixels(const Path& p, Mask& m) {
    Bounds b = bounds_of(p);
    int x0 = std::max(m.x0(), int(std::floor(b.x0))), x1 = std::min(m.x0() + m.w(), int(std::ceil(b.x1)));
    // Taken from top() and bottom(), not from the rows held: the origin subtracted from the points
    // is then the same in every band, and so is the float rounding.
    int y0 = std::max(m.top(), int(std::floor(b.y0))), y1 = std::min(m.bottom(), int(std::ceil(b.y1)));
    if (x0 >= x1 || y0 >= y1) return;
    int w = x1 - x0, h = y1 - y0;
    // Counted from y0. For a shape on rows 10 to 60 and a band holding rows 32 to 64, r0 is 22 and
    // r1 is 50.
    const int r0 = std::max(y0, m.y0()) - y0, r1 = std::min(y1, m.y0() + m.h()) - y0;   // the rows held
    if (r0 >= r1) return;
    // One buffer for each thread, so bands can be rasterized at once, and its memory is reused
    // from call to call; assign clears what the last shape left.
    thread_local std::vector<float> acc;
    acc.assign(std::size_t(w + 2) * (r1 - r0), 0.f);
    Pt o{float(x0), float(y0)};
    for (const auto& c : p.contours)
        for (std::size_t i = 0, n = c.size(); i < n; ++i)
            accumulate_edge(acc.data(), w, h, r0, r1, c[i] - o, c[(i + 1) % n] - o);
    for (int y = r0; y < r1; ++y) {
        const float* a = acc.data() + std::size_t(y - r0) * (w + 2);
        float* out = m.row(y0 + y) + x0;
        float sum = 0.f;
        for (int x = 0; x < w; ++x) {
            sum += a[x];
            // Overlapping solids can sum to 2 or more, hence the limit of 1; fabs lets a contour
            // of either direction count as covered. The maximum with what is there unites the path
            // with earlier shapes.
            float cov = std::min(1.f, std::fabs(sum));
            if (cov > out[x]) out[x] = cov;
        }
    }
}
}  // namespace

void rasterize(const Path& p, Mask& m) {
    if (m.scale() == 1.f) rasterize_pixels(p, m);
    else rasterize_pixels(in_pixels(p, m.scale()), m);
}

// Each segment covers pixels by the distance from their centre to the nearest point of the
// segment, which rounds caps and joins by itself. Segments are united by maximum, so a joint is
// not counted twice.
void stroke(Mask& m, const std::vector<Pt>& units, float width, bool closed) {
    const float k = m.scale();
    std::vector<Pt> scaled;
    if (k != 1.f)
        for (Pt q : units) scaled.push_back({q.x * k, q.y * k});
    const std::vector<Pt>& pts = k != 1.f ? scaled : units;
    float hw = std::max(1.f, width * k) * 0.5f;
    std::size_t n = pts.size();
    // No points give no segments, so the modulo below is never taken by 0. A single point becomes
    // a segment from itself to itself, where inv is 0 and t stays 0, and so draws a round dot.
    std::size_t segs = closed ? n : (n ? n - 1 : 0);
    if (n == 1) segs = 1;
    for (std::size_t i = 0; i < segs; ++i) {
        Pt a = pts[i], b = pts[(i + 1) % n];
        Pt ab = b - a;
        float l2 = dot(ab, ab), inv = l2 > 1e-9f ? 1.f / l2 : 0.f;
        // Coverage ends half a pixel beyond hw, and the extra pixel on each side makes room for
        // that soft edge.
        int x0 = std::max(m.x0(), int(std::floor(std::min(a.x, b.x) - hw - 1)));
        int x1 = std::min(m.x0() + m.w(), int(std::ceil(std::max(a.x, b.x) + hw + 1)));
        int y0 = std::max(m.y0(), int(std::floor(std::min(a.y, b.y) - hw - 1)));
        int y1 = std::min(m.y0() + m.h(), int(std::ceil(std::max(a.y, b.y) + hw + 1)));
        for (int y = y0; y < y1; ++y) {
            float* r = m.row(y);
            float py = y + 0.5f - a.y;
            for (int x = x0; x < x1; ++x) {
                float px = x + 0.5f - a.x;
                float t = clamp01((px * ab.x + py * ab.y) * inv);
                float dx = px - ab.x * t, dy = py - ab.y * t;
                // Falls from 1 to 0 across one pixel centred on the stroke's edge: with hw = 1.5,
                // a centre 1 pixel away gets 1, one 1.75 away gets 0.25, and one 2 away gets 0.
                float cov = clamp01(hw - std::sqrt(dx * dx + dy * dy) + 0.5f);
                if (cov > r[x]) r[x] = cov;
            }
        }
    }
}

Canvas::Canvas(int w, int h, float scale)
    : w_(w), h_(h), k_(scale), pw_(pixels(w, scale)), ph_(pixels(h, scale)) {
    // Pixels from calloc: fresh pages are zero (transparent) already, and are
    // touched first by the drawing, band by band where it is painted in bands.
    void* block = SDL_calloc(std::size_t(pw_) * ph_, 4);
    // SDL wraps the block without taking it over, so when this fails the block still has to be
    // freed here.
    s_.reset(block ? SDL_CreateRGBSurfaceWithFormatFrom(block, pw_, ph_, 32, pw_ * 4, SDL_PIXELFORMAT_ARGB8888) : nullptr);
    if (s_) s_->flags &= ~SDL_PREALLOC;   // the surface owns its pixels: SDL_FreeSurface frees them
    else SDL_free(block);
    band1_ = ph_;
    // Logged before pw_ and ph_ drop to 1, so that the message names the size asked for.
    if (!s_) SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "canvas: cannot create a %dx%d surface: %s", pw_, ph_, SDL_GetError());
    if (!s_) {
        // Nothing sensible can be drawn without pixels; a 1x1 dummy keeps the
        // drawing code simple and the failure visible in the log.
        pw_ = ph_ = 1;
        band1_ = 1;
        // Outlives the constructor, as px_ goes on pointing to it, and is shared by the failed
        // canvases of a thread. s_ stays empty, which makes finish return nullptr.
        thread_local std::uint32_t dummy;
        px_ = &dummy;
        stride_ = 1;
        return;
    }
    px_ = static_cast<std::uint32_t*>(s_->pixels);
    // The pitch is in bytes, the stride in pixels.
    stride_ = s_->pitch / 4;
}

// Borrows the pixels of `whole`, which must outlive the band. s_ stays empty, so the band frees
// nothing and its finish gives nullptr. A range that is reversed or off the canvas is clamped to
// an empty one.
Canvas::Canvas(Canvas& whole, int band_y0, int band_y1)
    : px_(whole.px_), w_(whole.w_), h_(whole.h_), k_(whole.k_), pw_(whole.pw_), ph_(whole.ph_), stride_(whole.stride_),
      band0_(std::clamp(band_y0, 0, whole.ph_)), band1_(std::clamp(band_y1, band0_, whole.ph_)) {}

Canvas::~Canvas() = default;

void Canvas::straighten() {
    // Dividing by alpha a second time would brighten the colours, so the flag makes later calls do
    // nothing.
    if (straight_) return;
    straight_ = true;
    // Built once, by whichever thread comes first; the language makes the others wait, which
    // matters as bands straighten at the same time.
    static const auto recip = [] {
        std::vector<float> t(256, 0.f);
        for (int a = 1; a < 256; ++a) t[a] = 255.f / float(a);
        return t;
    }();
    for (int y = band0_; y < band1_; ++y) {
        std::uint32_t* r = row(y);
        for (int x = 0; x < pw_; ++x) {
            std::uint32_t p = r[x];
            std::uint32_t a = p >> 24;
            // Opaque pixels are the same in both forms, and transparent ones have no colour to
            // bring back.
            if (a == 255 || a == 0) continue;
            float k = recip[a];
            // Red 64 at alpha 128 becomes 64 * 255 / 128, rounded to 128. The limit of 255 keeps a
            // channel from spilling into its neighbour's bits.
            auto un = [&](std::uint32_t c) { return std::min(255u, std::uint32_t(float(c) * k + 0.5f)); };
            r[x] = a << 24 | un((p >> 16) & 255) << 16 | un((p >> 8) & 255) << 8 | un(p & 255);
        }
    }
}

void draw_turned(Canvas& to, Canvas& from, float angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double tcx = to.pixel_w() / 2.0, tcy = to.pixel_h() / 2.0;
    const double fcx = from.pixel_w() / 2.0, fcy = from.pixel_h() / 2.0;
    const int fw = from.pixel_w(), fh = from.pixel_h();
    // A pixel of `from`, premultiplied, transparent outside it.
    auto at = [&](int x, int y) -> std::uint32_t { return x < 0 || y < 0 || x >= fw || y >= fh ? 0u : from.row(y)[x]; };
    // Where each pixel's centre comes from, turned back (y runs down); along
    // a row it moves by (c, s) a pixel. Positions are in 1/65536 of a pixel,
    // one pixel right and down of the source's own (every sample that touches
    // the picture is then above 0); the mix weighs the four nearest pixels in
    // 1/256, two channels side by side in each word, across then down.
    constexpr double one = 65536.0;
    constexpr std::uint32_t m = 0xFF00FFu;
    const auto step_x = static_cast<std::int64_t>(std::llround(c * one)), step_y = static_cast<std::int64_t>(std::llround(s * one));
    const std::int64_t limit_x = static_cast<std::int64_t>(fw + 1) << 16, limit_y = static_cast<std::int64_t>(fh + 1) << 16;
    // Each channel has 16 bits to itself: 255 * 256 plus the rounding 128 is 65408, so nothing
    // carries into the other one.
    auto lerp = [](std::uint32_t a, std::uint32_t b, std::uint32_t t) {
        return (((a & m) * (256 - t) + (b & m) * t + 0x800080u) >> 8) & m;
    };
    for (int y = to.band_y0(); y < to.band_y1(); ++y) {
        std::uint32_t* out = to.row(y);
        const double dy = y + 0.5 - tcy, dx = 0.5 - tcx;
        // Worked out afresh for each row, so the rounding of the steps adds up along one row only
        // and a band starts its rows just as the whole would. With angle 0 and equal sizes, the
        // first pixel gives 1.0, which is source pixel 0 with no fraction.
        std::int64_t sx = std::llround((dx * c - dy * s + fcx + 0.5) * one);
        std::int64_t sy = std::llround((dx * s + dy * c + fcy + 0.5) * one);
        for (int x = 0; x < to.pixel_w(); ++x, sx += step_x, sy += step_y) {
            // Beyond these limits all four neighbours lie outside the source.
            if (sx <= 0 || sy <= 0 || sx >= limit_x || sy >= limit_y) continue;
            const int x0 = static_cast<int>(sx >> 16) - 1, y0 = static_cast<int>(sy >> 16) - 1;
            std::uint32_t p00, p10, p01, p11;
            if (x0 >= 0 && y0 >= 0 && x0 + 1 < fw && y0 + 1 < fh) {
                const std::uint32_t* r0 = from.row(y0) + x0;
                const std::uint32_t* r1 = from.row(y0 + 1) + x0;
                p00 = r0[0], p10 = r0[1], p01 = r1[0], p11 = r1[1];
            } else {   // at the edge
                p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
            }
            if ((p00 | p10 | p01 | p11) == 0) continue;
            std::uint32_t result = p00;
            if (p10 != p00 || p01 != p00 || p11 != p00) {   // else inside one colour: that colour
                // The top 8 bits of the 16-bit fraction.
                const auto u = static_cast<std::uint32_t>((sx >> 8) & 255), v = static_cast<std::uint32_t>((sy >> 8) & 255);
                const std::uint32_t rb = lerp(lerp(p00, p10, u), lerp(p01, p11, u), v);
                const std::uint32_t ag = lerp(lerp(p00 >> 8, p10 >> 8, u), lerp(p01 >> 8, p11 >> 8, u), v);
                result = ag << 8 | rb;
            }
            // Stored, not blended, so whatever `to` held under the picture is replaced.
            if (result >> 24) out[x] = result;
        }
    }
}

// The caller owns the surface from here on. px_ still points into it, so the canvas must not be
// drawn on afterwards.
SDL_Surface* Canvas::finish() {
    if (!s_) return nullptr;
    straighten();
    SDL_SetSurfaceBlendMode(s_.get(), SDL_BLENDMODE_BLEND);
    return s_.release();
}

Mask mask_in_bounds(const Canvas& cv, const Path& units) {
    const float k = cv.scale();
    const Path scaled = k != 1.f ? in_pixels(units, k) : Path{};
    const Path& p = k != 1.f ? scaled : units;
    Bounds b = bounds_of(p);
    int x0 = std::max(0, int(std::floor(b.x0))), x1 = std::min(cv.pixel_w(), int(std::ceil(b.x1)));
    int y0 = std::max(0, int(std::floor(b.y0))), y1 = std::min(cv.pixel_h(), int(std::ceil(b.y1)));
    // Shapes that miss the canvas or this band get an empty mask, which paint passes over without
    // visiting a pixel.
    if (x0 >= x1 || y0 >= y1 || y1 <= cv.band_y0() || y0 >= cv.band_y1()) return Mask(0, 0, 0, 0, k);
    Mask m(x0, y0, x1 - x0, y1 - y0, k, cv.band_y0(), cv.band_y1());
    // Called directly because p is in pixels already; rasterize would scale it a second time.
    rasterize_pixels(p, m);
    return m;
}

namespace {
// The pixels a rectangle of units covers, clipped to the whole canvas.
Rect pixels_in_canvas(const Canvas& cv, Rect u) {
    const float k = cv.scale();
    Rect r = u;
    if (k != 1.f) {
        // Rounded outwards, so partly covered pixels are included: units 1 to 3 at scale 1.5 give
        // pixels 1 to 5.
        r = {int(std::floor(u.x0 * k)), int(std::floor(u.y0 * k)), int(std::ceil(u.x1 * k)), int(std::ceil(u.y1 * k))};
    }
    r.x0 = std::max(0, r.x0), r.y0 = std::max(0, r.y0);
    r.x1 = std::min(cv.pixel_w(), r.x1), r.y1 = std::min(cv.pixel_h(), r.y1);
    return r;
}
}  // namespace

Rect pixels_of(const Canvas& cv, Rect u) {
    Rect r = pixels_in_canvas(cv, u);
    r.y0 = std::max(cv.band_y0(), r.y0), r.y1 = std::min(cv.band_y1(), r.y1);
    return r;
}

Mask Canvas::mask(Rect units) const {
    // Clipped to the canvas and not to the band: the Mask constructor cuts the rows itself and
    // needs the whole range for top() and bottom().
    const Rect r = pixels_in_canvas(*this, units);
    return Mask(r.x0, r.y0, std::max(0, r.x1 - r.x0), std::max(0, r.y1 - r.y0), k_, band0_, band1_);
}

namespace {
// A span of units [a, b) as whole pixels at scale k: edges rounded to the
// nearest pixel, at least one pixel where the span is not empty.
void span_in_pixels(int a, int b, float k, int& p0, int& p1) {
    // Spans that share an edge round it alike, so they meet with neither gap nor overlap: [0, 3)
    // and [3, 5) at scale 1.5 become [0, 5) and [5, 8).
    p0 = int(std::lround(a * k));
    p1 = int(std::lround(b * k));
    // [4, 5) at scale 0.25 rounds to 1 at both ends; its middle, 1.125, then picks pixel 1.
    if (b > a && p1 <= p0) {
        p0 = int(std::floor((a + b) * 0.5f * k));
        p1 = p0 + 1;
    }
}
}  // namespace

void fill_rect(Canvas& cv, Rect r, Color c) {
    if (cv.scale() != 1.f) {
        // The ends are passed by value as well as by reference, so writing r.x0 does not disturb
        // the calculation of r.x1.
        span_in_pixels(r.x0, r.x1, cv.scale(), r.x0, r.x1);
        span_in_pixels(r.y0, r.y1, cv.scale(), r.y0, r.y1);
    }
    r.x0 = std::max(0, r.x0), r.y0 = std::max(cv.band_y0(), r.y0);
    r.x1 = std::min(cv.pixel_w(), r.x1), r.y1 = std::min(cv.band_y1(), r.y1);
    Premul p = premul(c);
    std::uint32_t v = pack(p.r, p.g, p.b, p.a);
    for (int y = r.y0; y < r.y1; ++y) {
        std::uint32_t* d = cv.row(y);
        if (c.a >= 1.f)
            std::fill(d + r.x0, d + r.x1, v);
        else
            for (int x = r.x0; x < r.x1; ++x) blend(d[x], p, 1.f);
    }
}

void erase(Canvas& cv, const Mask& m) {
    int x0 = std::max(0, m.x0()), x1 = std::min(cv.pixel_w(), m.x0() + m.w());
    int y0 = std::max(cv.band_y0(), m.y0()), y1 = std::min(cv.band_y1(), m.y0() + m.h());
    for (int y = y0; y < y1; ++y) {
        const float* mr = m.row(y);
        std::uint32_t* d = cv.row(y);
        for (int x = x0; x < x1; ++x) {
            // All four channels shrink by the same factor, which keeps the pixel validly
            // premultiplied: alpha 200 under a mask of 0.25 becomes 150.
            float k = 1.f - mr[x];
            if (k >= 1.f) continue;
            std::uint32_t p = d[x];
            auto sc = [&](std::uint32_t ch) { return std::uint32_t(float(ch) * k + 0.5f); };
            d[x] = sc(p >> 24) << 24 | sc((p >> 16) & 255) << 16 | sc((p >> 8) & 255) << 8 | sc(p & 255);
        }
    }
}

void soft_ellipse(Canvas& cv, Pt c, float rx, float ry, Color col, float soft) {
    Premul p = premul(col);
    // The radii are divided by here, and `soft` inside smoothstep, so all three must be above 0.
    float irx = 1.f / rx, iry = 1.f / ry;
    // int() cuts towards zero, hence the uneven margins: centre 10.5 with radius 4 gives 5 to 16,
    // around the blob's 6.5 to 14.5.
    Rect r{int(c.x - rx - 1), int(c.y - ry - 1), int(c.x + rx + 2), int(c.y + ry + 2)};
    paint_fn(cv, r, [&](float x, float y) {
        float dx = (x - c.x) * irx, dy = (y - c.y) * iry;
        float k = 1.f - smoothstep(1.f - soft, 1.f, std::sqrt(dx * dx + dy * dy));
        return Premul{p.r * k, p.g * k, p.b * k, p.a * k};
    });
}

void draw_in_bands(Canvas& cv, int bands, const Fan& fan, const std::function<void(Canvas&)>& draw) {
    // At most one band a row, and at least one band even where there are no rows.
    bands = std::clamp(bands, 1, std::max(1, cv.band_y1() - cv.band_y0()));
    if (bands == 1) {
        draw(cv);
        return;
    }
    const int from = cv.band_y0(), rows = cv.band_y1() - cv.band_y0();
    // The jobs hold references to locals of this call, so the fan must have finished them all when
    // it returns. `draw` may run on several threads at once and must not write to shared state
    // unguarded.
    fan(static_cast<std::size_t>(bands), [&](std::size_t i) {
        const int k = static_cast<int>(i);
        // Multiplying before dividing makes each band end where the next begins: 10 rows in 3
        // bands are 0 to 3, 3 to 6 and 6 to 10.
        Canvas band(cv, from + rows * k / bands, from + rows * (k + 1) / bands);
        draw(band);
    });
}

// Each band is straightened by the job that drew it. A new band does not know whether its rows
// were straightened before, so this may run only once on a canvas.
void paint_bands(Canvas& cv, int bands, const Fan& fan, const std::function<void(Canvas&)>& draw) {
    draw_in_bands(cv, bands, fan, [&](Canvas& band) {
        draw(band);
        band.straighten();
    });
    // The bands set only their own flags; without this, finish would divide by alpha again.
    cv.straight_ = true;
}

SDL_Surface* paint_in_bands(int w, int h, float scale, int bands, const Fan& fan, const std::function<void(Canvas&)>& draw) {
    Canvas cv(w, h, scale);
    paint_bands(cv, bands, fan, draw);
    return cv.finish();
}

TurnedPicture turn_picture(const SDL_Surface* from, double degrees) {
    TurnedPicture out;
    // The rows are read directly as 32-bit ARGB, so other formats and surfaces that need locking
    // are turned away with a null surface.
    if (!from || from->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(from) || from->w <= 0 || from->h <= 0)
        return out;
    const int w = from->w, h = from->h;
    // The picture premultiplied, as a canvas holds it, and the bounds of what it shows.
    Canvas source(w, h);
    int bx0 = w, by0 = h, bx1 = 0, by1 = 0;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(from->pixels) +
                                                                 static_cast<std::size_t>(y) * from->pitch);
        std::uint32_t* to = source.row(y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x], a = p >> 24;
            if (a == 0) continue;
            bx0 = std::min(bx0, x), bx1 = std::max(bx1, x + 1), by0 = std::min(by0, y), by1 = std::max(by1, y + 1);
            // Rounded division by 255: channel 255 at alpha 128 gives 128, and alpha 255 leaves
            // the channel as it is.
            auto times = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            to[x] = a << 24 | times(p >> 16 & 255) << 16 | times(p >> 8 & 255) << 8 | times(p & 255);
        }
    }
    if (bx0 >= bx1) bx0 = by0 = 0, bx1 = by1 = 1;   // nothing shown: a pixel
    // Those bounds turned, from the centre, and a pixel more for the mix at
    // the edges; the new picture has the same centre, so it grows or shrinks
    // by as much on either side.
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    double half_w = 0, half_h = 0;
    // The corners are measured from the picture's centre, and the farthest one after turning sets
    // half the new size.
    for (const double cx : {bx0 - w / 2.0, bx1 - w / 2.0})
        for (const double cy : {by0 - h / 2.0, by1 - h / 2.0}) {
            half_w = std::max(half_w, std::fabs(c * cx - s * cy));
            half_h = std::max(half_h, std::fabs(s * cx + c * cy));
        }
    // Negative where the picture shrinks. For w = 100, a half_w of 60 gives grow_x 11 and width
    // 122, with out.x = -11; a half_w of 20 gives -29 and width 42.
    const int grow_x = static_cast<int>(std::ceil(half_w + 1 - w / 2.0)), grow_y = static_cast<int>(std::ceil(half_h + 1 - h / 2.0));
    const int ow = std::max(1, w + 2 * grow_x), oh = std::max(1, h + 2 * grow_y);
    Canvas turned(ow, oh);
    // The angle is negated because draw_turned goes anticlockwise while `degrees` runs clockwise.
    draw_turned(turned, source, static_cast<float>(-a));
    out.surface = turned.finish();
    out.x = (w - ow) / 2;
    out.y = (h - oh) / 2;
    return out;
}

}  // namespace engine::raster
