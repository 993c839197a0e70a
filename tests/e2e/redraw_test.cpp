// The frame a player sees does not depend on how much of it was drawn again.
// A four-seat match against the computer is played (the human seat taps its
// dice and then a pawn that can move, wherever they are shown); the game's own
// renderer draws only what changed, and frame after frame its picture is
// compared pixel for pixel with the whole frame drawn from scratch by a plain
// renderer. First as a headless run draws, only now and then when someone
// looks (everything between those frames played but not drawn), then every
// frame.
#include <SDL.h>

#include <cstring>
#include <memory>

#include "art/art.h"
#include "engine/renderer2d.h"
#include "match_fixture.h"
#include "screen/game_screen.h"

namespace {

// Whole frames: no layer cache, no skipped frames, no partial redraws.
struct WholeFrames {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<engine::Renderer2D> renderer;

    WholeFrames() {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        renderer = std::make_unique<engine::Renderer2D>(sdl, kScreenWidth, kScreenHeight, kPixelsPerUnit,
                                                        LUDO_ASSET_DIR, engine::Renderer2D::Options{});
        for (art::Image& image : art::make_images()) renderer->add_image(image.name, image.surface.release());
    }
    ~WholeFrames() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    // The frame the engine shows, drawn whole.
    std::vector<std::uint32_t> draw(engine::Engine& e) {
        const std::vector<engine::Scene*> scenes = e.loaded_scenes();
        renderer->draw(scenes, e.camera(), e.clock().seconds());
        renderer->draw({&e.overlay()}, e.camera(), e.clock().seconds(), false);
        if (!e.note().empty()) renderer->draw_note(e.note());
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(renderer->read_pixels(pixels));
        return pixels;
    }
};

std::string first_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    std::size_t n = 0, first = a.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            if (!n++) first = i;
        }
    if (!n) return "";
    return std::to_string(n) + " pixels differ, the first at x " + std::to_string(first % kScreenWidth) +
           " y " + std::to_string(first / kScreenWidth);
}

class Redraw : public MatchFixture {
protected:
    // The human seat's part, as a player would play it: the dice when it may
    // roll, then the first pawn that can move.
    void play_human() {
        auto& g = gm();
        const int me = ComputerMatch::my_player_id;
        if (!g.game_continue || g.player_turn != me || !g.turn_complete) return;
        engine::Engine& e = engine();
        if (g.rolling_dice && !g.rolling_complete) {
            e.inject_tap(e.world_to_screen(g.objects.container[me - 1]->world_position()));
            return;
        }
        if (g.move_id != me || !g.rolling_complete || !g.manual_turn) return;
        for (int k = 0; k < 4; ++k)
            if (pawn(me, k).can_move_with(g.dice_value)) {
                e.inject_tap(e.world_to_screen(pawn(me, k).object().world_position()));
                return;
            }
    }
    std::vector<std::uint32_t> shown() {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(engine().renderer()->read_pixels(pixels));
        return pixels;
    }
};

}  // namespace

TEST_F(Redraw, PartialRedrawsShowTheSamePixelsAsWholeFramesThroughAPlayedMatch) {
    start(1, 4, 1, 5, /*draw=*/true);
    run("place 1 0 10\nplace 1 1 10\nplace 2 0 14\nplace 2 1 14\nplace 2 2 14\nplace 3 0 20\nplace 4 0 8\n");
    WholeFrames whole;
    engine::Renderer2D& r = *engine().renderer();

    // Headless: a frame is drawn only when it is looked at.
    const std::uint64_t finished_before = r.frames_drawn();
    int looked = 0, turns = 0, on_turn = gm().player_turn;
    auto count_turns = [&] {
        if (gm().player_turn != on_turn) ++turns;
        on_turn = gm().player_turn;
    };
    for (int frame = 0; frame < 900; ++frame) {
        play_human();
        engine().frame();
        count_turns();
        if (frame % 61 != 0) continue;
        ASSERT_EQ(r.frames_drawn(), finished_before + looked) << "frames were drawn that nobody looked at";
        engine().draw_frame();
        ++looked;
        const std::string diff = first_difference(shown(), whole.draw(engine()));
        ASSERT_EQ(diff, "") << "headless frame " << frame;
    }

    // Every frame drawn, each compared.
    engine().set_draw_every_frame(true);
    int partial = 0, skipped = 0;
    for (int frame = 0; frame < 600; ++frame) {
        play_human();
        engine().frame();
        count_turns();
        const auto& damage = r.last_damage();
        if (damage.empty()) ++skipped;
        else if (damage.size() > 1 || damage[0].x1 - damage[0].x0 < kScreenWidth ||
                 damage[0].y1 - damage[0].y0 < kScreenHeight)
            ++partial;
        const std::string diff = first_difference(shown(), whole.draw(engine()));
        ASSERT_EQ(diff, "") << "frame " << frame << ", " << damage.size() << " rectangles drawn";
    }
    // The match went round the seats, and the shortcuts were taken.
    EXPECT_GE(turns, 8);
    EXPECT_GT(partial, 100);
    EXPECT_GT(skipped, 10);
}
