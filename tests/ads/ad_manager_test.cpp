// The advertisement manager through the desktop advertisements, on the
// virtual clock: interstitials before a scene change, the banner, rewards,
// the no-fill compensation and the connectivity check against servers of the
// test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "ads/ad_manager.h"
#include "screen/program_settings.h"
#include "ads/desktop_ads.h"
#include "ads/desktop_full_screen_ad.h"
#include "engine/log.h"
#include "local_http_server.h"
#include "records/pref_keys.h"
#include "test_support.h"

using engine::Object;

namespace {

// The test appends the balance and a dollar sign, so a balance of 1500 must end the second line as
// "1500$".
const char kRewardText[] = "You have been received 500$.\nYour current balance : ";
// Compared as a whole with the panel's text, so the missing spaces after the full stops are part
// of what is expected.
const char kPaidText[] =
    "Fail To Load Ads.But You Have Received 500$.Do You Want To Load Ads Again To Receive More Dollar?";
const char kRetryText[] = "Fail To Load Ads.Do You Want To Load Again?";

// A screen with an AdManager and its objects ("Shop"), and a scene to go to ("Target").
class AdsFixture : public ::testing::Test {
protected:
    // Runs before each test. The banner is held by static members of AdManager, not by this
    // fixture, so it is cleared first; the engine must exist before the advertisements, which are
    // built on it.
    void SetUp() override {
        AdManager::destroy_banner();
        engine_ = std::make_unique<engine::Engine>(ads_test::engine_config());
        ads_ = std::make_unique<ads::DesktopAds>(*engine_);
        // Unless a test names a server of its own, the connectivity check finds no network. Set
        // before the first screen opens, so no manager sees another address.
        program_settings(*engine_).probe_url = closed_probe();
        engine_->register_scene("Shop", [this](engine::Scene& s) { build_shop(s); });
        engine_->register_scene("Target", [](engine::Scene& s) { s.create("target"); });
        open("Shop");
    }

    // Takes things down in the reverse order of SetUp: the advertisements were given a reference
    // to the engine and must go before it.
    void TearDown() override {
        AdManager::destroy_banner();
        ads_.reset();
        engine_.reset();
    }

    // Runs each time "Shop" is loaded, so every opening gets a new manager and new panels. The
    // panels start inactive: a later shown() that holds means something opened them.
    void build_shop(engine::Scene& s) {
        AdManager& m = s.create("AdManager").add_component<AdManager>(*ads_);
        auto panel = [&s](const char* name) {
            Object& o = s.create(name);
            o.active = false;
            return &o;
        };
        m.loading_bar = panel("loading_bar");
        m.message_panel = panel("message_panel");
        m.connection_fail = panel("connection_fail");
        m.earning_panel = panel("earning_panel");
        m.message = &s.create("message", m.message_panel);
        m.message->renderer = engine::TextRenderer{};
        m.total_point_text = &s.create("total_point_text");
        m.total_point_text->renderer = engine::TextRenderer{};
    }

    // Applies the change of scene right away instead of leaving it to a later frame, then runs one
    // frame in the new scene. Tests that must leave a screen before its next frame rely on this.
    void open(const std::string& scene) {
        engine_->load_scene(scene);
        engine_->apply_scene_changes();
        engine_->frame();
    }

    // Nothing listens on the port, so a connection is refused at once and no test has to sit
    // through a time-out.
    static std::string closed_probe() {
        return "http://127.0.0.1:" + std::to_string(LocalHttpServer::closed_port()) + "/probe";
    }

