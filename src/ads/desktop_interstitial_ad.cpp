/*
 * Runs a load, show, close cycle in which loaded_ is the single-use ticket for show and a non-null
 * view_.view is what counts as showing. Both controls of the view call back through a weak token,
 * so they do nothing once the advertisement is deleted.
 */
#include "ads/desktop_interstitial_ad.h"

namespace ads {

DesktopInterstitialAd::DesktopInterstitialAd(std::weak_ptr<AdStage> stage, std::string unit_id)
    : slot_(std::move(stage), std::move(unit_id)) {}

DesktopInterstitialAd::~DesktopInterstitialAd() { destroy(); }

void DesktopInterstitialAd::load_ad(const AdRequest&) {
    const bool started = slot_.load([this](const std::string& failure) {
        if (failure.empty()) {
            loaded_ = true;
            on_ad_loaded.raise();
        } else {
            on_ad_failed_to_load.raise(failure);
        }
    });
    // A refused load keeps the present state; a started one withdraws readiness until its answer
    // arrives.
    if (started) loaded_ = false;
}

void DesktopInterstitialAd::show() {
    auto stage = slot_.live_stage();
    if (!stage || !loaded_ || is_showing()) return;
    // Spent on showing: the next show() needs another successful load.
    loaded_ = false;
    std::weak_ptr<char> alive = slot_.alive();
    view_ = look::build_full_screen(*stage->scene(), stage->root(), "ad_interstitial", look::FullScreenKind::Interstitial,
                                    [this, alive] { if (!alive.expired()) close(); },
                                    [this, alive] { if (!alive.expired()) leave(); });
    on_ad_opening.raise();
}

void DesktopInterstitialAd::close() {
    if (!is_showing()) return;
    if (auto stage = slot_.live_stage()) stage->remove(view_.view);
    // Cleared before the event, so handlers already see is_showing() as false and a repeated close
    // raises nothing.
    view_ = {};
    on_ad_closed.raise();
}

void DesktopInterstitialAd::leave() {
    // The view stays up behind the store page; only close() or destroy() takes it down.
    if (slot_.open_store()) on_ad_leaving_application.raise();
}

void DesktopInterstitialAd::destroy() {
    bool first = false;
    auto stage = slot_.destroy(&first);
    if (!first) return;
    loaded_ = false;
    // Destroying while on screen removes the view without raising on_ad_closed.
    if (stage) stage->remove(view_.view);
    view_ = {};
    on_ad_loaded.detach_all();
    on_ad_failed_to_load.detach_all();
    on_ad_opening.detach_all();
    on_ad_closed.detach_all();
    on_ad_leaving_application.detach_all();
}

}  // namespace ads
