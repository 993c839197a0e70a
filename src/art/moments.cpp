// The pictures of what just happened in a match: the medals of the finishing
// places, the flash of a capture, the pointing hand of a first match and the
// confetti of a win.
#include "art/internal.h"

namespace art {

namespace {

using Pts = std::vector<Pt>;

struct Metal {
    Color light, base, deep, ribbon;
};
// Gold, silver and bronze for the first three places; slate for the last.
const Metal metals[4] = {{hex(0xFFF3B0), hex(0xFFC107), hex(0xC77800), hex(0xE53935)},
                         {hex(0xF5F7FA), hex(0xB0BEC5), hex(0x6E7F8A), hex(0x1E88E5)},
                         {hex(0xFFD8B0), hex(0xCD7F32), hex(0x7F4515), hex(0x43A047)},
                         {hex(0xDDE3F5), hex(0x8E99C2), hex(0x4A5584), hex(0x6B7391)}};

// A medal on a ribbon; its light face carries the place's text, written over it.
void draw_medal(Canvas& cv, const Metal& m) {
    soft_ellipse(cv, {64, 120}, 30, 5, alpha(hex(0x000000), 0.3f), 0.8f);
    for (float side : {-1.f, 1.f}) {
        Pts tail = rounded_polygon({{64 + side * 6, 70}, {64 + side * 30, 70}, {64 + side * 36, 122},
                                    {64 + side * 24, 112}, {64 + side * 14, 124}}, 2);
        fill(cv, polygon(tail), Linear({0, 70}, {0, 124}, m.ribbon, darker(m.ribbon, 0.3f)));
    }
    fill(cv, circle({64, 56}, 50), m.deep);
    fill(cv, circle({64, 53}, 50), Radial({48, 34}, 80, Ramp{{0.f, m.light}, {0.45f, m.base}, {1.f, m.deep}}));
    fill(cv, circle({64, 53}, 39), lighter(m.light, 0.4f));
    fill(cv, ring({64, 53}, 41, 38), alpha(m.deep, 0.6f));
    Mask gloss = cv.mask_of(circle({64, 53}, 47));
    gloss.intersect(cv.mask_of(ellipse({50, 26}, 44, 22)));
    paint(cv, gloss, Solid(alpha(hex(0xFFFFFF), 0.25f)));
}

// A burst of sharp rays in the capturing red, with a bright core.
void draw_capture_flash(Canvas& cv) {
    const Pt c{64, 64};
    Mask rays = cv.mask();
    for (int i = 0; i < 10; ++i) {
        const float a = float(i) * pi / 5 + 0.2f, r = i % 2 ? 50.f : 62.f;
        rasterize(polygon({polar(c, 10, a - 0.35f), polar(c, r, a), polar(c, 10, a + 0.35f)}), rays);
    }
    rays.blur(1.5f);
    paint(cv, rays, Radial(c, 64, Ramp{{0.f, hex(0xFFFFFF)}, {0.35f, hex(0xFFCA28)}, {1.f, alpha(hex(0xE53935), 0.9f)}}));
    fill(cv, ring(c, 40, 33), alpha(hex(0xFFFFFF), 0.85f));
    soft_ellipse(cv, c, 22, 22, alpha(hex(0xFFFDE7), 0.95f), 1.f);
}

// A white hand with the index finger pointing up, outlined in night blue.
void draw_hand(Canvas& cv) {
    const Color ink = hex(0x1B2A6B);
    soft_ellipse(cv, {78, 121}, 30, 5, alpha(hex(0x000000), 0.3f), 0.8f);
    Path hand = rounded_rect(48, 6, 70, 74, 11);
    hand.add(rounded_rect(66, 50, 86, 84, 10));
    hand.add(rounded_rect(82, 56, 100, 88, 9));
    hand.add(rounded_rect(96, 64, 112, 94, 8));
    hand.add(rounded_rect(48, 62, 112, 118, 20));
    hand.add(rounded_rect(26, 72, 60, 92, 10).transformed({52, 90}, 0.6f));
    Mask edge = cv.mask();
    for (const auto& c : hand.contours) stroke(edge, c, 7, true);
    paint(cv, edge, Solid(ink));
    fill(cv, hand, Linear({0, 6}, {0, 118}, hex(0xFFFFFF), hex(0xE3E8F5)));
    // The folded fingers' creases and the nail of the pointing finger.
    Mask lines = cv.mask();
    for (float x : {84.f, 98.f}) stroke(lines, {{x, 70}, {x, 80}}, 3);
    stroke(lines, arc_pts({59, 18}, 6, 0.2f, pi - 0.2f), 2.5f);
    paint(cv, lines, Solid(alpha(ink, 0.55f)));
}

// Confetti in the four seat colours, scattered over a square.
void draw_confetti(Canvas& cv) {
    for (int i = 0; i < 26; ++i) {
        const Pt p{10 + 236 * hash01(i + 7), 10 + 236 * hash01(i + 91)};
        const Color col = i % 5 == 4 ? hex(0xFFFFFF) : seats[i % 4].base;
        const float turn = hash01(i + 300) * pi;
        if (i % 4 == 0)
            fill(cv, circle(p, 5.f), col);
        else if (i % 4 == 1)
            fill(cv, polygon({p + Pt{0, -8}, p + Pt{7, 5}, p + Pt{-7, 5}}).transformed(p, turn), col);
        else
            fill(cv, rounded_rect(p.x - 9, p.y - 4, p.x + 9, p.y + 4, 1.5f).transformed(p, turn), col);
    }
}

}  // namespace

void add_moments(std::vector<Painter>& out) {
    for (int k = 0; k < 4; ++k)
        add(out, "medal_" + std::to_string(k + 1), 128, 128, [k](Canvas& cv) { draw_medal(cv, metals[k]); });
    add(out, "capture_flash", 128, 128, draw_capture_flash);
    add(out, "hand_point", 128, 128, draw_hand);
    add(out, "confetti", 256, 256, draw_confetti);
}

}  // namespace art
