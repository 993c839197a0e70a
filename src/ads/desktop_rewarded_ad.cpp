/*
 * Shows a loaded advertisement and runs a per-frame countdown beside it, which grants the reward
 * when the watch time is over. The reward and the closing are separate events: count_down raises
 * the first and leaves the view up, close raises the second. shown_at_ and countdown_ belong to
 * the current showing and are set anew by each show().
 */
#include "ads/desktop_rewarded_ad.h"

namespace ads {

DesktopRewardedAd::DesktopRewardedAd(std::weak_ptr<AdStage> stage, std::string unit_id)
    : slot_(std::move(stage), std::move(unit_id)) {}

DesktopRewardedAd::~DesktopRewardedAd() { destroy(); }

void DesktopRewardedAd::load_ad(const AdRequest&) {
    const bool started = slot_.load([this](const std::string& failure) {
        if (failure.empty()) {
            loaded_ = true;
            on_ad_loaded.raise();
        } else {
            on_ad_failed_to_load.raise(failure);
        }
    });
    if (started) loaded_ = false;
}

void DesktopRewardedAd::show() {
    auto stage = slot_.live_stage();
    if (!stage || !loaded_ || is_showing()) return;
    loaded_ = false;
    std::weak_ptr<char> alive = slot_.alive();
    // The play control opens the store without closing the view or stopping the countdown, and no
    // event is raised for it.
    view_ = look::build_full_screen(*stage->scene(), stage->root(), "ad_rewarded", look::FullScreenKind::Rewarded,
                                    [this, alive] { if (!alive.expired()) close(); },
                                    [this, alive] { if (!alive.expired()) slot_.open_store(); });
    // Must be set before the countdown starts, since count_down measures from it.
    shown_at_ = stage->engine()->clock().now();
    look::show_countdown(view_, kWatchSeconds, kWatchSeconds);
    countdown_ = stage->every_frame_until([this] { return count_down(); });
    on_ad_opening.raise();
}

bool DesktopRewardedAd::count_down() {
    auto stage = slot_.live_stage();
    // Returning true ends the per-frame calls, here because there is no stage left to draw on.
    if (!stage) return true;
    // Time comes from the clock and not from counted frames, so the frame rate does not matter:
    // 1.5 seconds after showing, 3.5 of 5 are left.
    const double watched = engine::nanos_to_seconds(stage->engine()->clock().now() - shown_at_);
    if (watched < kWatchSeconds) {
        look::show_countdown(view_, kWatchSeconds - watched, kWatchSeconds);
        return false;
    }
    // The sequence ends by the return below, so its id is dropped first and a later close() has no
    // finished countdown to stop.
    countdown_ = 0;
    look::show_reward_earned(view_);
    on_user_earned_reward.raise(Reward{"reward", 1});
    return true;
}

void DesktopRewardedAd::close() {
    if (!is_showing()) return;
    if (auto stage = slot_.live_stage()) {
        // Stopped before the view goes, because count_down draws into view_; a countdown cut off
        // here grants no reward.
        stage->stop(countdown_);
        stage->remove(view_.view);
    }
    countdown_ = 0;
    view_ = {};
    on_ad_closed.raise();
}

void DesktopRewardedAd::destroy() {
    bool first = false;
    auto stage = slot_.destroy(&first);
    if (!first) return;
    loaded_ = false;
    if (stage) {
        stage->stop(countdown_);
        stage->remove(view_.view);
    }
    countdown_ = 0;
    view_ = {};
    on_ad_loaded.detach_all();
    on_ad_failed_to_load.detach_all();
    on_ad_opening.detach_all();
    on_ad_closed.detach_all();
    on_user_earned_reward.detach_all();
}

}  // namespace ads