    // Dereferences the instance unchecked: call it only while a screen with a manager is open, not
    // after going to "Target".
    AdManager& manager() { return *AdManager::Instance(); }
    engine::Engine& e() { return *engine_; }
    std::string scene() const { return engine_->loaded_scenes().at(0)->name(); }
    // False both for an object that does not exist and for one that is inactive, itself or through
    // a parent. The tests can thus ask about an advertisement without caring whether it was
    // removed or hidden.
    bool shown(const std::string& name) const {
        Object* o = engine_->find_object(name);
        return o && o->active_in_hierarchy();
    }
    std::string text_of(const std::string& name) const { return engine_->find_object(name)->text()->text; }
    int balance() { return engine_->prefs().get_int(pref_keys::total_point, 0); }
    nlohmann::json fields() {
        nlohmann::json j;
        manager().dump(j);
        return j;
    }
    // Presses an object the way a player would, through its place on the screen. The object must
    // exist and nothing may keep the press from reaching it; a failed ASSERT here leaves only this
    // helper, and the test goes on.
    void tap(const std::string& name) {
        Object* o = engine_->find_object(name);
        ASSERT_TRUE(o) << name;
        ASSERT_EQ(engine_->why_press_misses(*o), "");
        engine_->inject_tap(engine_->world_to_screen(o->world_position()));
        engine_->frame();
    }
    // The fill is set before the request it is meant for, and the clock then runs just past the
    // loading time, so the request has ended, well or badly, on return.
    void request_rewarded(const std::string& fill) {
        program_settings(*engine_).ads_fill = fill;
        manager().InitializeRewardedAds();
        engine_->run_for(ads::AdStage::kLoadSeconds + 0.1);
    }
    // An interstitial loaded, then shown at a match's end (no screen to open after it).
    void interstitial_at_match_end() {
        manager().loadInterstialAd();
        e().run_for(ads::AdStage::kLoadSeconds + 0.1);
        manager().show_ads("");
        e().frame();
        // A fatal failure returns from this helper only, which is why its callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(shown("ad_interstitial"));
    }
    // The earn control, while no rewarded advertisement has loaded: waits for the check to report.
    void earn_without_ad() {
        // The loading bar is expected before any frame has run, so the call itself must show it;
        // its disappearance is then the sign that the check has reported.
        manager().show_rewarded_ads();
        EXPECT_TRUE(shown("loading_bar"));
        ASSERT_TRUE(ads_test::frames_until(e(), [&] { return !shown("loading_bar"); }));
    }

    // Declared first, so it is built before the engine and outlives it: what is logged during
    // SetUp is captured too.
    engine::LogCapture log_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<ads::DesktopAds> ads_;
};

}  // namespace

TEST_F(AdsFixture, PlayWithoutALoadedInterstitialOpensTheSceneAtOnce) {
    // Never requested, and requested but failed: both go straight on.
    for (const char* fill : {"", "no-fill"}) {
        // The first round ends in "Target", which has no manager, so each round needs the shop
        // again.
        open("Shop");
        if (*fill) {
            program_settings(e()).ads_fill = fill;
            manager().loadInterstialAd();
            e().run_for(ads::AdStage::kLoadSeconds + 0.1);
            EXPECT_TRUE(log_.contains("HandleFailedToReceiveAd event received with message: No fill"));
        }
        manager().show_ads("Target");
        e().frame();
        EXPECT_EQ(scene(), "Target") << fill;
        EXPECT_FALSE(shown("ad_interstitial")) << fill;
    }
}

TEST_F(AdsFixture, PlayWithALoadedInterstitialOpensTheSceneOnlyAfterItCloses) {
    manager().loadInterstialAd();
    e().run_for(ads::AdStage::kLoadSeconds + 0.1);
    EXPECT_TRUE(log_.contains("HandleAdLoaded event received"));

    manager().show_ads("Target");
    // Three seconds pass to show that the change of scene waits for the close and not for a time.
    e().run_for(3);
    EXPECT_EQ(scene(), "Shop");
    EXPECT_TRUE(shown("ad_interstitial"));
    EXPECT_TRUE(log_.contains("HandleAdOpened event received"));

    tap("ad_close");
    EXPECT_TRUE(log_.contains("HandleAdClosed event received"));
    EXPECT_EQ(scene(), "Target");
    EXPECT_FALSE(shown("ad_interstitial"));
}

