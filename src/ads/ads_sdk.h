#pragma once
// The seam to the advertisement network. The game sees only this interface;
// on the desktop it is DesktopAds (the game's own advertisements drawn by the
// engine), on a phone a form over the network's SDK, in tests either.
//
// Every form delivers every event on the main thread, in a frame: a form
// whose SDK calls back on threads of its own queues the calls and raises the
// events from the frame loop.
#include <functional>
#include <memory>
#include <string>

#include "ads/banner_view.h"
#include "ads/interstitial_ad.h"
#include "ads/rewarded_ad.h"

namespace ads {

class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    // Starts the SDK for the publisher's application; `on_complete` runs
    // on the main thread once it is ready.
    virtual void initialize(const std::string& app_id, std::function<void()> on_complete) = 0;

    virtual std::unique_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) = 0;
    virtual std::unique_ptr<RewardedAd> create_rewarded(const std::string& unit_id) = 0;
    virtual std::unique_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size, AdPosition position) = 0;
};

}  // namespace ads
