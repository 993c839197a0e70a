#pragma once
// The desktop rewarded advertisement: the game's own full-screen
// advertisement that counts down five seconds on the engine clock, then
// grants its reward and offers its close control ("ad_close").
#include <memory>
#include <string>

#include "ads/desktop_ad_look.h"
#include "ads/desktop_ad_slot.h"
#include "ads/rewarded_ad.h"

namespace ads {

class DesktopRewardedAd : public RewardedAd {
public:
    static constexpr double kWatchSeconds = 5.0;

    DesktopRewardedAd(std::weak_ptr<AdStage> stage, std::string unit_id);
    ~DesktopRewardedAd() override;

    void load_ad(const AdRequest& request) override;
    bool is_loaded() const override { return loaded_; }
    bool is_showing() const override { return view_.view != nullptr; }
    void show() override;
    void destroy() override;

    const std::string& unit_id() const { return slot_.unit_id(); }

private:
    bool count_down();   // one frame of the countdown; true once the reward is granted
    void close();

    DesktopAdSlot slot_;
    bool loaded_ = false;
    engine::SequenceId countdown_ = 0;
    engine::Nanos shown_at_ = 0;
    look::FullScreenAd view_;
};

}  // namespace ads
