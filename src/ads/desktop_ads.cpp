/*
 * Makes the advertisements around one shared stage; this object keeps the owning pointer and the
 * advertisements take weak ones, so they go inert once it is destroyed.
 */
#include "ads/desktop_ads.h"

#include "ads/desktop_banner_view.h"
#include "ads/desktop_full_screen_ad.h"

namespace ads {

DesktopAds::DesktopAds(engine::Engine& engine) : stage_(std::make_shared<AdStage>(engine)) {}

DesktopAds::~DesktopAds() = default;

void DesktopAds::initialize(const std::string& app_id, std::function<void()> on_complete) {
    app_id_ = app_id;
    // Even with no delay the callback goes through the stage's timer, like the answers to loads;
    // an empty one schedules nothing.
    if (on_complete) stage_->after(0, std::move(on_complete));
}

std::unique_ptr<InterstitialAd> DesktopAds::create_interstitial(const std::string& unit_id) {
    return std::make_unique<DesktopInterstitialAd>(stage_, unit_id);
}

std::unique_ptr<RewardedAd> DesktopAds::create_rewarded(const std::string& unit_id) {
    return std::make_unique<DesktopRewardedAd>(stage_, unit_id);
}

std::unique_ptr<BannerView> DesktopAds::create_banner(const std::string& unit_id, AdSize size, AdPosition position) {
    return std::make_unique<DesktopBannerView>(stage_, unit_id, size, position);
}

}  // namespace ads
