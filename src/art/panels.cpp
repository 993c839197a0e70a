// Player panel backs, the stretchable card shadow and the screen background.
#include "art/internal.h"

namespace art {

namespace {

void draw_panel(Canvas& cv, int seat) {
    const Seat& s = seats[seat];
    const float W = 500, H = 190, R = 32;
    fill(cv, rounded_rect(0, 0, W, H, R), darker(s.dark, 0.15f));
    fill(cv, rounded_rect(4, 3, W - 4, H - 9, R - 4), Linear({0, 3}, {0, H - 9}, lighter(s.base, 0.18f), s.base));

    // Watermark first, so the gloss passes over it.
    Pt wc{W - 62, H * 0.5f + 4};
    Mask wm = cv.mask_of(seat_shape(seat, wc, 210).transformed(wc, seat == 3 ? 0.f : -0.26f));
    wm.intersect(cv.mask_of(rounded_rect(4, 3, W - 4, H - 9, R - 4)));
    paint(cv, wm, Solid(alpha(hex(0xFFFFFF), 0.14f)));

    fill(cv, rounded_rect(12, 9, W - 12, H * 0.48f, R - 10),
         Linear({0, 9}, {0, H * 0.48f}, alpha(hex(0xFFFFFF), 0.30f), alpha(hex(0xFFFFFF), 0.0f)));
    Mask edge = cv.mask_of(rounded_rect(4, 3, W - 4, H - 9, R - 4));
    edge.subtract(cv.mask_of(rounded_rect(6, 6, W - 6, H - 9, R - 6)));
    paint(cv, edge, Solid(alpha(hex(0xFFFFFF), 0.35f)));
}

void draw_background(Canvas& cv) {
    const Color top = hex(0x1B2A6B), bottom = hex(0x0E1640);
    const int W = cv.w(), H = cv.h();
    // Row colour plus a 4 x 4 ordered dither against banding, pixel by pixel;
    // both come from small tables so the pass is plain stores.
    static const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const int PW = cv.pixel_w(), PH = cv.pixel_h();
    for (int y = cv.band_y0(); y < cv.band_y1(); ++y) {
        Color c = mix(top, bottom, float(y) / float(std::max(1, PH - 1)));
        std::uint32_t v[4];
        for (int k = 0; k < 4; ++k) {
            float dth = (bayer[y & 3][k] / 16.f - 0.47f) / 255.f;
            v[k] = pack(c.r + dth, c.g + dth, c.b + dth, 1.f);
        }
        std::uint32_t* r = cv.row(y);
        for (int x = 0; x < PW; ++x) r[x] = v[x & 3];
    }
    // Faint seat shapes scattered on a jittered grid.
    const float cell = 180;
    int i = 0;
    for (float y = cell * 0.5f; y < H; y += cell)
        for (float x = cell * 0.5f; x < W; x += cell, ++i) {
            Pt c{x + (hash01(i * 3) - 0.5f) * 70, y + (hash01(i * 3 + 1) - 0.5f) * 70};
            float size = 34 + 26 * hash01(i * 3 + 2);
            Path p = seat_shape(i % 4, c, size).transformed(c, (hash01(i * 7) - 0.5f) * 0.8f);
            fill(cv, p, alpha(hex(0xFFFFFF), 0.035f));
        }
}

void draw_shadow(Canvas& cv) {
    // Flat in the middle so it stretches well, soft at the rim.
    paint_fn(cv, {0, 0, 64, 64}, [](float x, float y) {
        float dx = std::max(0.f, std::fabs(x - 32) - 8), dy = std::max(0.f, std::fabs(y - 32) - 8);
        float d = std::sqrt(dx * dx + dy * dy);
        float a = 0.55f * (1.f - smoothstep(0.f, 23.f, d));
        return Premul{0, 0, 0, a};
    });
}

}  // namespace

void add_panels(std::vector<Painter>& out) {
    for (int i = 0; i < 4; ++i)
        add(out, std::string("panel_back_") + seats[i].name, 500, 190, [i](Canvas& cv) { draw_panel(cv, i); });
    add(out, "shadow_card", 64, 64, draw_shadow);
}

void add_background(std::vector<Painter>& out) {
    out.push_back({"background", [](float scale, const Fan&) {
                       Canvas cv(1080, 1920, scale * background_scale);
                       draw_background(cv);
                       return cv.finish();
                   }});
}

}  // namespace art
