#include "art/seat_shape.h"

namespace art {

Path seat_shape(int shape, Pt c, float size) {
    float h = size * 0.5f;
    switch (shape) {
    case 0:
        return circle(c, h * 0.92f);
    case 1: {
        // Equilateral, centred on its centroid; pulled down a little so it sits optically centred.
        float r = h * 1.08f;
        Pt cc{c.x, c.y + h * 0.1f};
        return polygon(rounded_polygon({polar(cc, r, -pi / 2), polar(cc, r, pi / 6), polar(cc, r, 5 * pi / 6)}, size * 0.08f));
    }
    case 2:
        return rounded_rect(c.x - h * 0.8f, c.y - h * 0.8f, c.x + h * 0.8f, c.y + h * 0.8f, size * 0.1f);
    default:
        return polygon(rounded_polygon({{c.x, c.y - h}, {c.x + h, c.y}, {c.x, c.y + h}, {c.x - h, c.y}}, size * 0.08f));
    }
}

}  // namespace art
