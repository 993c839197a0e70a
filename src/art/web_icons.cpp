// web_icons DIR: the icons of the browser build's web app manifest, drawn from the
// game's own pictures: the board on the night blue with a die on it, at 192 and
// 512 pixels (icon-192.png, icon-512.png). The board keeps inside the middle 80%,
// so a launcher that cuts the icon to a circle (a maskable icon) keeps all of it.
#include "art/art.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

bool write_icon(const std::map<std::string, SDL_Surface*>& pictures, int size, const std::string& path) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return false;
    SDL_FillRect(icon, nullptr, 0xFF1B2A6B);
    const int board = size * 7 / 10, at = (size - board) / 2;
    SDL_Rect board_rect{at, at, board, board};
    SDL_BlitScaled(pictures.at("board"), nullptr, icon, &board_rect);
    const int die = size * 26 / 100;
    SDL_Rect die_rect{(size - die) / 2, (size - die) / 2, die, die};
    SDL_BlitScaled(pictures.at("dice_6"), nullptr, icon, &die_rect);
    const bool ok = IMG_SavePNG(icon, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "web_icons: cannot write %s: %s\n", path.c_str(), SDL_GetError());
    SDL_FreeSurface(icon);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_icons DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    std::vector<art::Image> images = art::make_images();
    std::map<std::string, SDL_Surface*> pictures;
    for (const auto& im : images) pictures[im.name] = im.surface;
    bool ok = pictures.count("board") && pictures.count("dice_6");
    if (!ok) std::fprintf(stderr, "web_icons: the board or the die picture is missing\n");
    for (int size : {192, 512})
        ok = ok && write_icon(pictures, size, dir + "/icon-" + std::to_string(size) + ".png");
    for (auto& im : images) SDL_FreeSurface(im.surface);
    return ok ? 0 : 1;
}