TEST_F(AdsFixture, MatchEndShowsALoadedInterstitialAndStaysOnItsScreen) {
    // A reopened shop would have the same name, so the scene's name could not tell. The manager's
    // serial number can: it stays the same only if the screen was not built anew.
    const std::uint64_t shop = manager().serial();
    manager().show_ads("");
    e().run_for(1);
    EXPECT_FALSE(shown("ad_interstitial"));
    EXPECT_EQ(manager().serial(), shop);

    ASSERT_NO_FATAL_FAILURE(interstitial_at_match_end());
    tap("ad_play");
    EXPECT_TRUE(log_.contains("HandleAdLeavingApplication event received"));
    ASSERT_EQ(e().platform().opened_urls().size(), 1u);
    EXPECT_EQ(e().platform().opened_urls()[0], program_settings(e()).store_link);

    tap("ad_close");
    e().run_for(1);
    EXPECT_TRUE(log_.contains("HandleAdClosed event received"));
    EXPECT_FALSE(shown("ad_interstitial"));
    EXPECT_EQ(manager().serial(), shop) << "the screen was opened anew";
}

// The browser names no store page: an advertisement's link opens nothing
// then, and the game is not left for it.
TEST_F(AdsFixture, WithNoStorePageAnAdvertisementsLinkOpensNothing) {
    // Cleared before the advertisement is shown and tapped; the tap must then leave it open, with
    // no address opened and nothing logged about leaving.
    program_settings(e()).store_link.clear();
    ASSERT_NO_FATAL_FAILURE(interstitial_at_match_end());
    tap("ad_play");
    EXPECT_TRUE(e().platform().opened_urls().empty());
    EXPECT_FALSE(log_.contains("HandleAdLeavingApplication event received"));
    EXPECT_TRUE(shown("ad_interstitial"));
}

TEST_F(AdsFixture, BannerGoesWhereItsPositionSays) {
    struct Case { int position; bool made; bool top; };
    // Position 1 is the top and 2 the bottom; 3 and 0 stand for values that make no banner at all.
    for (const Case c : {Case{1, true, true}, Case{2, true, false}, Case{3, false, false}, Case{0, false, false}}) {
        // Removes the banner of the case before, or the cases that expect none would still find
        // it.
        AdManager::destroy_banner();
        manager().show_banner_ads(c.position);
        e().run_for(ads::AdStage::kLoadSeconds + 0.1);
        EXPECT_EQ(AdManager::bannerView() != nullptr, c.made) << c.position;
        ASSERT_EQ(shown("ad_banner"), c.made) << c.position;
        if (!c.made) continue;
        // Screen y grows downwards, so a banner at the top lies at less than half the screen's
        // height.
        const float y = e().world_to_screen(e().find_object("ad_banner")->world_position()).y;
        EXPECT_EQ(y < kScreenHeight / 2, c.top) << c.position;
    }
}

TEST_F(AdsFixture, BannerOutlivesItsSceneUntilDestroyed) {
    manager().show_banner_ads(2);
    e().run_for(ads::AdStage::kLoadSeconds + 0.1);
    open("Target");
    e().run_for(1);
    EXPECT_TRUE(shown("ad_banner"));

    AdManager::destroy_banner();
    e().frame();
    EXPECT_FALSE(shown("ad_banner"));
    EXPECT_EQ(AdManager::bannerView(), nullptr);
}

