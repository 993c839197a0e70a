/*
 * Turns shapes into lists of points and wraps those in Paths. Curves become straight segments
 * whose number grows with the square root of the radius, and the rounded shapes are strung
 * together from arc_pts corners. Closed outlines do not repeat their first point on purpose, while
 * arcs and Bezier curves include both ends.
 */
#include "engine/shapes.h"

namespace engine::raster {

namespace {

// Segments for an arc of radius r so that the chord error stays under 0.1 px.
int segments_for(float r, float sweep) {
    // A chord of an n-segment circle misses the arc by about pi² r / (2 n²); setting that to 0.1
    // gives this n. For r = 20 it is 31.4, so 32 segments for a circle and 8 for a quarter.
    float full = pi * std::sqrt(std::max(r, 1.f) / 0.2f);
    return std::max(3, int(std::ceil(full * std::fabs(sweep) / (2 * pi))));
}

}  // namespace

std::vector<Pt> ellipse_pts(Pt c, float rx, float ry) {
    // The larger radius sets the count; the floor of 12 keeps tiny ellipses round.
    int n = std::max(12, segments_for(std::max(rx, ry), 2 * pi));
    std::vector<Pt> p(n);
    for (int i = 0; i < n; ++i) {
        float a = 2 * pi * float(i) / float(n);
        p[i] = {c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
    }
    return p;
}

std::vector<Pt> circle_pts(Pt c, float r) { return ellipse_pts(c, r, r); }

std::vector<Pt> arc_pts(Pt c, float r, float a0, float a1) {
    // With a1 below a0 the points run the other way; the count uses the sweep's size.
    int n = segments_for(r, a1 - a0);
    std::vector<Pt> p(n + 1);
    for (int i = 0; i <= n; ++i) p[i] = polar(c, r, a0 + (a1 - a0) * float(i) / float(n));
    return p;
}

std::vector<Pt> rounded_rect_pts(float x0, float y0, float x1, float y1, float r) {
    // At most half the shorter side: a 100 by 20 box asked for 30 gets 10. An empty or inverted
    // box falls through to plain corners.
    r = std::min({r, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
    if (r <= 0.f) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::vector<Pt> p;
    auto corner = [&](Pt c, float a) {
        auto arc = arc_pts(c, r, a, a + pi / 2);
        p.insert(p.end(), arc.begin(), arc.end());
    };
    corner({x1 - r, y0 + r}, -pi / 2);
    corner({x1 - r, y1 - r}, 0);
    corner({x0 + r, y1 - r}, pi / 2);
    corner({x0 + r, y0 + r}, pi);
    return p;
}

std::vector<Pt> rounded_polygon(const std::vector<Pt>& corners, float r) {
    std::vector<Pt> k;
    // Near-duplicate points go, since the edge lengths are divided by below.
    for (Pt p : corners)
        if (k.empty() || length(p - k.back()) > 1e-3f) k.push_back(p);
    while (k.size() > 1 && length(k.front() - k.back()) <= 1e-3f) k.pop_back();
    if (r <= 0.f || k.size() < 3) return k;
    std::vector<Pt> out;
    std::size_t n = k.size();
    for (std::size_t i = 0; i < n; ++i) {
        Pt p = k[i], a = k[(i + n - 1) % n], b = k[(i + 1) % n];
        Pt u = (a - p) * (1.f / length(a - p)), v = (b - p) * (1.f / length(b - p));
        float half = std::acos(std::clamp(dot(u, v), -1.f, 1.f)) * 0.5f;
        // A folded-back spike or a nearly straight corner stays a point: tan(half) or the
        // bisector's length would be close to zero.
        if (half < 1e-3f || half > pi / 2 - 1e-3f) {
            out.push_back(p);
            continue;
        }
        // The arc may use up to half of each edge, so neighbouring corners cannot overlap: a
        // square of side 8 with r = 5 gets 4.
        float rr = std::min({r, std::tan(half) * length(a - p) * 0.5f, std::tan(half) * length(b - p) * 0.5f});
        float t = rr / std::tan(half);
        Pt bis = u + v;
        bis = bis * (1.f / length(bis));
        Pt c = p + bis * (rr / std::sin(half));
        Pt s = p + u * t, e = p + v * t;
        // Angles can straddle the seam at pi: 170° and -170° differ by -340°, which the loops
        // below turn into 20°.
        float a0 = std::atan2(s.y - c.y, s.x - c.x), a1 = std::atan2(e.y - c.y, e.x - c.x);
        // The corner arc is always the short way round.
        float sweep = a1 - a0;
        while (sweep > pi) sweep -= 2 * pi;
        while (sweep < -pi) sweep += 2 * pi;
        auto arc = arc_pts(c, rr, a0, a0 + sweep);
        out.insert(out.end(), arc.begin(), arc.end());
    }
    return out;
}

// Gives n + 1 points evenly spaced in t, not in length; n must be at least 1.
std::vector<Pt> cubic_pts(Pt a, Pt b, Pt c, Pt d, int n) {
    std::vector<Pt> p;
    for (int i = 0; i <= n; ++i) {
        float t = float(i) / float(n), u = 1 - t;
        p.push_back(a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t));
    }
    return p;
}

// Even points are outer and odd ones inner: 5 points give 10 corners, 36° apart.
std::vector<Pt> star_corners(Pt c, float outer, float inner, int points, float rotation) {
    std::vector<Pt> p;
    for (int i = 0; i < 2 * points; ++i) p.push_back(polar(c, i % 2 ? inner : outer, rotation + pi * float(i) / float(points)));
    return p;
}

Path circle(Pt c, float r) { return Path().add(circle_pts(c, r)); }
Path ellipse(Pt c, float rx, float ry) { return Path().add(ellipse_pts(c, rx, ry)); }
Path ring(Pt c, float ro, float ri) { return Path().add(circle_pts(c, ro)).add(circle_pts(c, ri), true); }
Path rect(float x0, float y0, float x1, float y1) { return Path().add({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }
Path rounded_rect(float x0, float y0, float x1, float y1, float r) {
    return Path().add(rounded_rect_pts(x0, y0, x1, y1, r));
}
Path polygon(const std::vector<Pt>& pts) { return Path().add(pts); }
// A corner of 0 leaves the star sharp; otherwise the inner corners are rounded too.
Path star(Pt c, float outer, float inner, float corner) {
    return Path().add(rounded_polygon(star_corners(c, outer, inner), corner));
}

}  // namespace engine::raster
