#pragma once
// The game's own icon, drawn from its pictures: the board on the night blue
// with a die on it. The board keeps inside the middle 80%, so a launcher that
// cuts the icon to a circle (a maskable icon) keeps all of it.
#include <SDL.h>

#include <vector>

#include "art/art.h"

namespace art {

// A size x size picture (ARGB), smoothed down from a large one so that the
// small sizes of a desktop's menu stay clear; nullptr when the board or the
// die is not among `images` or a surface cannot be made. The caller frees it.
SDL_Surface* draw_app_icon(const std::vector<Image>& images, int size);

}  // namespace art
