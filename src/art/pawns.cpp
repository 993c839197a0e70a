// Pin-shaped pawns (head, flared body, round foot) and the glow behind a movable pawn.
#include "art/internal.h"

namespace art {

namespace {

constexpr Pt head_c{64, 42};
constexpr float head_r = 30;

// The body below the head, grown outwards by g pixels for the rims.
Path body(float g) {
    const float neck_y = 58 - g, neck_w = 13 + g, foot_y = 99, foot_rx = 40 + g, foot_ry = 13 + g;
    std::vector<Pt> p = cubic_pts({64 - neck_w, neck_y}, {64 - neck_w - 1, 82}, {64 - foot_rx + 6, 90},
                              {64 - foot_rx, foot_y}, 16);
    for (int i = 1; i < 32; ++i) {
        float a = pi * (1.f - float(i) / 32.f);
        p.push_back({64 + std::cos(a) * foot_rx, foot_y + std::sin(a) * foot_ry});
    }
    auto right = cubic_pts({64 + foot_rx, foot_y}, {64 + foot_rx - 6, 90}, {64 + neck_w + 1, 82}, {64 + neck_w, neck_y}, 16);
    p.insert(p.end(), right.begin(), right.end());
    return polygon(p);
}

Path silhouette(float g) { return Path(body(g)).add(circle(head_c, head_r + g)); }

void draw_pawn(Canvas& cv, int seat) {
    const Seat& s = seats[seat];
    soft_ellipse(cv, {64, 114}, 50, 12, alpha(hex(0x000000), 0.42f), 0.8f);

    fill(cv, silhouette(5.5f), darker(s.dark, 0.25f));
    fill(cv, silhouette(3.f), lighter(s.base, 0.82f));

    // Body lit from the upper left: a horizontal ramp reads as a turned surface.
    fill(cv, body(0), Linear({24, 0}, {104, 0}, Ramp{{0.f, s.dark}, {0.3f, lighter(s.base, 0.3f)}, {0.62f, s.base}, {1.f, darker(s.dark, 0.1f)}}));
    {
        // Rim light along the lower edge of the foot.
        Mask m = cv.mask();
        std::vector<Pt> arc;
        for (int i = 0; i <= 24; ++i) {
            float a = pi * (0.12f + 0.76f * float(i) / 24.f);
            arc.push_back({64 + std::cos(a) * 36, 99 + std::sin(a) * 10});
        }
        stroke(m, arc, 3.f);
        paint(cv, m, Solid(alpha(lighter(s.base, 0.6f), 0.7f)));
    }

    fill(cv, circle({head_c.x, head_c.y + 2}, head_r + 1.5f), alpha(darker(s.dark, 0.3f), 0.6f));
    fill(cv, circle(head_c, head_r),
         Radial({head_c.x - 9, head_c.y - 11}, head_r * 1.55f,
                Ramp{{0.f, lighter(s.base, 0.45f)}, {0.45f, s.base}, {1.f, darker(s.dark, 0.15f)}}));
    soft_ellipse(cv, {head_c.x - 11, head_c.y - 15}, 11, 7, alpha(hex(0xFFFFFF), 0.55f), 0.8f);

    Pt sc{head_c.x, head_c.y + 0.5f};
    fill(cv, seat_shape(seat, {sc.x, sc.y + 1.5f}, 33), alpha(darker(s.dark, 0.4f), 0.45f));
    fill(cv, seat_shape(seat, sc, 33), hex(0xFFFFFF));
}

void draw_glow(Canvas& cv) {
    // A bright ring with a warm halo on both sides: it must read on the white
    // track as well as on the coloured squares.
    const Color core = hex(0xFFF8E1), gold = hex(0xFFC107), amber = hex(0xFF9800);
    paint_fn(cv, {0, 0, 128, 128}, [&](float x, float y) {
        float dx = x - 64, dy = y - 64, r = std::sqrt(dx * dx + dy * dy);
        float d = (r - 50.f) / 4.f;
        float ring = std::exp(-d * d);
        float halo = std::exp(-d * d * 0.09f);
        float a = std::min(1.f, ring * 0.95f + halo * 0.55f) * (1.f - smoothstep(60.f, 64.f, r));
        Color c = mix(core, mix(gold, amber, clamp01(std::fabs(d) / 4.f - 0.3f)), clamp01(std::fabs(d) * 0.7f));
        return Premul{c.r * a, c.g * a, c.b * a, a};
    });
}

}  // namespace

void add_pawns(std::vector<Painter>& out) {
    for (int i = 0; i < 4; ++i) add(out, std::string("pawn_") + seats[i].name, 128, 128, [i](Canvas& cv) { draw_pawn(cv, i); });
    add(out, "pawn_glow", 128, 128, draw_glow);
}

}  // namespace art
