#include "ads/desktop_interstitial_ad.h"
#include "screen/program_settings.h"

namespace ads {

DesktopInterstitialAd::DesktopInterstitialAd(std::weak_ptr<AdStage> stage, std::string unit_id)
    : stage_(std::move(stage)), unit_id_(std::move(unit_id)) {}

DesktopInterstitialAd::~DesktopInterstitialAd() { destroy(); }

std::shared_ptr<AdStage> DesktopInterstitialAd::live_stage() const {
    auto stage = stage_.lock();
    return stage && stage->engine() ? stage : nullptr;
}

void DesktopInterstitialAd::load_ad(const AdRequest&) {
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

void DesktopInterstitialAd::show() {
    auto stage = live_stage();
    if (!stage || !loaded_ || is_showing()) return;
    loaded_ = false;
    std::weak_ptr<char> alive = life_;
    view_ = look::build_full_screen(*stage->scene(), stage->root(), "ad_interstitial", look::FullScreenKind::Interstitial,
                                    [this, alive] { if (!alive.expired()) close(); },
                                    [this, alive] { if (!alive.expired()) leave(); });
    on_ad_opening.raise();
}

void DesktopInterstitialAd::close() {
    if (!is_showing()) return;
    if (auto stage = live_stage()) stage->remove(view_.view);
    view_ = {};
    on_ad_closed.raise();
}

void DesktopInterstitialAd::leave() {
    auto stage = live_stage();
    if (!stage) return;
    stage->engine()->platform().open_url(program_settings(*stage->engine()).store_link);
    on_ad_leaving_application.raise();
}

void DesktopInterstitialAd::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    loaded_ = false;
    if (auto stage = live_stage()) {
        stage->stop(loading_);
        stage->remove(view_.view);
    }
    loading_ = 0;
    view_ = {};
    on_ad_loaded.detach_all();
    on_ad_failed_to_load.detach_all();
    on_ad_opening.detach_all();
    on_ad_closed.detach_all();
    on_ad_leaving_application.detach_all();
}

}  // namespace ads
