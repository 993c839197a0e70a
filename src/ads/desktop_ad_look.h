#pragma once
// How the game's own advertisements look on the desktop: a full-screen
// advertisement of the game (interstitial and rewarded share it) and the
// banner strip. Every one is marked "Advertisement" and
// shows the game's board and a line about the game.
#include <functional>

#include "ads/banner_view.h"
#include "engine/engine.h"

namespace ads::look {

struct FullScreenAd {
    engine::Object* view = nullptr;
    engine::Object* close = nullptr;       // "ad_close"
    engine::Object* countdown = nullptr;   // rewarded: the chip that counts down
    engine::Object* countdown_text = nullptr;
    engine::Object* progress = nullptr;    // rewarded: a fill bar over the countdown
};

enum class FullScreenKind { Interstitial, Rewarded };

// `name` is the view's object name ("ad_interstitial", "ad_rewarded"). A
// rewarded view starts with its close control hidden and the countdown shown.
FullScreenAd build_full_screen(engine::Scene& overlay, engine::Object* root, const std::string& name,
                               FullScreenKind kind, std::function<void()> on_close, std::function<void()> on_play);

// Shows the count of seconds left (rewarded), or the reward once earned.
void show_countdown(const FullScreenAd& ad, double seconds_left, double total_seconds);
void show_reward_earned(const FullScreenAd& ad);

// The banner ("ad_banner"), `size` in points drawn at three pixels a point.
engine::Object& build_banner(engine::Scene& overlay, engine::Object* root, AdPosition position, AdSize size,
                             std::function<void()> on_tap);

}  // namespace ads::look
