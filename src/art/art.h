#pragma once
// Every picture and sound of the game, drawn and synthesised by code (each
// when first wanted). Nothing is loaded from files.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/job_pool.h"
#include "engine/sdl_handles.h"

struct SDL_Surface;

namespace art {

// ARGB8888 surface with straight (not premultiplied) alpha, owned.
struct Image {
    std::string name;
    engine::SurfacePtr surface;
};

// Runs job(i) for every i < count, each once, and returns when all are
// done: in turn, or at once on the engine's job pool.
using engine::Fan;
using engine::in_turn;

// One picture's painter, at `scale` pixels a unit of the game's 1080 x 1920
// screen: the size the screen is shown at, so that the pictures are drawn
// there pixel for pixel. Painters are independent of each other: any of them
// may run on any thread, in any order, at the same time as others. A large
// picture is painted in parts at once through the Fan given.
struct Painter {
    std::string name;
    std::function<SDL_Surface*(float scale, const Fan& fan)> paint;   // a new surface (see Image)
};

// "background": the screens' background, a gradient with faint shapes,
// painted at a quarter of the size it is shown at (`background_scale` of the
// scale asked for): nothing in it is sharp, and it is drawn filtered.
constexpr float background_scale = 0.25f;

// "board_glimpse": the board as the home screen shows it, `board_glimpse_side`
// units a side (of the 1080 x 1920 screen), turned anticlockwise by
// `board_glimpse_turn` degrees, in a square picture of `board_glimpse_box`
// units a side (the turned board's bounds, rounded up to keep the centre).
constexpr int board_glimpse_side = 330;
constexpr float board_glimpse_turn = 8;
constexpr int board_glimpse_box = 374;

// Every picture of the game, those most likely wanted soon first.
std::vector<Painter> painters();
// Every picture painted at `scale`, in the order of painters(), through `fan`.
std::vector<Image> make_images(float scale = 1.f, const Fan& fan = in_turn);

struct Sound {
    std::vector<std::int16_t> samples;  // mono
    int rate = 44100;
};

enum SoundIndex { sound_dice = 0, sound_step = 1, sound_capture = 2, sound_home = 3, sound_match_over = 4 };
constexpr int sound_count = 5;

std::vector<Sound> make_sounds();

}  // namespace art
