#include "ads/desktop_rewarded_ad.h"
#include "screen/program_settings.h"

namespace ads {

DesktopRewardedAd::DesktopRewardedAd(std::weak_ptr<AdStage> stage, std::string unit_id)
    : stage_(std::move(stage)), unit_id_(std::move(unit_id)) {}

DesktopRewardedAd::~DesktopRewardedAd() { destroy(); }

std::shared_ptr<AdStage> DesktopRewardedAd::live_stage() const {
    auto stage = stage_.lock();
    return stage && stage->engine() ? stage : nullptr;
}

void DesktopRewardedAd::load_ad(const AdRequest&) {
    auto stage = live_stage();
    if (!stage || destroyed_) return;
    stage->stop(loading_);
    loaded_ = false;
    const std::string failure = stage->request_failure();
    loading_ = stage->after(AdStage::kLoadSeconds, [this, failure] {
        loading_ = 0;
        if (failure.empty()) {
            loaded_ = true;
            on_ad_loaded.raise();
        } else {
            on_ad_failed_to_load.raise(failure);
        }
    });
}

void DesktopRewardedAd::show() {
    auto stage = live_stage();
    if (!stage || !loaded_ || is_showing()) return;
    loaded_ = false;
    std::weak_ptr<char> alive = life_;
    view_ = look::build_full_screen(*stage->scene(), stage->root(), "ad_rewarded", look::FullScreenKind::Rewarded,
                                    [this, alive] { if (!alive.expired()) close(); },
                                    [this, alive] { if (!alive.expired()) leave(); });
    shown_at_ = stage->engine()->clock().now();
    look::show_countdown(view_, kWatchSeconds, kWatchSeconds);
    countdown_ = stage->every_frame_until([this] { return count_down(); });
    on_ad_opening.raise();
}

bool DesktopRewardedAd::count_down() {
    auto stage = live_stage();
    if (!stage) return true;
    const double watched = engine::nanos_to_seconds(stage->engine()->clock().now() - shown_at_);
    if (watched < kWatchSeconds) {
        look::show_countdown(view_, kWatchSeconds - watched, kWatchSeconds);
        return false;
    }
    countdown_ = 0;
    look::show_reward_earned(view_);
    on_user_earned_reward.raise(Reward{"reward", 1});
    return true;
}

void DesktopRewardedAd::close() {
    if (!is_showing()) return;
    if (auto stage = live_stage()) {
        stage->stop(countdown_);
        stage->remove(view_.view);
    }
    countdown_ = 0;
    view_ = {};
    on_ad_closed.raise();
}

void DesktopRewardedAd::leave() {
    if (auto stage = live_stage()) stage->engine()->platform().open_url(program_settings(*stage->engine()).store_link);
}

void DesktopRewardedAd::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    loaded_ = false;
    if (auto stage = live_stage()) {
        stage->stop(loading_);
        stage->stop(countdown_);
        stage->remove(view_.view);
    }
    loading_ = countdown_ = 0;
    view_ = {};
    on_ad_loaded.detach_all();
    on_ad_failed_to_load.detach_all();
    on_ad_opening.detach_all();
    on_ad_closed.detach_all();
    on_user_earned_reward.detach_all();
}

}  // namespace ads
