#pragma once
// Every picture and sound of the game, drawn and synthesised by code when the
// program starts. Nothing is loaded from files.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace art {

// ARGB8888 surface with straight (not premultiplied) alpha; the caller owns it
// and frees it with SDL_FreeSurface.
struct Image {
    std::string name;
    SDL_Surface* surface = nullptr;
};

// At `scale` pixels a unit of the game's 1080 x 1920 screen: the size the
// screen is shown at, so that the pictures are drawn there pixel for pixel.
std::vector<Image> make_images(float scale = 1.f);

struct Sound {
    std::vector<std::int16_t> samples;  // mono
    int rate = 44100;
};

enum SoundIndex { sound_dice = 0, sound_step = 1, sound_capture = 2, sound_home = 3, sound_match_over = 4 };

std::vector<Sound> make_sounds();

}  // namespace art
