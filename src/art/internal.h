#pragma once
// Shared by the picture makers of src/art: the seat palette and the makers'
// entry points, each appending its finished images.
#include "art/art.h"
#include "art/canvas.h"
#include "art/shapes.h"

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

// Runs the jobs at the same time, one on the calling thread; falls back to
// running them in turn where no thread can be started.
void run_all(const std::vector<std::function<void()>>& jobs);

inline void keep(std::vector<Image>& out, std::string name, Canvas& cv) { out.push_back({std::move(name), cv.finish()}); }

void make_board(std::vector<Image>& out, float scale);
void make_pawns(std::vector<Image>& out, float scale);
void make_dice(std::vector<Image>& out, float scale);
void make_avatars(std::vector<Image>& out, float scale);
void make_panels(std::vector<Image>& out, float scale);  // panel backs, card shadow
void make_background(std::vector<Image>& out, float scale);
void make_icons(std::vector<Image>& out, float scale);
void make_pictures(std::vector<Image>& out, float scale);  // coin, trophy, shield, arrow, star, burst

}  // namespace art
