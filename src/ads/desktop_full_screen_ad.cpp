/*
 * Runs an interstitial or a rewarded advertisement from load to close, with kRewarded choosing the
 * differences at compile time. A load that fills sets loaded_, show() spends it and builds the
 * view, and close() or destroy() takes the view down. The rewarded form also counts down on the
 * engine clock and raises its reward once the full time has passed. Closing raises on_ad_closed,
 * while destroying raises nothing.
 */
#include "ads/desktop_full_screen_ad.h"

namespace ads {

template <class Ad>
DesktopFullScreenAd<Ad>::DesktopFullScreenAd(std::weak_ptr<AdStage> stage, std::string unit_id)
    : slot_(std::move(stage), std::move(unit_id)) {}

template <class Ad>
DesktopFullScreenAd<Ad>::~DesktopFullScreenAd() { destroy(); }

template <class Ad>
void DesktopFullScreenAd<Ad>::load_ad(const AdRequest&) {
    const bool started = slot_.load([this](const std::string& failure) {
        if (failure.empty()) {
            loaded_ = true;
            this->on_ad_loaded.raise();
        } else {
            this->on_ad_failed_to_load.raise(failure);
        }
    });
    // A refused call leaves loaded_ as it was.
    if (started) loaded_ = false;
}

template <class Ad>
void DesktopFullScreenAd<Ad>::show() {
    auto stage = slot_.live_stage();
    if (!stage || !loaded_ || is_showing()) return;
    // One load pays for one showing; the next needs another load_ad().
    loaded_ = false;
    std::weak_ptr<char> alive = slot_.alive();
    view_ = look::build_full_screen(*stage->scene(), stage->root(), kRewarded ? "ad_rewarded" : "ad_interstitial",
                                    kRewarded ? look::FullScreenKind::Rewarded : look::FullScreenKind::Interstitial,
                                    [this, alive] { if (!alive.expired()) close(); },
                                    [this, alive] { if (!alive.expired()) play(); });
    if constexpr (kRewarded) {
        shown_at_ = stage->engine()->clock().now();
        look::show_countdown(view_, kWatchSeconds, kWatchSeconds);
        countdown_ = stage->every_frame_until([this] { return count_down(); });
    }
    this->on_ad_opening.raise();
}

template <class Ad>
bool DesktopFullScreenAd<Ad>::count_down() {
    auto stage = slot_.live_stage();
    if (!stage) return true;
    const double watched = engine::nanos_to_seconds(stage->engine()->clock().now() - shown_at_);
    if (watched < kWatchSeconds) {
        look::show_countdown(view_, kWatchSeconds - watched, kWatchSeconds);
        return false;
    }
    // Cleared before the reward is raised, so a handler that closes the advertisement does not
    // stop the sequence it is running in; returning true ends that sequence.
    countdown_ = 0;
    look::show_reward_earned(view_);
    if constexpr (kRewarded) this->on_user_earned_reward.raise(Reward{"reward", 1});
    return true;
}

template <class Ad>
void DesktopFullScreenAd<Ad>::play() {
    if (slot_.open_store()) {
        if constexpr (!kRewarded) this->on_ad_leaving_application.raise();
    }
}

template <class Ad>
void DesktopFullScreenAd<Ad>::close() {
    if (!is_showing()) return;
    if (auto stage = slot_.live_stage()) take_down(*stage);
    countdown_ = 0;
    // Handlers of the closed event must find the view already gone; one of them may destroy the
    // advertisement, so nothing follows the raise.
    view_ = {};
    this->on_ad_closed.raise();
}

template <class Ad>
void DesktopFullScreenAd<Ad>::take_down(AdStage& stage) {
    // Stopped first, because each step of the countdown draws on the view.
    stage.stop(countdown_);
    stage.remove(view_.view);
}

template <class Ad>
void DesktopFullScreenAd<Ad>::destroy() {
    bool first = false;
    auto stage = slot_.destroy(&first);
    if (!first) return;
    loaded_ = false;
    if (stage) take_down(*stage);
    countdown_ = 0;
    view_ = {};
    this->on_ad_loaded.detach_all();
    this->on_ad_failed_to_load.detach_all();
    this->on_ad_opening.detach_all();
    this->on_ad_closed.detach_all();
    if constexpr (kRewarded) {
        this->on_user_earned_reward.detach_all();
    } else {
        this->on_ad_leaving_application.detach_all();
    }
}

// The member definitions are in this file, so each base in use needs its instantiation here to
// link.
template class DesktopFullScreenAd<InterstitialAd>;
template class DesktopFullScreenAd<RewardedAd>;

}  // namespace ads