TEST_F(AdsFixture, RewardAddsFiveHundredAndShowsTheBalanceOnASecondLine) {
    e().prefs().set_int(pref_keys::total_point, 1000);
    // Requested only once: the second round finds an advertisement loaded again without asking, so
    // the manager must request the next one itself.
    manager().InitializeRewardedAds();
    for (int expected : {1500, 2000}) {
        e().run_for(ads::AdStage::kLoadSeconds + 0.1);
        ASSERT_TRUE(fields()["rewarded_loaded"].get<bool>());
        manager().show_rewarded_ads();
        e().frame();
        EXPECT_TRUE(shown("ad_rewarded"));
        EXPECT_TRUE(shown("loading_bar"));
        EXPECT_FALSE(shown("message_panel"));

        // Stops 0.2 seconds short of the watching time, and the 0.3 seconds further down cross it.
        // In the first round the balance is still 1000 here and 1500 after that.
        e().run_for(ads::DesktopRewardedAd::kWatchSeconds - 0.2);
        EXPECT_EQ(balance(), expected - 500) << "paid before the advertisement was watched";
        EXPECT_FALSE(shown("ad_close"));

        e().run_for(0.3);
        EXPECT_EQ(balance(), expected);
        EXPECT_TRUE(shown("message_panel"));
        EXPECT_EQ(text_of("message"), kRewardText + std::to_string(expected) + "$");
        EXPECT_EQ(text_of("total_point_text"), std::to_string(expected) + "$");

        tap("ad_close");
        EXPECT_FALSE(shown("ad_rewarded"));
        EXPECT_FALSE(shown("loading_bar"));
    }
    // Exactly one reward and one close for each of the two rounds; a handler called twice would
    // show here.
    EXPECT_EQ(log_.count("HandleRewardedAdUserRewarded event received 500$"), 2u);
    EXPECT_EQ(log_.count("HandleRewardedAdClosed event received"), 2u);
}

namespace {

struct CompensationCase {
    std::vector<std::string> requests;   // how each rewarded request ends, in order
    bool pays;
};

class NoFillCompensation : public AdsFixture, public ::testing::WithParamInterface<CompensationCase> {};

}  // namespace

// Each case makes its requests, then tries the earn control twice with a working network. With one
// "no-fill" the balance goes 1000, 1500, 2000; with two it stays at 1000.
TEST_P(NoFillCompensation, PaysOnEveryAttemptOnlyWhileExactlyOneNoFillStands) {
    const CompensationCase c = GetParam();
    LocalHttpServer network(LocalHttpServer::Mode::Answer, 204);
    program_settings(e()).probe_url = network.url();
    e().prefs().set_int(pref_keys::total_point, 1000);
    for (const std::string& fill : c.requests) request_rewarded(fill);
    // Compares two truths, so the line must be logged when a request had no fill and must be
    // absent when none had.
    EXPECT_TRUE(log_.contains("HandleRewardedAdFailedToLoad event received with message: No fill") ==
                (std::count(c.requests.begin(), c.requests.end(), "no-fill") > 0));

    int expected = 1000;
    // The second attempt shows that a payment does not use up the no-fill it was made for.
    for (int attempt = 0; attempt < 2; ++attempt) {
        earn_without_ad();
        if (c.pays) expected += 500;
        EXPECT_EQ(balance(), expected) << attempt;
        EXPECT_TRUE(shown("message_panel"));
        EXPECT_FALSE(shown("connection_fail"));
        EXPECT_EQ(text_of("message"), c.pays ? kPaidText : kRetryText) << attempt;
        if (c.pays) {
            EXPECT_EQ(text_of("total_point_text"), std::to_string(expected) + "$");
        }
        // Closes the panel so that the next attempt has to open it again.
        manager().ok_message_panel();
        EXPECT_FALSE(shown("message_panel"));
    }
    EXPECT_TRUE(log_.contains("Connection Success"));
}

// The order counts: an error after the no-fill ends the payment, while an error before it does not
// prevent it.
INSTANTIATE_TEST_SUITE_P(
    Requests, NoFillCompensation,
    ::testing::Values(CompensationCase{{"no-fill"}, true}, CompensationCase{{"no-fill", "no-fill"}, false},
                      CompensationCase{{"error"}, false}, CompensationCase{{"no-fill", "error"}, false},
                      CompensationCase{{"error", "no-fill"}, true}));

TEST_F(AdsFixture, FailureWithoutNoFillIsLoggedApart) {
    request_rewarded("error");
    // Failures other than a missing fill are logged with "message2", and neither count as a
    // no-fill nor set its flag.
    EXPECT_TRUE(log_.contains("HandleRewardedAdFailedToLoad event received with message2: Network error"));
    EXPECT_EQ(fields()["load_ads_error_count"], 0);
    EXPECT_EQ(fields()["no_fill_error"], false);
}

