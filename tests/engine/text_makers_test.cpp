// The text makers: every job made once, on a thread with a layout of its
// own, and handed back on the asking thread in order; the threads' faces,
// once open, are kept, so that a later frame opens none.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/text_makers.h"

using namespace engine;

TEST(TextMakers, MakeEveryJobOnceEachWithItsThreadsLayoutAndHandThemBackInOrder) {
    TextMakers makers(LUDO_ASSET_DIR, 3);
    makers.settle();
    const int opened = TextLayout::faces_opened();
    constexpr std::size_t kJobs = 48;
    const std::thread::id asker = std::this_thread::get_id();
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<int> made(kJobs, 0);
        std::vector<std::size_t> handed;
        std::mutex m;
        std::map<TextLayout*, std::set<std::thread::id>> users;
        makers.run(
            kJobs,
            [&](TextLayout& layout, std::size_t i) {
                // Latin texts of both weights, outlined and not, at sizes the frame changes.
                const std::string text = "Play " + std::to_string(i * 7 + frame);
                SDL_Surface* s = layout.render(text, 30 + static_cast<int>(i % 5) * 4, i % 2 == 0, static_cast<int>(i % 3),
                                               0, TextLayout::Align::Center, 0xFFFFFFFFu);
                std::lock_guard lock(m);
                ++made[i];
                users[&layout].insert(std::this_thread::get_id());
                EXPECT_NE(s, nullptr) << i;
                SDL_FreeSurface(s);
            },
            [&](std::size_t i) {
                EXPECT_EQ(std::this_thread::get_id(), asker);
                std::lock_guard lock(m);
                EXPECT_EQ(made[i], 1) << "job " << i << " handed back before it was made, or made twice";
                handed.push_back(i);
            });
        for (std::size_t i = 0; i < kJobs; ++i) EXPECT_EQ(made[i], 1) << i;
        std::vector<std::size_t> in_order(kJobs);
        for (std::size_t i = 0; i < kJobs; ++i) in_order[i] = i;
        EXPECT_EQ(handed, in_order);
        for (const auto& [layout, threads] : users) EXPECT_EQ(threads.size(), 1u) << "a layout used on several threads";
    }
    EXPECT_EQ(TextLayout::faces_opened(), opened) << "a frame opened fonts the threads had open already";
}
