// Dice faces: a white rounded cube seen from the front and a little above.
#include "art/internal.h"

namespace art {

namespace {

void draw_die(Canvas& cv, int face) {
    Mask sh = cv.mask_of(rounded_rect(16, 26, 144, 154, 30));
    sh.blur(10);
    paint(cv, sh, Solid(alpha(hex(0x000000), 0.35f)));

    fill(cv, rounded_rect(10, 12, 150, 152, 32), Linear({0, 100}, {0, 152}, hex(0xD3D9E3), hex(0xA9B3C3)));
    fill(cv, rounded_rect(10, 8, 150, 142, 32), Linear({0, 8}, {0, 142}, hex(0xFFFFFF), hex(0xECEFF5)));
    {
        // Cutting the inset shape out of the face leaves a rim 2 wide at the sides and 3 at the
        // top, fading out towards the bottom, where both shapes end at 142.
        Mask m = cv.mask_of(rounded_rect(10, 8, 150, 142, 32));
        m.subtract(cv.mask_of(rounded_rect(12, 11, 148, 142, 30)));
        paint(cv, m, Solid(alpha(hex(0xFFFFFF), 0.9f)));
    }

    const Pt c{80, 75};
    const float d = 35;
    std::vector<Pt> pips;
    auto at = [&](float i, float j) { pips.push_back({c.x + i * d, c.y + j * d}); };
    // The tests add up instead of excluding each other: 5 is odd, so it takes the centre, then
    // both diagonals, five pips in all. Steps are 35 units, so at(-1, -1) lands on (45, 40).
    if (face % 2 == 1) at(0, 0);
    if (face >= 2) at(-1, -1), at(1, 1);
    if (face >= 4) at(1, -1), at(-1, 1);
    if (face == 6) at(-1, 0), at(1, 0);
    for (Pt p : pips) {
        fill(cv, circle({p.x, p.y + 1.5f}, 13), alpha(hex(0xFFFFFF), 0.9f));
        fill(cv, circle(p, 13), Radial({p.x - 4, p.y - 5}, 18, hex(0x3B4458), hex(0x141925)));
    }
}

}  // namespace

void add_dice(std::vector<Painter>& out) {
    for (int f = 1; f <= 6; ++f) add(out, "dice_" + std::to_string(f), 160, 160, [f](Canvas& cv) { draw_die(cv, f); });
}

}  // namespace art
