// Pawns, bases, player panels and the turn indicator carry the seat's shape as
// well as its colour (circle red, triangle green, square yellow, diamond
// blue), so that a player who cannot tell the colours apart still can. The
// pictures are read back pixel by pixel and compared with the four shapes;
// the turn indicator is read through the real match screens.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cmath>

#include "app/script_runner.h"
#include "art/art.h"
#include "art/seat_shape.h"
#include "board/match_board.h"
#include "engine/log.h"
#include "robust_support.h"

namespace {

const char* const kSeat[4] = {"red", "green", "yellow", "blue"};
const char* const kShape[4] = {"circle", "triangle", "square", "diamond"};

struct Rgba {
    int r, g, b, a;
};
Rgba pixel(const SDL_Surface* s, int x, int y) {
    const auto p = static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255), int(p >> 24)};
}
int luma(Rgba c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

// Where a picture shows a shape: its centre and size as the art draws it, the
// turn of the shape, the part of the picture the shape may show in, and which
// pixels carry it.
struct Spot {
    art::Pt centre;
    float size;
    float angle_of_seat[4];
    std::function<bool(int x, int y)> counts;      // inside the part looked at
    std::function<bool(int x, int y)> carries;     // the pixel shows the shape
};

// How well the shape seat `k` would draw over `spot` matches what the picture
// shows: intersection over union of the two pixel sets within the part.
float overlap(const SDL_Surface* s, const Spot& spot, int k) {
    art::Mask m(0, 0, s->w, s->h);
    art::rasterize(art::seat_shape(k, spot.centre, spot.size).transformed(spot.centre, spot.angle_of_seat[k]), m);
    int both = 0, either = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            if (!spot.counts(x, y)) continue;
            const bool drawn = m.at(x, y) > 0.5f, shown = spot.carries(x, y);
            both += drawn && shown;
            either += drawn || shown;
        }
    return either ? static_cast<float>(both) / either : 0.f;
}

// The shape a picture shows: the best match, by a clear margin.
void expect_shape(const SDL_Surface* s, const Spot& spot, int seat, const std::string& what) {
    std::array<float, 4> fit{};
    for (int k = 0; k < 4; ++k) fit[k] = overlap(s, spot, k);
    const int best = static_cast<int>(std::max_element(fit.begin(), fit.end()) - fit.begin());
    float second = 0;
    for (int k = 0; k < 4; ++k)
        if (k != best) second = std::max(second, fit[k]);
    EXPECT_EQ(kShape[best], std::string(kShape[seat])) << what << " fits " << fit[0] << " " << fit[1] << " " << fit[2]
                                                       << " " << fit[3];
    EXPECT_GT(fit[best], 0.8f) << what;
    EXPECT_GT(fit[best] - second, 0.03f) << what;
}

class ShapeArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        images_ = new std::vector<art::Image>(art::make_images());
    }
    static void TearDownTestSuite() {
        delete images_;
    }
    static const SDL_Surface* get(const std::string& name) {
        for (auto& im : *images_)
            if (im.name == name) return im.surface.get();
        return nullptr;
    }
    static std::vector<art::Image>* images_;
};
std::vector<art::Image>* ShapeArt::images_ = nullptr;

TEST_F(ShapeArt, EveryPawnCarriesItsSeatsShapeOnItsHead) {
    for (int seat = 0; seat < 4; ++seat) {
        const SDL_Surface* s = get(std::string("pawn_") + kSeat[seat]);
        ASSERT_NE(s, nullptr);
        // The shape is pure white on the head (centre 64, 42.5; 33 across).
        Spot spot{{64, 42.5f}, 33, {0, 0, 0, 0},
                  [](int x, int y) { return std::hypot(x - 64.0, y - 42.5) < 24; },
                  [s](int x, int y) {
                      const Rgba c = pixel(s, x, y);
                      return c.a == 255 && std::min({c.r, c.g, c.b}) >= 235;
                  }};
        expect_shape(s, spot, seat, std::string("pawn_") + kSeat[seat]);
    }
}

TEST_F(ShapeArt, EveryBaseCarriesItsSeatsShapeInItsCourt) {
    const SDL_Surface* b = get("board");
    ASSERT_NE(b, nullptr);
    const int base[4][2] = {{0, 9}, {9, 9}, {9, 0}, {0, 0}};   // top-left square of each base, 72 px a square
    for (int seat = 0; seat < 4; ++seat) {
        const float cx = base[seat][0] * 72 + 216.f, cy = base[seat][1] * 72 + 216.f;
        // The shape tints the white court; the four base spots lie over it and are left out.
        auto off_the_spots = [cx, cy](int x, int y) {
            if (std::fabs(x - cx) > 140 || std::fabs(y - cy) > 140) return false;
            for (int k = 0; k < 4; ++k)
                if (std::hypot(x - (cx + (k % 2 ? 72 : -72)), y - (cy + (k / 2 ? 72 : -72))) < 52) return false;
            return true;
        };
        Spot spot{{cx, cy}, 150, {0, 0, 0, 0}, off_the_spots, [b](int x, int y) {
                      const Rgba c = pixel(b, x, y);
                      // The court itself is white to a faint blue grey (channels at most 7 apart).
                      return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) >= 10;
                  }};
        expect_shape(b, spot, seat, std::string("base of ") + kSeat[seat]);
    }
}

