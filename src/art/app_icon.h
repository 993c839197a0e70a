#pragma once
// The game's own icon, drawn from its pictures: the board on the night blue
// with a die on it, the board 70 % of the side (a maskable icon, which a
// launcher cuts to its own shape, has it at 56 %: its corners on the circle of
// 80 % that every shape keeps).
#include <SDL.h>

#include <vector>

#include "art/art.h"

namespace art {

// A size x size picture (ARGB), smoothed down from a large one so that the
// small sizes of a desktop's menu stay clear; nullptr when the board or the
// die is not among `images` or a surface cannot be made. The caller frees it.
SDL_Surface* draw_app_icon(const std::vector<Image>& images, int size, float board_share = 0.7f);

}  // namespace art
