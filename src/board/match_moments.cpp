/*
 * Shows a match's passing events and finishing places: a callout pill with a line of text, a flash
 * on a cell, falling confetti, and a veil with a medal over a finished panel. The builder creates
 * these hidden and hands their pointers to the component. An event shows its object, fires its
 * "show" trigger and starts a sequence that hides it again, while the look functions work out
 * scale, fade and motion from the time since that trigger. Confetti and places go through
 * update(), which waits for a clear screen and polls for changed places.
 */
#include "board/match_moments.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "board/board_layout.h"
#include "board/match_board.h"
#include "lang/language.h"
#include "screen/screen_kit.h"

namespace board {

using engine::Object;
using engine::Vec2;

namespace {

// The widest pill, in pixels. say() may narrow it, but positions are clamped with this full width,
// so a pill of any width keeps 20 pixels from the screen's sides.
constexpr float kCalloutW = 640, kCalloutH = 104;

// The callout pops in and fades out at its end.
void install_callout_look(Object& callout) {
    callout.animator().set_look([](const engine::Animator& a, double t, engine::Visual& v) {
        const double age = t - a.trigger_time("show");
        if (age < 0) return;
        // Grows from 0.85 to full size in 0.12 seconds, then holds.
        v.scale = static_cast<float>(0.85 + 0.15 * std::min(1.0, age / 0.12));
        const double left = MatchMoments::kCalloutSeconds - age;
        if (left < 0.3) v.alpha = static_cast<float>(std::max(0.0, left / 0.3));
    });
}

void install_flash_look(Object& flash) {
    flash.animator().set_look([](const engine::Animator& a, double t, engine::Visual& v) {
        const double age = t - a.trigger_time("show");
        if (age < 0) return;
        const double k = std::min(1.0, age / MatchMoments::kFlashSeconds);
        v.scale = static_cast<float>(0.5 + 1.1 * k);
        // The square keeps the flash bright early and drops it late: halfway through, alpha is
        // still 0.75 while the scale has reached 1.05.
        v.alpha = static_cast<float>(1.0 - k * k);
        v.rotation = static_cast<float>(age * 120);
    });
}

// Pieces of confetti fall from above the screen, each at its own pace, drift
// and turning.
void install_confetti_piece_look(Object& piece, Object& rain, int k) {
    // Spreads the pieces over 1000 pixels without a random source, so each run looks the same:
    // piece 2 gives 0.85 and starts at 350, piece 3 wraps from 1.22 to 0.22 and starts at -280.
    const float x0 = -500 + 1000 * std::fmod(0.37f * static_cast<float>(k) + 0.11f, 1.0f);
    const float speed = 900 + 90 * static_cast<float>(k % 5);
    const float delay = 0.12f * static_cast<float>(k % 4);
    // The trigger is fired on the parent, so the pieces read its animator through this pointer;
    // the parent's animator must outlive them.
    const engine::Animator* flags = &rain.animator();
    piece.animator().set_look([flags, x0, speed, delay, k](const engine::Animator&, double t, engine::Visual& v) {
        const double age = t - flags->trigger_time("show") - delay;
        if (age < 0) { v.hidden = true; return; }
        // Measured from the parent at screen height 960, so a piece starts 190 pixels above the
        // top edge, more than half the height of the largest one (340).
        const float y = -1150 + speed * static_cast<float>(age);
        const float x = x0 + 60 * static_cast<float>(std::sin(age * 3 + k));
        v.offset = kit::off(x, y);
        v.rotation = static_cast<float>(age * (k % 2 ? 140 : -110));
        const double left = MatchMoments::kCelebrationSeconds - age;
        if (left < 0.4) v.alpha = static_cast<float>(std::max(0.0, left / 0.4));
    });
}

// The callout's place beside the panel of a board position: above the lower
// panels, below the upper ones, over the board's edge.
Vec2 beside_panel(int board_position) {
    const Vec2 c = panel_centre_px(board_position);
    // Keeps the pill on the 1080 pixel wide screen: the centre stays within 340 to 740, so a panel
    // at 270 gets its callout at 340.
    const float x = std::clamp(c.x, kCalloutW / 2 + 20, 1080 - kCalloutW / 2 - 20);
    return {x, c.y < 960 ? c.y + 170 : c.y - 170};
}

}  // namespace

std::string place_word(int place) {
    switch (place) {
        case 1: return lang::trc("place", "1st");
        case 2: return lang::trc("place", "2nd");
        case 3: return lang::trc("place", "3rd");
        // Also taken by 0 or a negative place, so check for a real place before calling, as
        // update() does.
        default: return lang::trc("place", "4th");
    }
}

std::string medal_picture(int place) { return "medal_" + std::to_string(std::clamp(place, 1, 4)); }

void MatchMoments::say(const std::string& text, Vec2 screen_px) {
    if (!callout) return;
    callout_text->set_text(text);
    // The pill is about as wide as its text (a generous guess by its letters;
    // the text itself is fitted to the pill whatever the guess).
    const float letters = static_cast<float>(std::count_if(text.begin(), text.end(), [](char c) {
        // Skips UTF-8 continuation bytes (10xxxxxx), so an accented letter stored in two bytes
        // counts once.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    // 7 letters give 299, raised to 320; 10 give 380; 20 give 650, cut to 640.
    const float w = std::clamp(letters * 27 + 110, 320.0f, kCalloutW);
    if (auto* box = callout->box()) box->size = kit::size(w, kCalloutH);
    callout_text->text()->fit = kit::size(w - 60, 0).x;
    callout->position = kit::at(screen_px.x, screen_px.y);
    engine::show(callout);
    callout->animator().set_trigger("show");
    // Without this, the hide still pending from an earlier callout would cut the new one short.
    if (callout_hide_) stop_sequence(callout_hide_);
    callout_hide_ = start_sequence(hide_after(callout, kCalloutSeconds));
}

void MatchMoments::capture(Vec2 cell, const std::string& whose) {
    if (flash) {
        flash->set_world_position(cell);
        engine::show(flash);
        flash->animator().set_trigger("show");
        if (flash_hide_) stop_sequence(flash_hide_);
        flash_hide_ = start_sequence(hide_after(flash, kFlashSeconds));
    }
    // Above the cell, kept on the board.
    const Vec2 at{std::clamp(540 + cell.x * kPixelsPerUnit, kCalloutW / 2 + 20, 1080 - kCalloutW / 2 - 20),
                  std::clamp(960 - cell.y * kPixelsPerUnit - 110, 420.0f + kCalloutH, 1500.0f - kCalloutH)};
    // The cell is in world units with y upwards, hence the minus sign in the conversion to pixels
    // around the screen centre (540, 960). The centre ends up 110 pixels above the cell, within
    // 524 to 1396 in height.
    say(lang::fill(lang::tr("{name}'s pawn goes home"), {{"name", whose}}), at);
}

void MatchMoments::lost_turn(int board_position, bool third_six) {
    say(third_six ? lang::tr("Third six: turn lost") : lang::tr("No move"), beside_panel(std::clamp(board_position, 0, 3)));
}

// Only notes the request; update() starts the confetti once no overlay covers the screen's centre.
void MatchMoments::celebrate() { celebration_due_ = true; }

bool MatchMoments::covered_by_overlay() const {
    // Tests the centre point alone: an overlay object that leaves it free does not count, and
    // hitting nothing means uncovered.
    const Object* top = engine().hit_test(kit::at(540, 960));
    return top && &top->scene() == &engine().overlay();
}

engine::Sequence MatchMoments::hide_after(Object* o, double seconds) {
    // The object must still exist when the wait ends, as the pointer is used again then.
    co_await engine::wait_real(seconds);
    engine::hide(o);
}

void MatchMoments::update() {
    if (celebration_due_ && confetti && !covered_by_overlay()) {
        celebration_due_ = false;
        engine::show(confetti);
        confetti->animator().set_trigger("show");
        if (confetti_hide_) stop_sequence(confetti_hide_);
        // Pieces start up to 0.36 seconds late and fade out by their own age, so the extra 0.4
        // lets the last one finish.
        confetti_hide_ = start_sequence(hide_after(confetti, kCelebrationSeconds + 0.4));
    }
    if (!place_at) return;
    for (int j = 0; j < 4; ++j) {
        const int place = std::max(0, place_at(j));
        // Objects are touched only when a place changes. A return to 0 counts as a change and
        // hides medal and veil again.
        if (place == shown_place_[static_cast<std::size_t>(j)]) continue;
        shown_place_[static_cast<std::size_t>(j)] = place;
        Object* m = medal[static_cast<std::size_t>(j)];
        if (!m) continue;
        m->active = place > 0;
        // Only the medal is checked for null, so veil and text must be set along with it, as the
        // builder does.
        finished_veil[static_cast<std::size_t>(j)]->active = place > 0;
        if (place > 0) {
            m->set_sprite(medal_picture(place));
            medal_text[static_cast<std::size_t>(j)]->set_text(place_word(place));
        }
    }
}

void MatchMoments::dump(nlohmann::json& out) const {
    out["callout"] = callout && callout->active ? callout_text->text()->text : "";
    out["places"] = shown_place_;
    out["celebrating"] = confetti && confetti->active;
}

MatchMoments& build_match_moments(engine::Scene& s) {
    Object& root = s.create("moments");
    auto& moments = root.add_component<MatchMoments>();

    for (int j = 0; j < 4; ++j) {
        const Vec2 c = panel_centre_px(j);
        Object& veil = s.create("finished_veil_" + std::to_string(j), &root);
        veil.position = kit::at(c.x, c.y);
        // Smaller depths lie in front: the veil covers the panel (-1) and the dice container
        // (-1.2), and the medal at -1.8 lies over the veil.
        veil.depth = -1.7f;
        veil.renderer = engine::BoxRenderer{kit::size(500, 190), engine::rgb(0x2A3050, 170), px(32)};
        veil.active = false;
        moments.finished_veil[static_cast<std::size_t>(j)] = &veil;
        Object& m = kit::sprite(s, "place_medal_" + std::to_string(j), &root, "medal_1", kit::at(c.x + 160, c.y - 4),
                                kit::size(150, 150));
        m.depth = -1.8f;
        m.active = false;
        Object& t = kit::label(s, "place_text_" + std::to_string(j), &m, "", kit::off(0, -8), 36, kit::color::ink, true);
        t.text()->fit = kit::size(70, 0).x;
        t.depth = -0.01f;
        moments.medal[static_cast<std::size_t>(j)] = &m;
        moments.medal_text[static_cast<std::size_t>(j)] = &t;
    }

    Object& flash = kit::sprite(s, "capture_flash", &root, "capture_flash", {0, 0}, kit::size(260, 260));
    flash.depth = 2;   // in front of the pawns (at the cells' depth), behind the panels
    flash.active = false;
    install_flash_look(flash);
    moments.flash = &flash;

    Object& callout = s.create("callout", &root);
    callout.renderer = engine::BoxRenderer{kit::size(kCalloutW, kCalloutH), engine::rgb(0x0E1640, 235), px(52)};
    callout.depth = -5;
    callout.active = false;
    install_callout_look(callout);
    Object& text = kit::label(s, "callout_text", &callout, "", {0, 0}, 40, kit::color::white, true);
    text.text()->fit = kit::size(kCalloutW - 60, 0).x;
    text.depth = -0.01f;
    moments.callout = &callout;
    moments.callout_text = &text;

    Object& rain = s.create("confetti", &root);
    rain.position = kit::at(540, 960);
    rain.depth = -52;   // over the game-over panel
    rain.active = false;
    for (int k = 0; k < 14; ++k) {
        // Sides run 220, 260, 300, 340 in step with the start delay, so the largest pieces set off
        // last.
        const float side = 220 + 40 * static_cast<float>(k % 4);
        Object& piece = kit::sprite(s, "confetti_" + std::to_string(k), &rain, "confetti", {0, 0}, kit::size(side, side));
        piece.depth = -0.01f * static_cast<float>(k);
        install_confetti_piece_look(piece, rain, k);
    }
    moments.confetti = &rain;
    return moments;
}

}  // namespace board
