#include "art/app_icon.h"

#include <string_view>

namespace art {

namespace {

SDL_Surface* find(const std::vector<Image>& images, std::string_view name) {
    for (const Image& im : images)
        if (im.name == name) return im.surface.get();
    return nullptr;
}

SDL_Surface* make_surface(int size) { return SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888); }

// The icon drawn at `size` pixels, the pictures scaled to it directly.
SDL_Surface* compose(SDL_Surface* board, SDL_Surface* die, int size, float board_share) {
    SDL_Surface* icon = make_surface(size);
    if (!icon) return nullptr;
    SDL_FillRect(icon, nullptr, 0xFF1B2A6B);
    const int board_side = static_cast<int>(static_cast<float>(size) * board_share), at = (size - board_side) / 2;
    SDL_Rect board_rect{at, at, board_side, board_side};
    SDL_BlitScaled(board, nullptr, icon, &board_rect);
    const int die_side = static_cast<int>(static_cast<float>(size) * 0.26f * board_share / 0.7f);   // 26 % by a board of 70 %
    SDL_Rect die_rect{(size - die_side) / 2, (size - die_side) / 2, die_side, die_side};
    SDL_BlitScaled(die, nullptr, icon, &die_rect);
    return icon;
}

}  // namespace

SDL_Surface* draw_app_icon(const std::vector<Image>& images, int size, float board_share) {
    SDL_Surface* board = find(images, "board");
    SDL_Surface* die = find(images, "dice_6");
    if (!board || !die || size <= 0) return nullptr;
    constexpr int kDrawn = 512;
    SDL_Surface* icon = compose(board, die, size > kDrawn ? size : kDrawn, board_share);
    // Halved (each pixel the mean of about four) until within twice the size,
    // then brought to it: the lines of the board stay lines at 16 pixels.
    engine::SurfacePtr drawn{icon};
    while (drawn && drawn->w != size) {
        const int next = drawn->w / 2 >= size ? drawn->w / 2 : size;
        engine::SurfacePtr smaller{make_surface(next)};
        if (smaller && SDL_SoftStretchLinear(drawn.get(), nullptr, smaller.get(), nullptr) != 0) smaller.reset();
        drawn = std::move(smaller);
    }
    return drawn.release();
}

}  // namespace art
