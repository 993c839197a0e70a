// The board picture: the classic 15 x 15 cross, 72 px a square. Seat i's base,
// start square, home column and centre triangle are listed in `layouts`.
#include "art/internal.h"

namespace art {

namespace {

constexpr int S = 72;
constexpr int N = 15;
constexpr float corner_radius = 28.f;

struct Cell {
    int c, r;
};

// Squares are given as grid columns and rows, with row 0 at the top; S turns them into units only
// when they are drawn.
struct SeatLayout {
    Cell base;      // top-left square of the 6 x 6 base
    Cell start;
    Cell home0;     // first square of the home column ...
    Cell step;      // ... and the way it runs towards the centre
    Cell entry;     // the square before the home column, with the arrow
    float arrow;    // direction of that arrow, radians (0 = right, y down)
    Cell star;      // the safe square 8 steps after the start
    // The first two points are the outer edge and the third is the board's centre; draw_centre
    // starts its gradient midway between the first two.
    Pt tri[3];      // centre triangle, in square units
};

// Indexed by the same seat number as `seats`, so both must keep one order. Seat 0, for example,
// sits at the lower left: its entry is (7, 14) and its home column runs up from (7, 13) to (7, 9),
// ending against the centre.
const SeatLayout layouts[4] = {
    {{0, 9}, {6, 13}, {7, 13}, {0, -1}, {7, 14}, -pi / 2, {2, 8}, {{6, 9}, {9, 9}, {7.5f, 7.5f}}},
    {{9, 9}, {13, 8}, {13, 7}, {-1, 0}, {14, 7}, pi, {8, 12}, {{9, 6}, {9, 9}, {7.5f, 7.5f}}},
    {{9, 0}, {8, 1}, {7, 1}, {0, 1}, {7, 0}, pi / 2, {12, 6}, {{6, 6}, {9, 6}, {7.5f, 7.5f}}},
    {{0, 0}, {1, 6}, {1, 7}, {1, 0}, {0, 7}, 0, {6, 2}, {{6, 6}, {6, 9}, {7.5f, 7.5f}}},
};

Rect cell_rect(Cell k) { return {k.c * S, k.r * S, (k.c + 1) * S, (k.r + 1) * S}; }
Pt centre_of(Cell k) { return {(k.c + 0.5f) * S, (k.r + 0.5f) * S}; }

void draw_base(Canvas& cv, int seat) {
    const Seat& s = seats[seat];
    const SeatLayout& L = layouts[seat];
    float x0 = float(L.base.c * S), y0 = float(L.base.r * S), side = 6.f * S;
    fill(cv, rect(x0, y0, x0 + side, y0 + side), Linear({0, y0}, {0, y0 + side}, lighter(s.base, 0.1f), s.base));

    // The white court, set in with a soft dark edge below it.
    float in0 = float(S), in1 = 5.f * S;
    // The dark shape is larger by 3 units at the sides, 1 at the top and 6 at the bottom, so once
    // the white court covers it only a rim is left, thickest below.
    fill(cv, rounded_rect(x0 + in0 - 3, y0 + in0 - 1, x0 + in1 + 3, y0 + in1 + 6, corner_radius + 3), alpha(s.dark, 0.55f));
    fill(cv, rounded_rect(x0 + in0, y0 + in0, x0 + in1, y0 + in1, corner_radius),
         Linear({0, y0 + in0}, {0, y0 + in1}, hex(0xFFFFFF), hex(0xF1F3F8)));

    Pt mid{x0 + 3.f * S, y0 + 3.f * S};
    fill(cv, seat_shape(seat, mid, 150.f), alpha(s.base, 0.13f));

    for (int k = 0; k < 4; ++k) {
        Pt c{x0 + float(k % 2 ? 4 * S : 2 * S), y0 + float(k / 2 ? 4 * S : 2 * S)};
        fill(cv, circle({c.x, c.y + 2}, 46), alpha(s.dark, 0.22f));
        fill(cv, circle(c, 45), s.base);
        fill(cv, circle(c, 38), Radial({c.x, c.y - 10}, 44, hex(0xFFFFFF), hex(0xE6E9F0)));
        fill(cv, ring(c, 38, 36), alpha(s.dark, 0.18f));
    }
}

void draw_centre(Canvas& cv) {
    Pt mid{7.5f * S, 7.5f * S};
    for (int i = 0; i < 4; ++i) {
        const SeatLayout& L = layouts[i];
        std::vector<Pt> t;
        for (Pt p : L.tri) t.push_back(p * float(S));
        Pt edge_mid = lerp(t[0], t[1], 0.5f);
        fill(cv, polygon(t), Linear(edge_mid, mid, seats[i].base, lighter(seats[i].base, 0.25f)));
    }
    // Both diagonals go into one mask that is painted once; painted separately, their translucent
    // white would be doubled where they cross. The extra 2 units on each side leave room for half
    // the stroke and its soft edge.
    float a = 6.f * S, b = 9.f * S;
    Mask m = cv.mask({int(a) - 2, int(a) - 2, int(a) + 3 * S + 2, int(a) + 3 * S + 2});
    stroke(m, {{a, a}, {b, b}}, 3.f);
    stroke(m, {{a, b}, {b, a}}, 3.f);
    paint(cv, m, Solid(alpha(hex(0xFFFFFF), 0.85f)));
    fill(cv, circle(mid, 30), alpha(hex(0x000000), 0.10f));
    fill(cv, circle(mid, 27), Radial({mid.x, mid.y - 8}, 30, hex(0xFFFFFF), hex(0xE9ECF3)));
    fill(cv, star(mid, 17, 7.5f, 1.5f), hex(0xFFC107));
}

void draw_grid(Canvas& cv) {
    const Color line = alpha(hex(0x1B2A4A), 0.2f);
    // Lines are 2 units thick, astride a boundary between squares. Their spans stop one unit short
    // of the lines along the arms' edges, so the translucent colour is not laid twice there.
    auto v = [&](int x, int y0, int y1) { fill_rect(cv, {x - 1, y0, x + 1, y1}, line); };
    auto h = [&](int y, int x0, int x1) { fill_rect(cv, {x0, y - 1, x1, y + 1}, line); };
    for (int k = 6; k <= 9; ++k) {
        v(k * S, 0, 6 * S - 1);
        v(k * S, 9 * S + 1, N * S);
        h(k * S, 0, 6 * S - 1);
        h(k * S, 9 * S + 1, N * S);
    }
    for (int k = 1; k <= 6; ++k) {
        h(k * S, 6 * S + 1, 9 * S - 1);
        h((N - k) * S, 6 * S + 1, 9 * S - 1);
        v(k * S, 6 * S + 1, 9 * S - 1);
        v((N - k) * S, 6 * S + 1, 9 * S - 1);
    }
}

Path arrow_shape(Pt c, float angle) {
    // Pointing right, then turned.
    std::vector<Pt> p = {{-24, -7}, {1, -7}, {1, -19}, {25, 0}, {1, 19}, {1, 7}, {-24, 7}};
    // The turn is made about c, so the outline is moved there first. With y down a positive angle
    // turns clockwise, and -pi / 2 makes seat 0's arrow point up.
    for (Pt& q : p) q = q + c;
    return polygon(rounded_polygon(p, 3.f)).transformed(c, angle);
}

void round_corners(Canvas& cv) {
    const float R = corner_radius, W = float(cv.w()), H = float(cv.h());
    struct Corner {
        Pt tip, centre;
        float a0;
    } corners[4] = {{{0, 0}, {R, R}, pi}, {{W, 0}, {W - R, R}, -pi / 2}, {{W, H}, {W - R, H - R}, 0}, {{0, H}, {R, H - R}, pi / 2}};
    for (const Corner& k : corners) {
        std::vector<Pt> p{k.tip};
        auto arc = arc_pts(k.centre, R, k.a0, k.a0 + pi / 2);
        // Tip and arc enclose the sliver outside the rounded corner: at the top left the quarter
        // turn starts at pi, at (0, R), and ends at (R, 0).
        p.insert(p.end(), arc.begin(), arc.end());
        erase(cv, mask_in_bounds(cv, polygon(p)));
    }
}

// The order matters. Coloured squares go under the grid so that its lines show on them, bases and
// centre then cover the halves of the lines that reach into them, and the corners are cut last
// because a later fill would colour them again.
void paint_board(Canvas& cv) {
    fill_rect(cv, {0, 0, cv.w(), cv.h()}, hex(0xFFFFFF));
    for (int i = 0; i < 4; ++i) {
        const SeatLayout& L = layouts[i];
        const Seat& s = seats[i];
        fill_rect(cv, cell_rect(L.start), s.base);
        for (int k = 0; k < 5; ++k)
            fill_rect(cv, cell_rect({L.home0.c + L.step.c * k, L.home0.r + L.step.r * k}), s.base);
    }
    draw_grid(cv);
    for (int i = 0; i < 4; ++i) draw_base(cv, i);
    draw_centre(cv);
    for (int i = 0; i < 4; ++i) {
        const SeatLayout& L = layouts[i];
        Pt sc = centre_of(L.start);
        fill(cv, star({sc.x, sc.y + 1.5f}, 25, 11, 2), alpha(seats[i].dark, 0.45f));
        fill(cv, star(sc, 25, 11, 2), hex(0xFFFFFF));
        fill(cv, star(centre_of(L.star), 25, 11, 2), hex(0xB4BCCB));
        fill(cv, arrow_shape(centre_of(L.entry), L.arrow), seats[i].base);
    }
    round_corners(cv);
}

}  // namespace

void add_board(std::vector<Painter>& out) {
    add_in_bands(out, "board", N * S, N * S, paint_board);
    // The home screen's glimpse: the board painted at the size it is shown
    // at there, turned.
    // Both the painting and the turn go in bands at once: it is on the
    // critical path of the home screen's first frame.
    out.push_back({"board_glimpse", [](float scale, const Fan& fan) {
                       Canvas board(N * S, N * S, scale * board_glimpse_side / float(N * S));
                       draw_in_bands(board, band_count(), fan, paint_board);
                       Canvas turned(board_glimpse_box, board_glimpse_box, scale);
                       draw_in_bands(turned, band_count(), fan,
                                     [&](Canvas& band) { draw_turned(band, board, board_glimpse_turn * pi / 180.f); });
                       return turned.finish();
                   }});
}

}  // namespace art
