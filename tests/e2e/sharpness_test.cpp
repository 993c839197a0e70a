// The screen drawn at the size it is shown at: a phone's small or dense
// screen, a small desktop window. The board's grid lines between the track's
// squares must be there in the pixels at every size, one device pixel at the
// least, where a picture drawn at 1080 x 1920 and scaled down loses them.
#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "match_fixture.h"
#include "screen/game_screen.h"

namespace {

struct Size { int w, h; int picture_w, picture_h; };

class Sharpness : public ::testing::TestWithParam<Size> {};

// The white square column left of the top arm's home column: from its top
// down to the middle, squares of 72 board units with a grey line between each
// two. Walks down the picture's pixels there and returns the rows where the
// colour leaves the white of the squares, as runs [first, last].
std::vector<std::pair<int, int>> lines_down_the_arm(const std::vector<std::uint32_t>& px, int w, float board_x,
                                                     float board_y, float board_px) {
    const float unit = board_px / (15 * 72.0f);             // pixels a board unit
    const int x = static_cast<int>(board_x + (6 * 72 + 10) * unit);   // clear of the column's edge and its star
    const int y0 = static_cast<int>(board_y + 36 * unit), y1 = static_cast<int>(board_y + (5 * 72 + 36) * unit);
    std::vector<std::pair<int, int>> runs;
    for (int y = y0; y <= y1; ++y) {
        const std::uint32_t p = px[static_cast<std::size_t>(y) * w + x];
        const int darkest = std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
        if (darkest > 235) continue;
        if (!runs.empty() && runs.back().second == y - 1) runs.back().second = y;
        else runs.push_back({y, y});
    }
    return runs;
}

}  // namespace

TEST_P(Sharpness, TheBoardsGridLinesAreInThePixels) {
    const Size size = GetParam();
    GameOptions o = headless_game_options(fresh_data_dir(), 3, /*draw=*/true);
    o.engine.output_width = size.w;
    o.engine.output_height = size.h;
    Game game(o);
    game.open("2Player_AI");
    engine::Engine& e = game.engine();
    e.draw_frame();
    engine::Renderer2D& r = *e.renderer();
    ASSERT_EQ(r.width(), size.picture_w);
    ASSERT_EQ(r.height(), size.picture_h);
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(r.read_pixels(px));

    const engine::Object* board = e.find_object("board");
    ASSERT_NE(board, nullptr);
    const engine::ScreenRect b = r.screen_rect(e.camera(), *board);   // on the logical screen
    const float k = r.scale();
    const auto runs = lines_down_the_arm(px, r.width(), b.x * k, b.y * k, b.w * k);
    // Five lines, each where its square ends (within a pixel), each at most a
    // few pixels thick: squares of white between them.
    ASSERT_EQ(runs.size(), 5u) << size.w << "x" << size.h;
    const float unit = b.w * k / (15 * 72.0f);
    for (int i = 0; i < 5; ++i) {
        const float at = b.y * k + (i + 1) * 72 * unit;
        EXPECT_LE(std::fabs((runs[i].first + runs[i].second + 1) / 2.0f - at), 1.5f) << "line " << i;
        EXPECT_LE(runs[i].second - runs[i].first + 1, std::max(2, static_cast<int>(std::ceil(2 * unit)) + 1)) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Sharpness,
                         ::testing::Values(Size{kScreenWidth, kScreenHeight, kScreenWidth, kScreenHeight},
                                           Size{360, 640, 360, 640},     // a small phone at one pixel a point
                                           Size{540, 960, 540, 960},     // the desktop window's first size
                                           Size{1242, 2208, 1242, 2208},   // 414 x 736 points at three pixels a point
                                           Size{800, 450, 253, 450}),    // landscape: the portrait picture's size
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });
