// The advertisements a manager requested are held with the handlers it
// attached to them, so that it can detach exactly those when it lets an
// advertisement go. A rewarded advertisement is requested anew the moment
// its reward is earned, while it is still on the screen: the one on the
// screen is then kept, handlers and all, until it closes (its close still
// reaches this manager), and only then let go. Interstitials are treated
// the same way.
#include "ads/ad_manager.h"
#include "screen/program_settings.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ad_id_store.h"
#include "ads/ads_sdk.h"
#include "engine/log.h"
#include "engine/web_request.h"
#include "lang/language.h"
#include "screen/scene_loader.h"
#include "records/pref_keys.h"

namespace {

std::string balance_text(int balance) { return lang::fill(lang::tr("{amount}$"), {{"amount", lang::number(balance)}}); }

// Owns one advertisement together with the undo steps for the handlers attached to it. There is no
// destructor that detaches or calls destroy(), so the owner has to call release() before dropping
// a Held that still has an advertisement.
template <typename Ad>
struct Held {
    std::unique_ptr<Ad> ad;
    std::vector<std::function<void()>> detachers;

    template <typename... Args>
    void attach(ads::AdEvent<Args...>& event, typename ads::AdEvent<Args...>::Handler handler) {
        const auto token = event.attach(std::move(handler));
        // The reference points into the advertisement on the heap, so it stays good when the Held
        // itself is moved, but the detacher must run before the advertisement is deleted.
        detachers.push_back([&event, token] { event.detach(token); });
    }
    // Detaches first, so destroy() can no longer reach the manager's handlers, and deletes last,
    // because the detachers refer to events inside the advertisement. A second call finds nothing
    // left to do.
    void release() {
        for (auto& detach : detachers) detach();
        detachers.clear();
        if (ad) ad->destroy();
        ad.reset();
    }
};

// Lets the held advertisement go, or keeps it in `closing` while it is on the screen.
template <typename Ad>
void retire(Held<Ad>& held, std::vector<Held<Ad>>& closing) {
    if (held.ad && held.ad->is_showing()) closing.push_back(std::move(held));
    else held.release();
    held = {};
}

// Does nothing when `sender` is not in the list, as for an advertisement that is still the current
// one. The pointer is only compared, so the advertisement need not exist any more.
template <typename Ad>
void forget(std::vector<Held<Ad>>& closing, const void* sender) {
    auto it = std::find_if(closing.begin(), closing.end(), [sender](const Held<Ad>& h) { return h.ad.get() == sender; });
    if (it == closing.end()) return;
    // Erasing alone would delete the advertisement without detaching or destroy(), so the entry is
    // moved out first; the list is already consistent when release() runs.
    Held<Ad> held = std::move(*it);
    closing.erase(it);
    held.release();
}

// The function-local static makes the banner one per process, not one per manager: release_ads()
// leaves it alone, so it can outlive the manager that made it.
std::unique_ptr<ads::BannerView>& banner_slot() {
    static std::unique_ptr<ads::BannerView> banner;
    return banner;
}

// `url` and `action` are taken by value because the sequence resumes after its caller has
// returned, when references to the caller's variables would dangle. `clock` is a reference and has
// to outlive the sequence.
engine::Sequence probe(engine::Clock& clock, std::string url, std::function<void(bool)> action) {
    if (url.empty()) {
        // No probe page: not connected, heard in a later frame as any answer is.
        co_await engine::next_frame();
        engine::log("Connection Error: no probe page is set");
        action(false);
        co_return;
    }
    engine::WebRequest request(std::move(url), AdManager::kProbeTimeoutSeconds, "Ludo", &clock);
    request.send();
    // The answer is heard in a later frame, never within the call that asked:
    // a worker quick enough to answer at once must not hide the loading bar
    // before it was ever shown.
    co_await engine::next_frame();
    co_await engine::wait_until([&request] { return request.done(); });
    if (!request.ok()) {
        engine::log("Connection Error");
        action(false);
    } else {
        engine::log("Connection Success");
        action(true);
    }
}

}  // namespace

struct AdManager::State {
    Held<ads::InterstitialAd> interstitial;
    Held<ads::RewardedAd> rewardedAd;
    std::vector<Held<ads::InterstitialAd>> closing_interstitials;
    std::vector<Held<ads::RewardedAd>> closing_rewarded;
    std::string scene_name;
    int ad_id = 0;
    bool no_fill_error = false;
    // Counts no-fill answers over the manager's whole life; unlike no_fill_error, it is not
    // cleared by a new request.
    int load_ads_error_count = 0;
};

AdManager::AdManager(ads::AdsSdk& sdk) : state_(new State), sdk_(sdk) {}

// The attached handlers capture `this` and use state_, so they are detached before state_ is
// deleted. If on_destroy() has released already, the repeat finds nothing to do.
AdManager::~AdManager() {
    release_ads();
    delete state_;
}

void AdManager::awake() { Singleton<AdManager>::awake(); }

void AdManager::start() { sdk_.initialize(AdIDStore::getInstance().app_id, {}); }

void AdManager::on_destroy() { release_ads(); }

void AdManager::release_ads() {
    state_->interstitial.release();
    state_->rewardedAd.release();
    for (auto& h : state_->closing_interstitials) h.release();
    for (auto& h : state_->closing_rewarded) h.release();
    state_->closing_interstitials.clear();
    state_->closing_rewarded.clear();
}

void AdManager::dump(nlohmann::json& out) const {
    out["scene_name"] = state_->scene_name;
    out["ad_id"] = state_->ad_id;
    out["no_fill_error"] = state_->no_fill_error;
    out["load_ads_error_count"] = state_->load_ads_error_count;
    out["interstitial_loaded"] = state_->interstitial.ad && state_->interstitial.ad->is_loaded();
    out["rewarded_loaded"] = state_->rewardedAd.ad && state_->rewardedAd.ad->is_loaded();
    out["banner"] = banner_slot() != nullptr;
}

// Interstitial.

void AdManager::loadInterstialAd() {
    const std::vector<std::string> ids = AdIDStore::getInstance().interstial_ad1;
    // The check comes before retire(), so a refused index leaves the present advertisement in
    // place. With the store's one entry, index 0 passes and 1 is refused.
    if (state_->ad_id < 0 || state_->ad_id >= static_cast<int>(ids.size())) {
        engine::log("No interstitial unit id at index ", state_->ad_id);
        return;
    }
    retire(state_->interstitial, state_->closing_interstitials);
    Held<ads::InterstitialAd>& held = state_->interstitial;
    held.ad = sdk_.create_interstitial(ids[state_->ad_id]);
    ads::InterstitialAd* ad = held.ad.get();
    held.attach(ad->on_ad_loaded, [this] { HandleAdLoaded(); });
    held.attach(ad->on_ad_failed_to_load, [this](const std::string& text) { HandleFailedToReceiveAd(text); });
    held.attach(ad->on_ad_opening, [this] { HandleAdOpened(); });
    // The handler carries `ad` as its identity, since by the time it closes state_->interstitial
    // may hold a newer one.
    held.attach(ad->on_ad_closed, [this, ad] { HandleAdClosed(ad); });
    held.attach(ad->on_ad_leaving_application, [this] { HandleAdLeavingApplication(); });
    // Loading starts after the handlers are attached, so an answer given within the call is heard
    // too.
    ad->load_ad(ads::AdRequest{});
}

void AdManager::show_ads(const std::string& scene_name) {
    state_->scene_name = scene_name;
    if (ads::InterstitialAd* ad = state_->interstitial.ad.get(); ad && ad->is_loaded()) {
        ad->show();
        return;
    }
    if (!scene_name.empty()) SceneLoader::getInstance().LoadSceneAsSingle(scene_name);
}

void AdManager::HandleAdLoaded() { engine::log("HandleAdLoaded event received"); }

void AdManager::HandleFailedToReceiveAd(const std::string& text) {
    engine::log("HandleFailedToReceiveAd event received with message: ", text);
}

void AdManager::HandleAdOpened() { engine::log("HandleAdOpened event received"); }

void AdManager::HandleAdClosed(const void* sender) {
    engine::log("HandleAdClosed event received");
    if (!state_->scene_name.empty()) SceneLoader::getInstance().LoadSceneAsSingle(state_->scene_name);
    forget(state_->closing_interstitials, sender);
}

void AdManager::HandleAdLeavingApplication() { engine::log("HandleAdLeavingApplication event received"); }

// Banner.

void AdManager::show_banner_ads(int position) {
    // 1 is the top and 2 the bottom; any other value returns before destroy_banner(), so a banner
    // already there stays.
    if (position != 1 && position != 2) return;
    destroy_banner();
    auto& banner = banner_slot();
    banner = sdk_.create_banner(AdIDStore::getInstance().banner_ad1, ads::AdSize::banner(),
                                position == 1 ? ads::AdPosition::Top : ads::AdPosition::Bottom);
    banner->load_ad(ads::AdRequest{});
}

void AdManager::destroy_banner() {
    auto& banner = banner_slot();
    if (!banner) return;
    banner->destroy();
    banner.reset();
}

ads::BannerView* AdManager::bannerView() { return banner_slot().get(); }

// Rewarded.

