// White glyph icons on transparent ground, 128 x 128, to be tinted when drawn.
// Each glyph is built as one coverage mask (shapes united, holes cut) and
// painted once, so overlapping parts never double their alpha.
#include "art/internal.h"

namespace art {

namespace {

using Pts = std::vector<Pt>;

// Starts a fresh mask holding one open polyline of width w; callers may stroke or rasterize more
// into the result before it is painted.
Mask line(const Canvas& cv, Pts p, float w) {
    Mask m = cv.mask();
    stroke(m, p, w);
    return m;
}

// Shared by the two sound icons, so the speaker stays put when one replaces the other. It ends at
// x = 64, leaving the right half for the waves or the cross.
Pts speaker() { return rounded_polygon({{20, 50}, {40, 50}, {64, 28}, {64, 100}, {40, 78}, {20, 78}}, 4); }

Mask icon_menu(const Canvas& cv) {
    Mask m = cv.mask();
    for (float y : {36.f, 64.f, 92.f}) stroke(m, {{28, y}, {100, y}}, 14);
    return m;
}

Mask icon_close(const Canvas& cv) {
    Mask m = cv.mask();
    stroke(m, {{36, 36}, {92, 92}}, 15);
    stroke(m, {{92, 36}, {36, 92}}, 15);
    return m;
}

// Angle 0 points right, so arcs from -0.9 to 0.9 radians open away from the speaker. Both share
// one centre, which keeps the waves concentric.
Mask icon_sound_on(const Canvas& cv) {
    Mask m = cv.mask_of(polygon(speaker()));
    stroke(m, arc_pts({66, 64}, 17, -0.9f, 0.9f), 10);
    stroke(m, arc_pts({66, 64}, 34, -0.9f, 0.9f), 10);
    return m;
}

Mask icon_sound_off(const Canvas& cv) {
    Mask m = cv.mask_of(polygon(speaker()));
    stroke(m, {{80, 50}, {106, 78}}, 10);
    stroke(m, {{106, 50}, {80, 78}}, 10);
    return m;
}

Mask icon_settings(const Canvas& cv) {
    Path gear = circle({64, 64}, 38);
    for (int k = 0; k < 8; ++k) {
        // Every tooth is built at the right-hand side and then turned about the centre by k
        // eighths of a circle. Its root at x = 90 lies inside the disc, whose edge is at 102, so
        // no gap shows between them.
        Path tooth = polygon(rounded_polygon({{90, 53}, {111, 56}, {111, 72}, {90, 75}}, 3));
        gear.add(tooth.transformed({64, 64}, float(k) * pi / 4));
    }
    Mask m = cv.mask_of(gear);
    m.subtract(cv.mask_of(circle({64, 64}, 16)));
    return m;
}

Mask icon_help(const Canvas& cv) {
    // The arc runs from the left over the top to the lower right (2.3 pi), and the two points
    // added below carry the same stroke into the stem.
    Pts p = arc_pts({64, 46}, 23, pi, 2.3f * pi);
    p.push_back({64, 76});
    p.push_back({64, 82});
    Mask m = line(cv, p, 14);
    rasterize(circle({64, 104}, 9), m);
    return m;
}

Mask icon_share(const Canvas& cv) {
    Mask m = cv.mask();
    stroke(m, {{88, 32}, {38, 64}, {88, 96}}, 8);
    rasterize(circle({88, 32}, 15), m);
    rasterize(circle({38, 64}, 15), m);
    rasterize(circle({88, 96}, 15), m);
    return m;
}

Mask icon_home(const Canvas& cv) {
    Mask m = cv.mask_of(polygon(rounded_polygon({{64, 16}, {114, 62}, {14, 62}}, 6)));
    rasterize(rounded_rect(30, 54, 98, 110, 7), m);
    // The door reaches 111, one unit past the wall's bottom at 110, so the cut opens through the
    // lower edge.
    m.subtract(cv.mask_of(rounded_rect(54, 76, 74, 111, 4)));
    return m;
}

Mask icon_back(const Canvas& cv) {
    Mask m = line(cv, {{30, 64}, {102, 64}}, 14);
    stroke(m, {{60, 34}, {30, 64}, {60, 94}}, 14);
    return m;
}

Mask icon_lock(const Canvas& cv) {
    // The arc ends at x = 64 - 22 = 42 and 64 + 22 = 86, so the legs drop straight down. They stop
    // at y = 64, below the body's top at 58, which hides their ends.
    Pts shackle{{42, 64}};
    Pts arc = arc_pts({64, 46}, 22, pi, 2 * pi);
    shackle.insert(shackle.end(), arc.begin(), arc.end());
    shackle.push_back({86, 64});
    Mask m = line(cv, shackle, 12);
    rasterize(rounded_rect(26, 58, 102, 112, 12), m);
    Mask hole = cv.mask_of(circle({64, 80}, 8));
    rasterize(rounded_rect(60, 80, 68, 97, 3), hole);
    m.subtract(hole);
    return m;
}

Mask icon_play(const Canvas& cv) { return cv.mask_of(polygon(rounded_polygon({{38, 24}, {106, 64}, {38, 104}}, 9))); }

// Head and shoulders: the body is the upper half of an ellipse centred on the base line y1. For y0
// = 74 and y1 = 114 the ellipse spans 74 to 154, and the rectangle keeps 74 to 114.
Mask person(const Canvas& cv, Pt head, float hr, float x0, float x1, float y0, float y1) {
    Mask m = cv.mask_of(circle(head, hr));
    Mask bodym = cv.mask_of(ellipse({(x0 + x1) * 0.5f, y1}, (x1 - x0) * 0.5f, y1 - y0));
    bodym.intersect(cv.mask_of(rounded_rect(x0 - 1, y0, x1 + 1, y1, 6)));
    m.unite(bodym);
    return m;
}

Mask icon_users(const Canvas& cv) {
    Mask back = person(cv, {84, 38}, 15, 60, 112, 60, 98);
    Mask front = person(cv, {50, 48}, 18, 16, 84, 74, 114);
    // The front figure grown by 6 units on each side. It is cut from the back figure before the
    // front one is united; cutting afterwards would erase the front one too.
    Mask gap = person(cv, {50, 48}, 24, 10, 90, 68, 120);
    back.subtract(gap);
    back.unite(front);
    return back;
}

Mask icon_robot(const Canvas& cv) {
    Mask m = cv.mask_of(rounded_rect(26, 42, 102, 104, 16));
    stroke(m, {{64, 42}, {64, 24}}, 6);
    rasterize(circle({64, 20}, 8), m);
    rasterize(rounded_rect(14, 60, 28, 86, 5), m);
    rasterize(rounded_rect(100, 60, 114, 86, 5), m);
    // Eyes and mouth are gathered in one mask and cut last, after the parts of the head are
    // united.
    Mask holes = cv.mask_of(circle({49, 66}, 9));
    rasterize(circle({79, 66}, 9), holes);
    rasterize(rounded_rect(48, 83, 80, 91, 4), holes);
    m.subtract(holes);
    return m;
}

Mask icon_stats(const Canvas& cv) {
    Mask m = cv.mask_of(rounded_rect(20, 66, 42, 104, 5));
    rasterize(rounded_rect(53, 42, 75, 104, 5), m);
    rasterize(rounded_rect(86, 20, 108, 104, 5), m);
    stroke(m, {{16, 114}, {112, 114}}, 7);
    return m;
}

Mask icon_edit(const Canvas& cv) {
    // Drawn lying flat with its tip at the left, then turned an eighth anticlockwise, which brings
    // the tip to the lower left.
    Path pencil = polygon(rounded_polygon({{8, 64}, {30, 52}, {88, 52}, {88, 76}, {30, 76}}, 2));
    pencil.add(rounded_rect(95, 52, 118, 76, 6));
    Mask m = cv.mask_of(pencil.transformed({64, 64}, -pi / 4));
    return m;
}

Mask icon_mail(const Canvas& cv) {
    Mask m = cv.mask_of(rounded_rect(16, 30, 112, 98, 12));
    m.subtract(cv.mask_of(rounded_rect(26, 40, 102, 88, 4)));
    // The flap must follow the cut above, which would otherwise erase it inside the frame.
    stroke(m, {{24, 40}, {64, 70}, {104, 40}}, 10);
    return m;
}

Mask icon_video(const Canvas& cv) {
    Mask m = cv.mask_of(rounded_rect(14, 36, 84, 92, 13));
    rasterize(polygon(rounded_polygon({{88, 56}, {114, 38}, {114, 90}, {88, 72}}, 5)), m);
    return m;
}

// A globe: its rim, a meridian and the equator with two parallels.
Mask icon_globe(const Canvas& cv) {
    Mask m = cv.mask_of(circle({64, 64}, 50));
    m.subtract(cv.mask_of(circle({64, 64}, 41)));
    // Hollowed in a mask of its own, so the cut cannot touch the rim.
    Mask meridian = cv.mask_of(ellipse({64, 64}, 22, 50));
    meridian.subtract(cv.mask_of(ellipse({64, 64}, 14, 42)));
    m.unite(meridian);
    stroke(m, {{18, 64}, {110, 64}}, 8);
    Mask parallels = line(cv, {{26, 40}, {102, 40}}, 7);
    stroke(parallels, {{26, 88}, {102, 88}}, 7);
    // Clipped to radius 44, between the rim's 41 and 50, so the parallels end within the rim.
    // Clipping m itself would trim the rim.
    parallels.intersect(cv.mask_of(circle({64, 64}, 44)));
    m.unite(parallels);
    stroke(m, {{64, 14}, {64, 114}}, 8);
    return m;
}

Mask icon_plus(const Canvas& cv) {
    Mask m = line(cv, {{64, 28}, {64, 100}}, 16);
    stroke(m, {{28, 64}, {100, 64}}, 16);
    return m;
}

Mask icon_minus(const Canvas& cv) { return line(cv, {{28, 64}, {100, 64}}, 16); }
Mask icon_check(const Canvas& cv) { return line(cv, {{26, 66}, {52, 92}, {102, 38}}, 16); }
Mask icon_chevron_down(const Canvas& cv) { return line(cv, {{30, 48}, {64, 82}, {98, 48}}, 15); }

}  // namespace

void add_icons(std::vector<Painter>& out) {
    struct Entry {
        const char* name;
        // Takes the canvas as const: a glyph function only returns coverage, and the painting is
        // left to the painter below.
        Mask (*draw)(const Canvas&);
    };
    static const Entry entries[] = {
        {"icon_menu", icon_menu},         {"icon_close", icon_close},   {"icon_sound_on", icon_sound_on},
        {"icon_sound_off", icon_sound_off}, {"icon_settings", icon_settings}, {"icon_help", icon_help},
        {"icon_share", icon_share},       {"icon_home", icon_home},     {"icon_back", icon_back},
        {"icon_lock", icon_lock},         {"icon_play", icon_play},     {"icon_users", icon_users},
        {"icon_robot", icon_robot},       {"icon_stats", icon_stats},   {"icon_edit", icon_edit},
        {"icon_mail", icon_mail},         {"icon_video", icon_video},   {"icon_globe", icon_globe},   {"icon_plus", icon_plus},
        {"icon_minus", icon_minus},       {"icon_check", icon_check},   {"icon_chevron_down", icon_chevron_down},
    };
    for (const Entry& e : entries)
        add(out, e.name, 128, 128, [draw = e.draw](Canvas& cv) { paint(cv, draw(cv), Solid(hex(0xFFFFFF))); });
}

}  // namespace art
