#pragma once
// The desktop interstitial: the game's own full-screen advertisement with a
// close control ("ad_close") and a "Play Now" control that leaves the
// application for the store page.
#include <memory>
#include <string>

#include "ads/desktop_ad_look.h"
#include "ads/desktop_ad_slot.h"
#include "ads/interstitial_ad.h"

namespace ads {

class DesktopInterstitialAd : public InterstitialAd {
public:
    DesktopInterstitialAd(std::weak_ptr<AdStage> stage, std::string unit_id);
    ~DesktopInterstitialAd() override;

    void load_ad(const AdRequest& request) override;
    bool is_loaded() const override { return loaded_; }
    bool is_showing() const override { return view_.view != nullptr; }
    void show() override;
    void destroy() override;

    const std::string& unit_id() const { return slot_.unit_id(); }

private:
    void close();
    void leave();

    DesktopAdSlot slot_;
    bool loaded_ = false;
    look::FullScreenAd view_;
};

}  // namespace ads
