// Start-up cost matters, so the picture makers (independent of each other,
// each with its own surfaces) run on threads of their own; the list comes out
// in the same order every time.
#include "art/internal.h"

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

std::vector<Image> make_images(float scale) {
    using Maker = void (*)(std::vector<Image>&, float);
    static constexpr Maker makers[] = {make_board, make_background, make_avatars, make_dice,
                                       make_panels, make_pictures,   make_icons,   make_pawns};
    constexpr std::size_t n = std::size(makers);
    std::vector<std::vector<Image>> parts(n);
    std::vector<std::function<void()>> jobs;
    for (std::size_t i = 0; i < n; ++i) jobs.push_back([&parts, i, scale] { makers[i](parts[i], scale); });
    run_all(jobs);
    std::vector<Image> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace art
