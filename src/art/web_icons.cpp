// web_icons DIR: the icons of the browser build's web app manifest, the game's
// own icon (art/app_icon.h) at 192 and 512 pixels (icon-192.png, icon-512.png),
// and the maskable one that a launcher cuts to its own shape, with the whole
// board inside the circle every shape keeps (icon-maskable-512.png).
#include "art/app_icon.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool write_icon(const std::vector<art::Image>& images, int size, float board_share, const std::string& path) {
    const engine::SurfacePtr icon{art::draw_app_icon(images, size, board_share)};
    if (!icon) return false;
    const bool ok = IMG_SavePNG(icon.get(), path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "web_icons: cannot write %s: %s\n", path.c_str(), SDL_GetError());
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
    bool ok = true;
    for (int size : {192, 512}) ok = ok && write_icon(images, size, 0.7f, dir + "/icon-" + std::to_string(size) + ".png");
    ok = ok && write_icon(images, 512, 0.56f, dir + "/icon-maskable-512.png");
    if (!ok) std::fprintf(stderr, "web_icons: the icons could not be drawn\n");
    return ok ? 0 : 1;
}