TEST_F(ShapeArt, EveryPlayerPanelCarriesItsSeatsShape) {
    for (int seat = 0; seat < 4; ++seat) {
        const SDL_Surface* s = get(std::string("panel_back_") + kSeat[seat]);
        ASSERT_NE(s, nullptr);
        // A faint white watermark at the right end. The panel's own shading
        // runs top to bottom only, so each row's colour far from the mark is
        // the ground the mark is measured against.
        Spot spot{{438, 99}, 210, {-0.26f, -0.26f, -0.26f, 0},
                  [](int x, int y) { return x >= 300 && x < 490 && y >= 12 && y < 175; },
                  [s](int x, int y) {
                      // The mark is white at 14 %: it lifts the ground by that share of what is left to white.
                      const int ground = luma(pixel(s, 150, y));
                      return luma(pixel(s, x, y)) - ground >= 0.07 * (255 - ground);
                  }};
        expect_shape(s, spot, seat, std::string("panel_back_") + kSeat[seat]);
    }
}

// ---------------------------------------------------------------------------
// The turn indicator.

struct TurnCase {
    const char* scene;
    int colour;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.scene << " colour " << c.colour; }

class TurnShape : public ::testing::TestWithParam<TurnCase> {};

// Which shape the badge shows, at which board position ("" / -1 when none).
std::pair<std::string, int> badge(engine::Engine& e) {
    std::string shown;
    int position = -1;
    const double now = e.clock().seconds();
    engine::Object* b = e.find_object("turn_shape");
    if (!b) return {"no badge", -1};
    engine::Visual bv;
    b->animator().apply(now, bv);
    if (bv.hidden) return {"", -1};
    for (int k = 0; k < 4; ++k) {
        engine::Object* o = e.find_object(std::string("turn_shape_") + kShape[k]);
        if (!o) return {"no shape " + std::string(kShape[k]), -1};
        engine::Visual v;
        o->animator().apply(now, v);
        if (v.hidden) continue;
        shown += (shown.empty() ? "" : "+") + std::string(kShape[k]);
        // The badge stands on the top edge of the panel it names.
        for (int p = 0; p < 4; ++p) {
            const engine::Vec2 c = board::panel_centre_px(p);
            const engine::Vec2 at = e.world_to_screen(o->world_position() + v.offset);
            if (std::fabs(at.x - c.x) < 1 && std::fabs(at.y - (c.y - 88)) < 1) position = p;
        }
    }
    return {shown, position};
}

TEST_P(TurnShape, TheBadgeShowsTheShapeOfTheSeatOnTurnOnItsPanel) {
    const TurnCase c = GetParam();
    robust::QuietLog quiet;
    TempFolder dir;
    Game game(headless_game_options(dir.path(), 5, true));
    engine::Engine& e = game.engine();
    ComputerMatch::my_player_id = LocalMatch::my_player_id = c.colour;
    ComputerMatch::number_of_player = LocalMatch::number_of_player = 4;
    game.open(c.scene);
    e.run_for(0.1);
    // The configured seat is on turn, at board position 0.
    EXPECT_EQ(badge(e), std::make_pair(std::string(kShape[c.colour - 1]), 0));
    // Its roll shows no badge while the dice roll; a roll without a move hands the turn on.
    ASSERT_TRUE(run_script_text(game, "dice 3\ntap dice_container" + std::to_string(c.colour), "roll").ok);
    e.run_for(0.1);
    EXPECT_EQ(badge(e).first, "");
    const int next = c.colour % 4 + 1;
    auto on_turn = [&] {
        if (auto* gm = ComputerMatch::gm) return gm->player_turn == next && gm->rolling_dice;
        auto* gm = LocalMatch::gm;
        return gm->player_turn == next && gm->rolling_dice;
    };
    for (int f = 0; f < 600 && !on_turn(); ++f) e.frame();
    ASSERT_TRUE(on_turn());
    e.frame();   // the controller's next update raises the indicator's flag
    EXPECT_EQ(badge(e), std::make_pair(std::string(kShape[next - 1]), 1));
    // On screen: white in the middle of the badge, its dark ring around it.
    const std::string shot = dir.file("turn.png");
    ASSERT_TRUE(e.screenshot(shot));
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    const engine::Vec2 panel = board::panel_centre_px(1);
    const Rgba middle = pixel(png, static_cast<int>(panel.x), static_cast<int>(panel.y - 88));
    const Rgba ring = pixel(png, static_cast<int>(panel.x), static_cast<int>(panel.y - 88 - 34));
    SDL_FreeSurface(png);
    EXPECT_GE(std::min({middle.r, middle.g, middle.b}), 235);
    EXPECT_LE(std::max({ring.r, ring.g, ring.b}), 80);
}

INSTANTIATE_TEST_SUITE_P(Matches, TurnShape,
                         ::testing::Values(TurnCase{"2Player_AI", 1}, TurnCase{"2Player_AI", 2}, TurnCase{"2Player_AI", 3},
                                           TurnCase{"2Player_AI", 4}, TurnCase{"4Player_Online", 1},
                                           TurnCase{"4Player_Online", 3}),
                         [](const auto& info) {
                             return std::string(info.param.scene[0] == '2' ? "computer" : "local") + "_colour" +
                                    std::to_string(info.param.colour);
                         });

}  // namespace