void AdManager::InitializeRewardedAds() {
    state_->no_fill_error = false;
    retire(state_->rewardedAd, state_->closing_rewarded);
    Held<ads::RewardedAd>& held = state_->rewardedAd;
    held.ad = sdk_.create_rewarded(AdIDStore::getInstance().rewardedAd_Id);
    ads::RewardedAd* ad = held.ad.get();
    held.attach(ad->on_ad_loaded, [this] { HandleRewardedAdLoaded(); });
    held.attach(ad->on_ad_failed_to_load, [this](const std::string& text) { HandleRewardedAdFailedToLoad(text); });
    held.attach(ad->on_user_earned_reward, [this](const ads::Reward&) { HandleUserEarnedReward(); });
    held.attach(ad->on_ad_closed, [this, ad] { HandleRewardedAdClosed(ad); });
    ad->load_ad(ads::AdRequest{});
}

// With a loaded advertisement, the loading bar stays up until a later event handler such as
// HandleRewardedAdClosed() hides it. Otherwise the probe decides: not connected shows
// connection_fail, connected offers another try in message_panel.
void AdManager::show_rewarded_ads() {
    if (ads::RewardedAd* ad = state_->rewardedAd.ad.get(); ad && ad->is_loaded()) {
        engine::hide(message_panel);
        engine::show(loading_bar);
        ad->show();
        return;
    }
    engine::show(loading_bar);
    CheckInternetConnection([this](bool connected) {
        engine::hide(loading_bar);
        if (!connected) {
            engine::show(connection_fail);
            return;
        }
        engine::show(message_panel);
        // The reward is also paid when the latest request got no fill and the count is exactly 1.
        // After a second no-fill the count is 2, and only the question is shown.
        if (state_->no_fill_error && state_->load_ads_error_count == 1) {
            const int balance = add_to_balance(kRewardDollars);
            if (message)
                message->set_text(lang::fill(
                    lang::tr("Fail To Load Ads.But You Have Received {reward}$.Do You Want To Load Ads Again To Receive More Dollar?"),
                    {{"reward", lang::number(kRewardDollars)}}));
            if (total_point_text) total_point_text->set_text(balance_text(balance));
        } else if (message) {
            message->set_text(lang::tr("Fail To Load Ads.Do You Want To Load Again?"));
        }
        engine::hide(connection_fail);
    });
}

void AdManager::HandleRewardedAdLoaded() {
    engine::hide(loading_bar);
    engine::log("HandleRewardedAdLoaded event received");
}

void AdManager::HandleRewardedAdFailedToLoad(const std::string& text) {
    if (loading_bar && message_panel) engine::hide(loading_bar);
    // The match is on the exact text "No fill", case included. Other failures set neither the flag
    // nor the count, so by themselves they never lead to the reward in show_rewarded_ads().
    if (text.find("No fill") != std::string::npos) {
        state_->no_fill_error = true;
        ++state_->load_ads_error_count;
        engine::log("HandleRewardedAdFailedToLoad event received with message: ", text);
    } else {
        engine::log("HandleRewardedAdFailedToLoad event received with message2: ", text);
    }
}

void AdManager::HandleUserEarnedReward() {
    engine::log("HandleRewardedAdUserRewarded event received 500$");
    const int balance = add_to_balance(kRewardDollars);
    engine::show(message_panel);
    if (message)
        message->set_text(lang::fill(lang::tr("You have been received {reward}$.\nYour current balance : {balance}$"),
                                     {{"reward", lang::number(kRewardDollars)}, {"balance", lang::number(balance)}}));
    if (total_point_text) total_point_text->set_text(balance_text(balance));
    InitializeRewardedAds();
}

void AdManager::HandleRewardedAdClosed(const void* sender) {
    engine::hide(loading_bar);
    engine::log("HandleRewardedAdClosed event received");
    // Has to precede forget(): when closed without a reward, the advertisement is still the
    // current one, and if it still reports that it is showing, retire() puts it on the closing
    // list, where forget() then finds it.
    InitializeRewardedAds();
    forget(state_->closing_rewarded, sender);
}

// Reads the stored balance afresh, taking 0 when none is stored, and writes the new one back
// before returning it, so the texts show what was saved.
int AdManager::add_to_balance(int dollars) {
    engine::PreferenceStore& prefs = engine().prefs();
    const int balance = pref_keys::balance_after(prefs.get_int(pref_keys::total_point, 0), dollars);
    prefs.set_int(pref_keys::total_point, balance);
    return balance;
}

// Connectivity.

void AdManager::CheckInternetConnection(std::function<void(bool)> action) {
    // The probe page is read from the settings at each call. The answer comes in a later frame, so
    // callers must not expect `action` to have run on return.
    start_sequence(probe(engine().clock(), program_settings(engine()).probe_url, std::move(action)));
}

// Probes again and lets the answer decide whether connection_fail is shown, unlike
// connection_ok(), which hides it without asking.
void AdManager::ok() {
    CheckInternetConnection([this](bool connected) {
        if (connected) engine::hide(connection_fail);
        else engine::show(connection_fail);
    });
}

void AdManager::connection_ok() { engine::hide(connection_fail); }

void AdManager::ok_message_panel() {
    engine::hide(earning_panel);
    engine::hide(message_panel);
}
