#pragma once
// The desktop form of the ads SDK: the game's own advertisements, drawn by
// the engine in its overlay above every scene. Requests take a short while
// on the engine clock and end as the setting ads_fill says: "fill" loads,
// "no-fill" fails with "No fill", "error" fails with "Network error".
#include <memory>

#include "ads/ad_stage.h"
#include "ads/ads_sdk.h"

namespace ads {

class DesktopAds : public AdsSdk {
public:
    explicit DesktopAds(engine::Engine& engine);
    ~DesktopAds() override;
    DesktopAds(const DesktopAds&) = delete;
    DesktopAds& operator=(const DesktopAds&) = delete;

    void initialize(const std::string& app_id, std::function<void()> on_complete) override;
    std::unique_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) override;
    std::unique_ptr<RewardedAd> create_rewarded(const std::string& unit_id) override;
    std::unique_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size, AdPosition position) override;

    const std::string& app_id() const { return app_id_; }

private:
    std::shared_ptr<AdStage> stage_;
    std::string app_id_;
};

}  // namespace ads
