// Ten round avatar pictures: simple friendly characters on coloured discs,
// transparent outside the disc.
#include "art/internal.h"

namespace art {

namespace {

using Pts = std::vector<Pt>;

// blush is partly transparent, so cheeks tint the fur or skin beneath instead of covering it.
const Color ink = hex(0x2B2230), white = hex(0xFFFFFF), blush = hex(0xFF8A80, 0.45f);
constexpr Pt mid{80, 80};
// The canvas is 160 units square with its centre at 80, so this radius leaves one unit free all
// round for the disc's edge.
constexpr float disc_r = 79;

void stroke_paint(Canvas& cv, const Pts& p, float w, Color c) {
    Mask m = cv.mask();
    stroke(m, p, w);
    paint(cv, m, Solid(c));
}

// The highlight sits up and to the left, as y grows downwards: for r = 6 it is a disc of radius
// 2.1, moved 2.1 both ways.
void dot_eye(Canvas& cv, Pt c, float r) {
    fill(cv, circle(c, r), ink);
    fill(cv, circle({c.x - r * 0.35f, c.y - r * 0.35f}, r * 0.35f), white);
}

void big_eye(Canvas& cv, Pt c, float r, float pupil, Color iris = ink) {
    fill(cv, circle(c, r), white);
    fill(cv, circle({c.x, c.y + r * 0.1f}, pupil), iris);
    // Only a light iris gets a separate pupil. The default ink is too dark to pass 0.8 and stays
    // one disc; the cat's green passes and gets an ink pupil of 8 x 0.55 = 4.4.
    if (iris.r + iris.g + iris.b > 0.8f) fill(cv, circle({c.x, c.y + r * 0.1f}, pupil * 0.55f), ink);
    fill(cv, circle({c.x - pupil * 0.35f, c.y - pupil * 0.3f}, pupil * 0.32f), white);
}

// `c` is the centre of the circle, not of the mouth, whose lowest point lies r below it: the boy's
// is at 100 + 13 = 113. `open` is the share of a half circle, centred straight down; 0.75 runs
// from 22.5 to 157.5 degrees.
void smile(Canvas& cv, Pt c, float r, float w = 4.5f, float open = 0.75f) {
    stroke_paint(cv, arc_pts(c, r, pi * (0.5f - open * 0.5f), pi * (0.5f + open * 0.5f)), w, ink);
}

void cheeks(Canvas& cv, Pt a, Pt b, float r) {
    soft_ellipse(cv, a, r, r * 0.7f, blush, 0.6f);
    soft_ellipse(cv, b, r, r * 0.7f, blush, 0.6f);
}

Path tri(Pt a, Pt b, Pt c, float r) { return polygon(rounded_polygon({a, b, c}, r)); }

void boy(Canvas& cv) {
    // Like the other characters, drawn from back to front. The shoulders are centred below the
    // canvas, so only their top, from y = 124, can show; add_avatars trims what leaves the disc.
    fill(cv, ellipse({80, 168}, 58, 44), hex(0xFFB74D));
    // The ears come before the face, which then hides their inner halves.
    fill(cv, circle({36, 90}, 9), hex(0xF2B48C));
    fill(cv, circle({124, 90}, 9), hex(0xF2B48C));
    fill(cv, circle({80, 88}, 44), Radial({70, 74}, 60, hex(0xFFD9B8), hex(0xF4B994)));
    Mask hair = cv.mask_of(ellipse({80, 70}, 47, 34));
    // Cutting a lower oval out of the cap leaves the hairline. The side lock is added after the
    // cut, so it is not cut away, and before the paint, so one gradient runs over both.
    hair.subtract(cv.mask_of(ellipse({90, 92}, 50, 26)));
    rasterize(tri({40, 62}, {70, 44}, {52, 80}, 4), hair);
    paint(cv, hair, Linear({0, 36}, {0, 90}, hex(0x6D4C41), hex(0x4E342E)));
    dot_eye(cv, {64, 92}, 5.5f);
    dot_eye(cv, {96, 92}, 5.5f);
    cheeks(cv, {54, 104}, {106, 104}, 8);
    smile(cv, {80, 100}, 13);
}

void girl(Canvas& cv) {
    const Color hair_top = hex(0x8D5A3B), hair_bottom = hex(0x6A3F27);
    // The long hair lies behind everything, so it is painted before body and face; the fringe
    // later repeats its two colours to match.
    fill(cv, rounded_rect(32, 62, 128, 150, 40), Linear({0, 62}, {0, 150}, hair_top, hair_bottom));
    fill(cv, ellipse({80, 168}, 54, 40), hex(0x7E57C2));
    fill(cv, circle({80, 92}, 42), Radial({70, 78}, 58, hex(0xFFE0C4), hex(0xF6BE9A)));
    // The fringe sweeps to one side: a cap cut by an off-centre oval.
    Mask hair = cv.mask_of(ellipse({80, 78}, 49, 40));
    hair.subtract(cv.mask_of(ellipse({92, 108}, 46, 36)));
    paint(cv, hair, Linear({0, 38}, {0, 100}, hair_top, hair_bottom));
    fill(cv, circle({116, 52}, 12), hex(0xFF4081));
    fill(cv, circle({116, 52}, 5), hex(0xFFC1D6));
    dot_eye(cv, {64, 96}, 5.5f);
    dot_eye(cv, {96, 96}, 5.5f);
    cheeks(cv, {55, 108}, {105, 108}, 8);
    smile(cv, {80, 104}, 11);
}

void cat(Canvas& cv) {
    const Color fur = hex(0xFFA040), dark = hex(0xE07B1A);
    // Ears and their pink insides come before the head, which covers their bases.
    fill(cv, tri({26, 26}, {70, 50}, {34, 84}, 8), fur);
    fill(cv, tri({134, 26}, {90, 50}, {126, 84}, 8), fur);
    fill(cv, tri({34, 38}, {60, 54}, {40, 74}, 5), hex(0xFFB3B3));
    fill(cv, tri({126, 38}, {100, 54}, {120, 74}, 5), hex(0xFFB3B3));
    fill(cv, ellipse({80, 96}, 54, 46), Radial({66, 78}, 70, lighter(fur, 0.25f), fur));
    // The stripes lean inwards going down: the left one runs from x = 68 to 70.4.
    for (float dx : {-12.f, 0.f, 12.f}) stroke_paint(cv, {{80 + dx, 52}, {80 + dx * 0.8f, 64}}, 4, dark);
    fill(cv, ellipse({80, 114}, 26, 18), hex(0xFFF3E0));
    big_eye(cv, {60, 92}, 11, 8, hex(0x8BC34A));
    big_eye(cv, {100, 92}, 11, 8, hex(0x8BC34A));
    fill(cv, tri({73, 104}, {87, 104}, {80, 111}, 2.5f), hex(0xF06292));
    stroke_paint(cv, {{80, 111}, {80, 116}}, 2.5f, ink);
    // Two small arcs, 6 units either side of the centre line, make the muzzle's mouth under the
    // short line from the nose. The bear, panda and rabbit use the same scheme.
    smile(cv, {74, 114}, 6, 2.5f, 0.6f);
    smile(cv, {86, 114}, 6, 2.5f, 0.6f);
    // The sign mirrors the whiskers: -1 runs from x = 50 out to 28, +1 from 110 to 132.
    for (float s : {-1.f, 1.f}) {
        stroke_paint(cv, {{80 + s * 30, 110}, {80 + s * 52, 104}}, 2.2f, alpha(hex(0x5D4037), 0.8f));
        stroke_paint(cv, {{80 + s * 30, 116}, {80 + s * 52, 118}}, 2.2f, alpha(hex(0x5D4037), 0.8f));
    }
}

void bear(Canvas& cv) {
    const Color fur = hex(0xA1887F), light = hex(0xE6CFC2);
    for (float x : {40.f, 120.f}) {
        fill(cv, circle({x, 50}, 20), fur);
        fill(cv, circle({x, 50}, 11), light);
    }
    fill(cv, circle({80, 94}, 54), Radial({66, 76}, 72, lighter(fur, 0.2f), darker(fur, 0.1f)));
    // The muzzle has to follow the head and precede nose and mouth, or one would hide the other.
    fill(cv, ellipse({80, 114}, 26, 20), light);
    fill(cv, ellipse({80, 104}, 10, 7), ink);
    stroke_paint(cv, {{80, 110}, {80, 117}}, 3, ink);
    smile(cv, {73, 116}, 7, 3, 0.55f);
    smile(cv, {87, 116}, 7, 3, 0.55f);
    dot_eye(cv, {60, 86}, 6.5f);
    dot_eye(cv, {100, 86}, 6.5f);
    cheeks(cv, {48, 104}, {112, 104}, 8);
}

void panda(Canvas& cv) {
    const Color black = hex(0x2E2A33);
    fill(cv, circle({40, 48}, 19), black);
    fill(cv, circle({120, 48}, 19), black);
    fill(cv, ellipse({80, 94}, 56, 50), Radial({66, 76}, 80, white, hex(0xE4E6EE)));
    // The eye patches turn about their own centres by opposite angles; both signs must change
    // together to keep the face symmetrical.
    fill(cv, ellipse({58, 92}, 14, 18).transformed({58, 92}, 0.6f), black);
    fill(cv, ellipse({102, 92}, 14, 18).transformed({102, 92}, -0.6f), black);
    // Drawn by hand because dot_eye's ink disc would hardly show on the black patches. The pupils
    // sit one unit nearer the nose, at 61 and 99 inside eyes at 60 and 100.
    fill(cv, circle({60, 90}, 5.5f), white);
    fill(cv, circle({100, 90}, 5.5f), white);
    fill(cv, circle({61, 91}, 3.5f), black);
    fill(cv, circle({99, 91}, 3.5f), black);
    fill(cv, ellipse({80, 110}, 9, 6), black);
    smile(cv, {74, 116}, 6, 3, 0.55f);
    smile(cv, {86, 116}, 6, 3, 0.55f);
    cheeks(cv, {44, 112}, {116, 112}, 8);
}

void fox(Canvas& cv) {
    const Color fur = hex(0xFF7A2E);
    fill(cv, tri({28, 20}, {70, 52}, {30, 80}, 7), fur);
    fill(cv, tri({132, 20}, {90, 52}, {130, 80}, 7), fur);
    fill(cv, tri({34, 32}, {58, 52}, {38, 70}, 4), hex(0x4E342E));
    fill(cv, tri({126, 32}, {102, 52}, {122, 70}, 4), hex(0x4E342E));
    Path head = ellipse({80, 84}, 56, 38);
    // The snout joins the head's path, so a single fill shades both with no seam between them. The
    // cheeks below are joined the same way.
    head.add(tri({26, 88}, {134, 88}, {80, 140}, 14));
    fill(cv, head, Radial({66, 70}, 80, lighter(fur, 0.2f), darker(fur, 0.05f)));
    Path cheek = tri({28, 92}, {80, 100}, {80, 138}, 12);
    cheek.add(tri({132, 92}, {80, 100}, {80, 138}, 12));
    fill(cv, cheek, hex(0xFFF8F0));
    dot_eye(cv, {60, 86}, 6);
    dot_eye(cv, {100, 86}, 6);
    fill(cv, ellipse({80, 128}, 9, 6.5f), ink);
}

void frog(Canvas& cv) {
    const Color skin = hex(0x5BBF5F);
    // The bumps go under the head and the eyes on top of it; painting the eyes before the head
    // would cover their lower parts.
    fill(cv, circle({52, 64}, 22), skin);
    fill(cv, circle({108, 64}, 22), skin);
    fill(cv, ellipse({80, 104}, 60, 42), Radial({64, 88}, 80, lighter(skin, 0.2f), darker(skin, 0.1f)));
    big_eye(cv, {52, 62}, 14, 8);
    big_eye(cv, {108, 62}, 14, 8);
    cheeks(cv, {40, 110}, {120, 110}, 10);
    smile(cv, {80, 96}, 28, 5, 0.6f);
    fill(cv, circle({72, 92}, 2.5f), darker(skin, 0.4f));
    fill(cv, circle({88, 92}, 2.5f), darker(skin, 0.4f));
}

void rabbit(Canvas& cv) {
    const Color fur = hex(0xF5F5FA), pink = hex(0xFFB3C6);
    fill(cv, ellipse({60, 44}, 14, 36).transformed({60, 44}, -0.15f), fur);
    fill(cv, ellipse({100, 44}, 14, 36).transformed({100, 44}, 0.15f), fur);
    // The pink insides take the same angles as the ears around them, so change both pairs
    // together. The head, whose top is at y = 58, later hides the ears' roots.
    fill(cv, ellipse({60, 46}, 7, 26).transformed({60, 46}, -0.15f), pink);
    fill(cv, ellipse({100, 46}, 7, 26).transformed({100, 46}, 0.15f), pink);
    fill(cv, circle({80, 104}, 46), Radial({68, 88}, 64, white, hex(0xE2E4EC)));
    dot_eye(cv, {62, 98}, 6);
    dot_eye(cv, {98, 98}, 6);
    fill(cv, tri({73, 108}, {87, 108}, {80, 115}, 3), pink);
    smile(cv, {74, 117}, 6, 3, 0.55f);
    smile(cv, {86, 117}, 6, 3, 0.55f);
    // One white block with a thin line down it reads as two teeth. It starts at y = 121, above the
    // mouth's lowest point at 123, so it must come after the smiles.
    fill(cv, rounded_rect(74, 121, 86, 131, 2), white);
    stroke_paint(cv, {{80, 122}, {80, 130}}, 1.5f, hex(0xC5C8D3));
    cheeks(cv, {50, 114}, {110, 114}, 8);
}

void robot(Canvas& cv) {
    stroke_paint(cv, {{80, 50}, {80, 30}}, 5, hex(0xB0BEC5));
    fill(cv, circle({80, 28}, 8), hex(0xFFEB3B));
    // The side pieces reach x = 36 while the head starts at 34, so the overlap leaves no gap.
    fill(cv, rounded_rect(24, 76, 36, 112, 5), hex(0x90A4AE));
    fill(cv, rounded_rect(124, 76, 136, 112, 5), hex(0x90A4AE));
    fill(cv, rounded_rect(34, 50, 126, 136, 22), Linear({0, 50}, {0, 136}, hex(0xECEFF1), hex(0xB0BEC5)));
    fill(cv, rounded_rect(44, 66, 116, 104, 14), hex(0x263238));
    for (float x : {64.f, 96.f}) {
        // The glow comes first and the bright disc on top, both over the dark screen.
        soft_ellipse(cv, {x, 85}, 14, 14, alpha(hex(0x18FFFF), 0.45f), 1.f);
        fill(cv, circle({x, 85}, 7), hex(0x84FFFF));
    }
    // Bars 6 units wide, 12 apart, centred on x = 80: the first covers 59 to 65, the last 95 to
    // 101.
    for (float x : {62.f, 74.f, 86.f, 98.f}) fill(cv, rounded_rect(x - 3, 114, x + 3, 126, 2), hex(0x78909C));
}

void owl(Canvas& cv) {
    const Color fur = hex(0x8D6E63), face = hex(0xEFE3DA);
    fill(cv, tri({26, 30}, {62, 52}, {34, 72}, 6), fur);
    fill(cv, tri({134, 30}, {98, 52}, {126, 72}, 6), fur);
    fill(cv, ellipse({80, 100}, 58, 56), Radial({66, 80}, 80, lighter(fur, 0.2f), darker(fur, 0.1f)));
    Path belly = ellipse({80, 140}, 34, 28);
    fill(cv, belly, lighter(fur, 0.45f));
    // The pale discs overlap by 2 units at the middle, and with the eyes' radius of 15 they leave
    // a rim of 8. The beak is painted later, over the place where they meet.
    fill(cv, circle({58, 88}, 23), face);
    fill(cv, circle({102, 88}, 23), face);
    big_eye(cv, {58, 88}, 15, 9);
    big_eye(cv, {102, 88}, 15, 9);
    fill(cv, tri({72, 104}, {88, 104}, {80, 118}, 3), hex(0xFFB300));
    // Here smile draws feather marks on the belly, not a mouth.
    for (float x : {66.f, 80.f, 94.f}) smile(cv, {x, 134}, 6, 2.5f, 0.7f);
}

// `bg` is a plain RGB number, turned into a colour when painted. `draw` holds no state, which lets
// painters run on several threads at once.
struct Avatar {
    std::uint32_t bg;
    void (*draw)(Canvas&);
};

// The position is the number in the picture's name: avatar_0 is the boy, avatar_9 the owl.
// Reordering changes which character a name shows, and an entry left out would leave a null `draw`
// to be called.
const Avatar avatars[10] = {
    {0x42A5F5, boy},  {0xF06292, girl},  {0x26A69A, cat},    {0x9CCC65, bear}, {0xAB47BC, panda},
    {0x3F51B5, fox},  {0xFFCA28, frog},  {0xFF7043, rabbit}, {0xEF5350, robot}, {0x29B6F6, owl},
};

}  // namespace

void add_avatars(std::vector<Painter>& out) {
    for (int i = 0; i < 10; ++i) {
        // `i` is captured by value, because the painter runs after this loop has ended.
        add(out, "avatar_" + std::to_string(i), 160, 160, [i](Canvas& cv) {
            Color bg = hex(avatars[i].bg);
            fill(cv, circle(mid, disc_r), Radial({80, 30}, 140, lighter(bg, 0.25f), darker(bg, 0.1f)));
            avatars[i].draw(cv);
            // Everything outside the disc is erased after the character is drawn, since shoulders
            // and the like run past it: the boy's ellipse reaches down to y = 212.
            Mask outside = cv.mask_of(rect(0, 0, 160, 160));
            outside.subtract(cv.mask_of(circle(mid, disc_r)));
            erase(cv, outside);
            // The rim comes last, so it lies over the character as well; it covers radius 75 to
            // 79, just inside the cut edge.
            fill(cv, ring(mid, disc_r, disc_r - 4), alpha(white, 0.35f));
        });
    }
}

}  // namespace art
