// The colour pictures: coin, trophy, broken shield, turn arrow, star and the home burst.
#include "art/internal.h"

namespace art {

namespace {

using Pts = std::vector<Pt>;

const Color gold_light = hex(0xFFE88A), gold = hex(0xFFC107), gold_deep = hex(0xF29B00), gold_edge = hex(0xB86E00);

void append(Pts& a, const Pts& b) { a.insert(a.end(), b.begin(), b.end()); }

// The stroke straddles the points, so a fill of the same shape painted afterwards hides its inner
// half: width 7 around the turn arrow leaves a rim of 3.5.
void outline(Canvas& cv, const Pts& pts, float w, Color c) {
    Mask m = cv.mask();
    stroke(m, pts, w, true);
    paint(cv, m, Solid(c));
}

void draw_coin(Canvas& cv) {
    soft_ellipse(cv, {64, 118}, 44, 7, alpha(hex(0x000000), 0.3f), 0.8f);
    fill(cv, circle({64, 66}, 56), gold_edge);
    fill(cv, circle({64, 61}, 56), Radial({46, 40}, 80, Ramp{{0.f, gold_light}, {0.45f, gold}, {1.f, gold_deep}}));
    fill(cv, ring({64, 61}, 45, 41), alpha(gold_edge, 0.55f));
    fill(cv, circle({64, 61}, 41), Radial({78, 78}, 64, Ramp{{0.f, hex(0xFFD54F)}, {1.f, hex(0xFFB300)}}));

    // The upper arc runs from -30 degrees back over the top and left side to its lowest point (64,
    // 62); the lower one starts at its top (64, 60), so joining the lists links them with a 2 unit
    // step.
    Pts s = arc_pts({64, 50}, 12, -pi / 6, -1.5f * pi);
    append(s, arc_pts({64, 72}, 12, -pi / 2, 5 * pi / 6));
    // Curve and bar go into one mask, so a see-through colour does not double where they cross.
    // The pale copy, 1.5 lower, is painted first and shows as a light lower edge under the dark
    // one.
    auto glyph = [&](Pt d, Color c) {
        Pts t;
        for (Pt p : s) t.push_back(p + d);
        Mask m = cv.mask();
        stroke(m, t, 9);
        stroke(m, {Pt{64, 31} + d, Pt{64, 91} + d}, 6);
        paint(cv, m, Solid(c));
    };
    glyph({0, 1.5f}, alpha(hex(0xFFF6D5), 0.8f));
    glyph({0, 0}, hex(0xA46200));

    Mask gloss = cv.mask_of(circle({64, 61}, 53));
    gloss.intersect(cv.mask_of(ellipse({48, 28}, 52, 30)));
    paint(cv, gloss, Solid(alpha(hex(0xFFFFFF), 0.22f)));
}

void draw_trophy(Canvas& cv) {
    soft_ellipse(cv, {64, 117}, 42, 7, alpha(hex(0x000000), 0.3f), 0.8f);
    Mask handles = cv.mask();
    stroke(handles, arc_pts({34, 40}, 17, -pi / 2, -1.5f * pi), 8);
    stroke(handles, arc_pts({94, 40}, 17, -pi / 2, pi / 2), 8);
    paint(cv, handles, Solid(gold_deep));

    // One closed outline: the rim from left to right, the right side down to (70, 78), across to
    // (58, 78) and back up the left side. The pieces must keep this order, or the outline would
    // cross itself.
    Pts cup{{26, 16}, {102, 16}};
    append(cup, cubic_pts({102, 16}, {102, 52}, {88, 72}, {70, 78}));
    append(cup, cubic_pts({58, 78}, {40, 72}, {26, 52}, {26, 16}));
    Linear metal({26, 0}, {102, 0}, Ramp{{0.f, gold_deep}, {0.3f, gold_light}, {0.62f, gold}, {1.f, gold_deep}});
    fill(cv, polygon(rounded_polygon({{57, 76}, {71, 76}, {76, 96}, {52, 96}}, 2)), metal);
    fill(cv, rounded_rect(40, 92, 88, 102, 4), metal);
    fill(cv, rounded_rect(32, 100, 96, 116, 5), Linear({0, 100}, {0, 116}, hex(0x6D4C41), hex(0x4E342E)));
    fill(cv, rounded_rect(50, 104, 78, 111, 2), alpha(gold_light, 0.85f));
    fill(cv, polygon(rounded_polygon(cup, 4)), metal);
    fill(cv, rounded_rect(24, 12, 104, 21, 4), Linear({0, 12}, {0, 21}, gold_light, gold_deep));
    fill(cv, star({64, 44}, 15, 6.5f, 1.5f), alpha(hex(0xFFF8E1), 0.9f));
    Mask gloss = cv.mask_of(polygon(rounded_polygon(cup, 4)));
    gloss.intersect(cv.mask_of(rect(34, 22, 44, 70)));
    paint(cv, gloss, Solid(alpha(hex(0xFFFFFF), 0.3f)));
}

Pts shield_pts() {
    Pts p = cubic_pts({22, 26}, {40, 24}, {54, 20}, {64, 12});
    append(p, cubic_pts({64, 12}, {74, 20}, {88, 24}, {106, 26}));
    append(p, cubic_pts({106, 26}, {106, 72}, {92, 98}, {64, 118}));
    append(p, cubic_pts({64, 118}, {36, 98}, {22, 72}, {22, 26}));
    return p;
}

void draw_broken_shield(Canvas& cv) {
    soft_ellipse(cv, {64, 121}, 36, 6, alpha(hex(0x000000), 0.3f), 0.8f);
    Path outer = polygon(shield_pts());
    Path inner = outer.transformed({64, 64}, 0, 0.8f);
    Pts crack{{62, -2}, {62, 12}, {70, 36}, {55, 56}, {72, 78}, {59, 98}, {64, 118}, {64, 140}};
    Pts left_region = crack;
    // The crack runs past the top and bottom of the canvas and is closed far to the left at x =
    // -20, so the region still covers the left piece after it is turned and shifted.
    append(left_region, {{-20, 140}, {-20, -2}});
    Path left = polygon(left_region);

    for (int half = 0; half < 2; ++half) {
        // The right half is knocked a little aside.
        Pt c{64, 64};
        float turn = half ? 0.07f : -0.03f;
        Pt shift = half ? Pt{4, 3} : Pt{-2, 0};
        auto place = [&](const Path& p) { return p.transformed(c, turn).translated(shift); };
        Mask side = cv.mask_of(place(left));
        // The right half is whatever the left region does not cover, here placed with the right
        // half's own turn and shift. Both halves thus share the zigzag edge, and at the centre
        // they stand 6 units apart sideways, from -2 to 4.
        if (half) {
            Mask full = cv.mask_of(rect(-10, -10, 140, 140));
            full.subtract(side);
            side = std::move(full);
        }
        Mask o = cv.mask_of(place(outer));
        o.intersect(side);
        paint(cv, o, Linear({0, 12}, {0, 118}, hex(0x8C97AA), hex(0x5D687C)));
        Mask i = cv.mask_of(place(inner));
        i.intersect(side);
        paint(cv, i, Linear({30, 20}, {100, 110}, hex(0xDDE2EA), hex(0xA3ADBE)));
        Mask hl = cv.mask_of(place(inner));
        hl.intersect(cv.mask_of(place(rect(20, 0, 64, 140))));
        hl.intersect(side);
        paint(cv, hl, Solid(alpha(hex(0xFFFFFF), 0.22f)));
    }
}

void draw_turn_arrow(Canvas& cv) {
    Pts arrow = rounded_polygon({{50, 14}, {78, 14}, {78, 60}, {102, 60}, {64, 108}, {26, 60}, {50, 60}}, 5);
    Mask glow = cv.mask_of(polygon(arrow));
    glow.blur(14);
    glow.scale(1.6f);
    paint(cv, glow, Solid(alpha(hex(0xFFC400), 0.85f)));
    outline(cv, arrow, 7, hex(0xD46A00));
    fill(cv, polygon(arrow), Linear({0, 14}, {0, 108}, hex(0xFFF59D), hex(0xFFA000)));
    Mask hl = cv.mask_of(polygon(arrow));
    hl.intersect(cv.mask_of(rect(0, 0, 64, 128)));
    paint(cv, hl, Solid(alpha(hex(0xFFFFFF), 0.25f)));
}

void draw_star(Canvas& cv) {
    soft_ellipse(cv, {64, 120}, 38, 6, alpha(hex(0x000000), 0.25f), 0.8f);
    Pts s = rounded_polygon(star_corners({64, 68}, 58, 27), 7);
    outline(cv, s, 6, gold_edge);
    fill(cv, polygon(s), Radial({56, 52}, 62, Ramp{{0.f, hex(0xFFF59D)}, {0.5f, gold}, {1.f, gold_deep}}));
    // A lighter facet on the upper left of each arm gives the star some relief.
    Mask facet = cv.mask();
    Pts k = star_corners({64, 68}, 58, 27);
    // Each triangle spans the centre, one corner and the one before it; adding 9 steps back by one
    // without going negative, so i = 0 takes k[9]. These corners are sharp, so the rounded outline
    // trims the facets afterwards.
    for (int i = 0; i < 10; i += 2)
        rasterize(polygon({{64, 68}, k[i], k[(i + 9) % 10]}), facet);
    facet.intersect(cv.mask_of(polygon(s)));
    paint(cv, facet, Solid(alpha(hex(0xFFFFFF), 0.22f)));
}

void draw_home_burst(Canvas& cv) {
    const Pt c{64, 64};
    Mask rays = cv.mask();
    for (int i = 0; i < 12; ++i) {
        // The half angle is w at the outer end and three times that at radius 6. Rays still widen
        // outwards: a long one has 6 * 0.45 = 2.7 units to each side near the centre and 63 *
        // 0.15, about 9.5, at the end.
        float a = float(i) * pi / 6 + 0.13f, w = i % 2 ? 0.09f : 0.15f, r = i % 2 ? 52.f : 63.f;
        rasterize(polygon({polar(c, 6, a - w * 3), polar(c, r, a - w), polar(c, r, a + w), polar(c, 6, a + w * 3)}), rays);
    }
    rays.blur(2);
    paint(cv, rays, Radial(c, 64, Ramp{{0.f, alpha(hex(0xFFFFFF), 0.95f)}, {0.4f, alpha(hex(0xFFE082), 0.75f)}, {1.f, alpha(hex(0xFFB300), 0.f)}}));
    soft_ellipse(cv, c, 34, 34, alpha(hex(0xFFFDE7), 0.95f), 1.f);
    for (int i = 0; i < 16; ++i) {
        // Each piece has a slot of 22.5 degrees and moves by less than half of it, so neighbours
        // keep their order. The offsets 0, 40 and 80 keep the hash inputs for angle, distance and
        // turn apart while i stays below 16.
        float a = (float(i) + 0.5f * hash01(i)) * 2 * pi / 16, r = 28 + 30 * hash01(i + 40);
        Pt p = polar(c, r, a);
        Color col = seats[i % 4].base;
        // Full strength up to radius 40, then weaker: at 50 smoothstep gives 0.5, so fade is
        // 0.775.
        float fade = 1.f - 0.45f * smoothstep(40, 60, r);
        if (i % 3 == 0)
            fill(cv, circle(p, 4.f), alpha(col, fade));
        else
            fill(cv, rounded_rect(p.x - 7, p.y - 3, p.x + 7, p.y + 3, 1.5f).transformed(p, hash01(i + 80) * pi),
                 alpha(col, fade));
    }
}

}  // namespace

void add_pictures(std::vector<Painter>& out) {
    struct Entry {
        const char* name;
        void (*draw)(Canvas&);
    };
    static const Entry entries[] = {{"coin", draw_coin},           {"trophy", draw_trophy}, {"broken_shield", draw_broken_shield},
                                    {"turn_arrow", draw_turn_arrow}, {"star", draw_star},     {"home_burst", draw_home_burst}};
    for (const Entry& e : entries) add(out, e.name, 128, 128, e.draw);
}

}  // namespace art
