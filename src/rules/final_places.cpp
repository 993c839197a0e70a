/*
 * Ranks the seats of a match: finished seats keep the place they earned, and the rest are numbered
 * on from there by cells walked.
 */
#include "rules/final_places.h"

#include <algorithm>

namespace rules {

std::vector<FinalPlace> final_places(const std::array<int, 4>& win, const std::array<int, 4>& progress,
                                     const std::vector<int>& turn_order) {
    std::vector<int> finished, playing;
    for (int id : turn_order) {
        if (id < 1 || id > 4) continue;
        (win[static_cast<std::size_t>(id - 1)] >= 1 ? finished : playing).push_back(id);
    }
    std::sort(finished.begin(), finished.end(),
              [&](int a, int b) { return win[static_cast<std::size_t>(a - 1)] < win[static_cast<std::size_t>(b - 1)]; });
    // Stable, so equal progress keeps turn order: with seat 2 finished first and seats 3, 4, 1 at
    // 40, 90, 40 cells, places 2, 3, 4 go to seats 4, 3, 1.
    std::stable_sort(playing.begin(), playing.end(), [&](int a, int b) {
        return progress[static_cast<std::size_t>(a - 1)] > progress[static_cast<std::size_t>(b - 1)];
    });
    std::vector<FinalPlace> out;
    for (int id : finished) out.push_back({id, win[static_cast<std::size_t>(id - 1)]});
    int next = static_cast<int>(finished.size());
    for (int id : playing) out.push_back({id, ++next});
    return out;
}

}  // namespace rules
