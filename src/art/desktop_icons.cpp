// desktop_icons DIR NAME: the game's own icon (art/app_icon.h) in the sizes of
// a desktop's icon theme, as DIR/16x16/apps/NAME.png ... DIR/512x512/apps/NAME.png,
// the layout of share/icons/hicolor that the install copies it into.
#include "art/app_icon.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: desktop_icons DIR NAME\n");
        return 2;
    }
    std::vector<art::Image> images = art::make_images();
    bool ok = true;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string side = std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
        const std::string path = (folder / (std::string(argv[2]) + ".png")).string();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const engine::SurfacePtr icon{art::draw_app_icon(images, size)};
        if (!icon || IMG_SavePNG(icon.get(), path.c_str()) != 0) {
            std::fprintf(stderr, "desktop_icons: cannot write %s: %s\n", path.c_str(), icon ? SDL_GetError() : "no icon");
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
