#pragma once
// Shared by the picture makers of src/art: the seat palette and the makers'
// entry points, each appending the painters of its pictures.
#include "art/art.h"
#include "art/seat_shape.h"
#include "engine/canvas.h"
#include "engine/shapes.h"

#include <functional>
#include <string>
#include <vector>

namespace art {

// Seats in player-id order: red, green, yellow, blue; seat i has shape i.
struct Seat {
    const char* name;
    Color base, dark, light;
};
extern const Seat seats[4];

// A small fixed hash in [0, 1): scattered details come out the same on every run.
inline float hash01(int i) {
    std::uint32_t x = std::uint32_t(i) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return float(x & 0xFFFFFF) / float(0x1000000);
}

// A picture of w x h that `draw` paints on a canvas of its own, at the scale asked for.
inline void add(std::vector<Painter>& out, std::string name, int w, int h, std::function<void(Canvas&)> draw) {
    out.push_back({std::move(name),
                   [w, h, draw = std::move(draw)](float scale, const Fan&) {
                       Canvas cv(w, h, scale);
                       draw(cv);
                       return cv.finish();
                   }});
}
// The same for a large picture whose `draw` blurs nothing: painted in bands
// at once through the painter's Fan (see Canvas).
void add_in_bands(std::vector<Painter>& out, std::string name, int w, int h, std::function<void(Canvas&)> draw);
// How many bands a large picture is painted in at once.
int band_count();

void add_board(std::vector<Painter>& out);
void add_pawns(std::vector<Painter>& out);
void add_dice(std::vector<Painter>& out);
void add_avatars(std::vector<Painter>& out);
void add_panels(std::vector<Painter>& out);  // panel backs, card shadow
void add_background(std::vector<Painter>& out);
void add_icons(std::vector<Painter>& out);
void add_pictures(std::vector<Painter>& out);  // coin, trophy, shield, arrow, star, burst
void add_moments(std::vector<Painter>& out);   // medals, capture flash, pointing hand, confetti

}  // namespace art
