// Every picture has a painter of its own; start-up paints only those the
// first screen shows (the engine asks for the rest as they are needed, or has
// them painted ahead on its job pool). make_images paints them all, through
// the fan it is given; the list comes out in the same order every time.
#include "art/internal.h"

#include <algorithm>
#include <thread>

namespace art {

const Seat seats[4] = {
    {"red", hex(0xE53935), hex(0xB71C1C), hex(0xFFCDD2)},
    {"green", hex(0x43A047), hex(0x1B5E20), hex(0xC8E6C9)},
    {"yellow", hex(0xFBC02D), hex(0xE08A00), hex(0xFFF3C4)},
    {"blue", hex(0x1E88E5), hex(0x0D47A1), hex(0xBBDEFB)},
};

int band_count() {
#if defined(__EMSCRIPTEN__)
    return 1;   // the page's few threads paint the pictures themselves
#else
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
#endif
}

void add_in_bands(std::vector<Painter>& out, std::string name, int w, int h, std::function<void(Canvas&)> draw) {
    out.push_back({std::move(name),
                   [w, h, draw = std::move(draw)](float scale, const Fan& fan) {
                       return paint_in_bands(w, h, scale, band_count(), fan, draw);
                   }});
}

std::vector<Painter> painters() {
    std::vector<Painter> out;
    for (auto add_group : {add_board, add_background, add_avatars, add_dice, add_panels, add_pictures, add_icons, add_pawns, add_moments})
        add_group(out);
    return out;
}

std::vector<Image> make_images(float scale, const Fan& fan) {
    const std::vector<Painter> all = painters();
    std::vector<Image> out(all.size());
    fan(all.size(), [&](std::size_t i) { out[i] = {all[i].name, engine::SurfacePtr{all[i].paint(scale, fan)}}; });
    return out;
}

}  // namespace art