TEST_F(AdsFixture, WithoutNetworkTheEarnControlShowsTheConnectionFailedPanel) {
    request_rewarded("no-fill");   // would be paid for, were there a network
    e().prefs().set_int(pref_keys::total_point, 1000);
    earn_without_ad();
    EXPECT_TRUE(shown("connection_fail"));
    EXPECT_FALSE(shown("message_panel"));
    EXPECT_EQ(balance(), 1000);
    EXPECT_TRUE(log_.contains("Connection Error"));

    // Its retry control: hides the panel once the network answers, shows it while it does not.
    {
        // The server lives only in this block; the closed port set after it takes the network away
        // again.
        LocalHttpServer network(LocalHttpServer::Mode::Answer, 204);
        program_settings(e()).probe_url = network.url();
        manager().ok();
        ASSERT_TRUE(ads_test::frames_until(e(), [&] { return !shown("connection_fail"); }));
    }
    program_settings(e()).probe_url = closed_probe();
    manager().ok();
    ASSERT_TRUE(ads_test::frames_until(e(), [&] { return shown("connection_fail"); }));
    manager().connection_ok();
    EXPECT_FALSE(shown("connection_fail"));
    EXPECT_EQ(balance(), 1000);
}

TEST_F(AdsFixture, LeftScreenHearsNeitherItsAdvertisementsNorItsCheck) {
    LocalHttpServer silent(LocalHttpServer::Mode::Silent);
    program_settings(e()).probe_url = silent.url();
    manager().loadInterstialAd();
    e().run_for(ads::AdStage::kLoadSeconds + 0.1);
    manager().show_ads("");
    ASSERT_TRUE(shown("ad_interstitial"));
    // Left within the frame that asked: on the virtual clock the next frame
    // would wait for the probe's answer (its request holds the frames). The
    // probe is given up with the screen, and a request given up ends at once
    // (web_request_test.cpp): the page hears it hang up.
    manager().show_rewarded_ads();
    open("Target");
    EXPECT_FALSE(shown("ad_interstitial"));
    // Compares the two counts with each other, not with 1: the request may be given up before the
    // server accepted it, and then both are 0.
    EXPECT_TRUE(ads_test::frames_until(e(), [&] { return silent.hung_up() == silent.accepted(); }));
    // Gives late events a second to arrive before their absence is checked.
    e().run_for(1);
    EXPECT_FALSE(log_.contains("HandleAdClosed event received"));
    EXPECT_FALSE(log_.contains("Connection Error"));
    EXPECT_EQ(scene(), "Target");
}

TEST_F(AdsFixture, SecondManagerInAScreenReplacesTheFirst) {
    AdManager* first = &manager();
    AdManager& second = e().find_scene("Shop")->create("AdManager2").add_component<AdManager>(*ads_);
    // The first manager is looked at only after a frame has run with both in the scene.
    e().frame();
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(AdManager::Instance(), &second);
}

// A probe page that never answers means "not connected" once its time-out
// has run out. On the virtual clock the check's worker is in the frames'
// lock-step: the answer lands on the frame after the ask in every run,
// however long the network took.
TEST_F(AdsFixture, SlowProbeThatNeverAnswersReportsNotConnectedOnTheNextFrame) {
    LocalHttpServer silent(LocalHttpServer::Mode::Silent);
    program_settings(e()).probe_url = silent.url();
    const std::uint64_t asked_at = e().clock().frame();
    manager().show_rewarded_ads();
    // The probe's time-out passes in real time, so the wait may take 15 real seconds instead of
    // the usual 10.
    ASSERT_TRUE(ads_test::frames_until(e(), [&] { return shown("connection_fail"); }, 15));
    // The condition is tested before each frame, so this holds only if a single frame was run
    // after the ask.
    EXPECT_EQ(e().clock().frame(), asked_at + 1) << "the answer came on another frame";
    EXPECT_EQ(silent.accepted(), 1);
    EXPECT_TRUE(log_.contains("Connection Error"));
    EXPECT_FALSE(shown("loading_bar"));
}
