#pragma once
// The desktop interstitial: the game's own full-screen advertisement with a
// close control ("ad_close") and a "Play Now" control that leaves the
// application for the store page.
#include <memory>
#include <string>

#include "ads/ad_stage.h"
#include "ads/desktop_ad_look.h"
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

    const std::string& unit_id() const { return unit_id_; }

private:
    std::shared_ptr<AdStage> live_stage() const;
    void close();
    void leave();

    std::weak_ptr<AdStage> stage_;
    std::string unit_id_;
    bool loaded_ = false;
    bool destroyed_ = false;
    engine::SequenceId loading_ = 0;
    look::FullScreenAd view_;
    std::shared_ptr<char> life_ = std::make_shared<char>();   // controls check it before calling back
};

}  // namespace ads
