#pragma once
// Advertisements and rewards of a screen: the interstitial before a match and
// after its end, the banner of the home screen, and the rewarded
// advertisement that pays 500 into the balance. Every scene that shows
// advertisements carries its own AdManager (single instance per scene); only
// the banner outlives its scene.
//
// The screen objects below are set by the scene builder; any may be null when
// the screen has no such object.
#include <functional>
#include <string>

#include "screen/singleton.h"

namespace ads { class AdsSdk; class BannerView; }

class AdManager : public Singleton<AdManager> {
public:
    explicit AdManager(ads::AdsSdk& sdk);
    ~AdManager() override;
    const char* type_name() const override { return "AdManager"; }

    void awake() override;
    void start() override;
    void on_destroy() override;
    void dump(nlohmann::json& out) const override;

    void loadInterstialAd();
    void show_ads(const std::string& scene_name);
    void show_banner_ads(int position);          // 1 top, 2 bottom, anything else nothing
    static void destroy_banner();                 // the home screen, when it closes
    static ads::BannerView* bannerView();         // the banner of the run, or null
    void InitializeRewardedAds();
    void show_rewarded_ads();
    void ok();
    void connection_ok();
    void ok_message_panel();
    // The connectivity check: a GET of the probe page (setting probe_url)
    // with a 5-second time-out; `action` hears true when it answered.
    void CheckInternetConnection(std::function<void(bool)> action);

    static constexpr double kProbeTimeoutSeconds = 5.0;
    static constexpr int kRewardDollars = 500;

    engine::Object* loading_bar = nullptr;
    engine::Object* message_panel = nullptr;
    engine::Object* message = nullptr;            // a text object
    engine::Object* connection_fail = nullptr;
    engine::Object* earning_panel = nullptr;
    engine::Object* total_point_text = nullptr;   // a text object

private:
    struct State;
    void HandleAdLoaded();
    void HandleFailedToReceiveAd(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed(const void* sender);
    void HandleAdLeavingApplication();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleUserEarnedReward();
    void HandleRewardedAdClosed(const void* sender);
    int add_to_balance(int dollars);
    void release_ads();

    State* state_ = nullptr;
    ads::AdsSdk& sdk_;
};
