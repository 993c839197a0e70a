// Every picture has a painter of its own; start-up paints only those the
// first screen shows (the engine asks for the rest as they are needed, or has
// them painted ahead on a worker). make_images paints them all at once on
// several threads; the list comes out in the same order every time.
#include "art/internal.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

namespace art {

const Seat seats[4] = {
    {"red", hex(0xE53935), hex(0xB71C1C), hex(0xFFCDD2)},
    {"green", hex(0x43A047), hex(0x1B5E20), hex(0xC8E6C9)},
    {"yellow", hex(0xFBC02D), hex(0xE08A00), hex(0xFFF3C4)},
    {"blue", hex(0x1E88E5), hex(0x0D47A1), hex(0xBBDEFB)},
};

void run_all(const std::vector<std::function<void()>>& jobs) {
    std::vector<std::thread> threads;
    std::vector<std::size_t> inline_jobs;
    for (std::size_t i = 1; i < jobs.size(); ++i) {
        try {
            threads.emplace_back(jobs[i]);
        } catch (const std::system_error&) {
            inline_jobs.push_back(i);
        }
    }
    if (!jobs.empty()) jobs[0]();
    for (std::size_t i : inline_jobs) jobs[i]();
    for (auto& t : threads) t.join();
}

void draw_in_bands(Canvas& cv, int bands, const std::function<void(Canvas&)>& draw) {
    bands = std::clamp(bands, 1, std::max(1, cv.band_y1() - cv.band_y0()));
    if (bands == 1) {
        draw(cv);
        return;
    }
    std::vector<std::function<void()>> jobs;
    const int from = cv.band_y0(), rows = cv.band_y1() - cv.band_y0();
    for (int i = 0; i < bands; ++i) {
        const int y0 = from + rows * i / bands, y1 = from + rows * (i + 1) / bands;
        jobs.push_back([&cv, &draw, y0, y1] {
            Canvas band(cv, y0, y1);
            draw(band);
        });
    }
    run_all(jobs);
}

void paint_bands(Canvas& cv, int bands, const std::function<void(Canvas&)>& draw) {
    draw_in_bands(cv, bands, [&](Canvas& band) {
        draw(band);
        band.straighten();
    });
    cv.straight_ = true;
}

SDL_Surface* paint_in_bands(int w, int h, float scale, int bands, const std::function<void(Canvas&)>& draw) {
    Canvas cv(w, h, scale);
    paint_bands(cv, bands, draw);
    return cv.finish();
}

bool paint_in_bands_into(int w, int h, float scale, int bands, const std::function<void(Canvas&)>& draw, SDL_Surface* into) {
    if (!Canvas::fits(w, h, scale, into)) return false;
    Canvas cv(w, h, scale, into);
    paint_bands(cv, bands, draw);
    return true;
}

int band_count() {
#if defined(__EMSCRIPTEN__)
    return 1;   // the page's few threads are the painters' own
#else
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
#endif
}

void add_in_bands(std::vector<Painter>& out, std::string name, int w, int h, std::function<void(Canvas&)> draw) {
    auto shared = std::make_shared<const std::function<void(Canvas&)>>(std::move(draw));
    out.push_back({std::move(name),
                   [w, h, shared](float scale) { return paint_in_bands(w, h, scale, band_count(), *shared); },
                   canvas_size(w, h),
                   [w, h, shared](float scale, SDL_Surface* into) {
                       return paint_in_bands_into(w, h, scale, band_count(), *shared, into);
                   }});
}

std::vector<Painter> painters() {
    std::vector<Painter> out;
    for (auto add_group : {add_board, add_background, add_avatars, add_dice, add_panels, add_pictures, add_icons, add_pawns, add_moments})
        add_group(out);
    return out;
}

std::vector<Image> make_images(float scale) {
    const std::vector<Painter> all = painters();
    std::vector<Image> out(all.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < all.size();) out[i] = {all[i].name, all[i].paint(scale)};
    };
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    run_all(std::vector<std::function<void()>>(threads, work));
    return out;
}

}  // namespace art
