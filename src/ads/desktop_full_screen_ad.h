#pragma once
// The desktop full-screen advertisement: the game's own advertisement over
// the whole screen, with a close control ("ad_close") and a "Play Now"
// control that leads to the store page. Its two forms differ in one thing:
// - the interstitial ("ad_interstitial") can be closed at once, and tells
//   when "Play Now" leaves the application;
// - the rewarded one ("ad_rewarded") counts down kWatchSeconds on the engine
//   clock with its close control hidden, then grants its reward and offers
//   the close control.
#include <memory>
#include <string>
#include <type_traits>

#include "ads/desktop_ad_look.h"
#include "ads/desktop_ad_slot.h"
#include "ads/interstitial_ad.h"
#include "ads/rewarded_ad.h"

namespace ads {

template <class Ad>   // InterstitialAd or RewardedAd
class DesktopFullScreenAd final : public Ad {
public:
    static constexpr bool kRewarded = std::is_same_v<Ad, RewardedAd>;
    static constexpr double kWatchSeconds = 5.0;   // rewarded: watched before the reward

    DesktopFullScreenAd(std::weak_ptr<AdStage> stage, std::string unit_id);
    ~DesktopFullScreenAd() override;

    void load_ad(const AdRequest& request) override;
    bool is_loaded() const override { return loaded_; }
    bool is_showing() const override { return view_.view != nullptr; }
    void show() override;
    void destroy() override;

    const std::string& unit_id() const { return slot_.unit_id(); }

private:
    bool count_down();   // rewarded: one frame of the countdown; true once the reward is granted
    void play();
    void close();
    void take_down(AdStage& stage);

    DesktopAdSlot slot_;
    bool loaded_ = false;
    engine::SequenceId countdown_ = 0;   // rewarded, while it counts down
    engine::Nanos shown_at_ = 0;
    look::FullScreenAd view_;
};

extern template class DesktopFullScreenAd<InterstitialAd>;
extern template class DesktopFullScreenAd<RewardedAd>;

using DesktopInterstitialAd = DesktopFullScreenAd<InterstitialAd>;
using DesktopRewardedAd = DesktopFullScreenAd<RewardedAd>;

}  // namespace ads
