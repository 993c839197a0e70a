/*
 * Builds a screen of buttons that call straight into one AdManager, together with the panels that
 * manager works on. build() creates the manager first, because the callbacks capture it by
 * reference, and then hands it each panel and text object as it is made. The network toggles go
 * another way: they write to the program settings, and refresh() repaints them from there, so the
 * settings hold the state and the buttons only mirror it. The probe address is read at
 * registration and passed to every build, which lets the toggle return to it after the dead
 * address has replaced it.
 */
#include "ads/ads_test_scene.h"
#include "screen/program_settings.h"

#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/busy_indicator.h"
#include "screen/screen_kit.h"
#include "records/pref_keys.h"

namespace {

using engine::Object;
using engine::Scene;
using kit::at;
using kit::off;
using kit::size;

// Closed on every ordinary machine (the discard port), so the probe fails at once.
constexpr char kUnreachableProbe[] = "http://127.0.0.1:9/";

// Two columns with shared outer edges: 290 ± 235 covers 55 to 525 and 790 ± 235 covers 555 to
// 1025, which leaves a gap of 30. A full-width button at 540 ± 485 also runs from 55 to 1025.
constexpr float kLeft = 290, kRight = 790, kHalfWidth = 470, kFullWidth = 970, kRowHeight = 100;

// The pointers are borrowed from the scene. The status label must be set before the first
// refresh().
struct Toggles {
    std::vector<std::pair<Object*, std::string>> fill;    // button, ads_fill value
    std::vector<std::pair<Object*, bool>> probe;          // button, unreachable
    Object* status = nullptr;
    std::string probe_of_settings;
};

void paint_toggle(Object* button, bool chosen) {
    if (auto* box = button->box()) {
        box->fill = chosen ? kit::color::green : engine::rgb(0xE3E6F2);
        box->edge = chosen ? kit::color::seat_dark(2) : engine::rgb(0xB9BED6);
    }
    // The label is looked up by name, so this depends on the button's text child being called
    // after the button with "_text" added. If there is none, only the box changes.
    if (Object* text = button->find_child(button->name + "_text"); text && text->text()) {
        text->text()->color = chosen ? kit::color::white : kit::color::ink;
        text->text()->outline = chosen;
    }
}

// Compares each button's value with the current settings, so choosing one unlights the others
// without any record of the last choice. With ads_fill "no-fill" only the middle fill button is
// green; a value that none of the three carries lights none. Any probe address other than the dead
// one counts as the real probe.
void refresh(const Toggles& t, engine::Engine& e) {
    const auto& s = program_settings(e);
    for (auto& [button, value] : t.fill) paint_toggle(button, s.ads_fill == value);
    for (auto& [button, unreachable] : t.probe) paint_toggle(button, unreachable == (s.probe_url == kUnreachableProbe));
    t.status->set_text("Requests end: " + s.ads_fill + "    Probe: " + s.probe_url);
}

void header(Scene& s, const std::string& text, float y) {
    kit::label(s, "header", nullptr, text, at(60, y), 36, engine::rgb(0xC5CAE9), true, 0, engine::Align::Left);
}

// Places two buttons at the foot of a card, 100 above its lower edge, measured from the card's
// centre: a height of 660 gives y = 330 - 100 = 230. Centres at -190 and 190 with a width of 340
// leave 40 between them. card_h must match the height given to the modal, or the pair drifts from
// the edge.
Object& panel_buttons(Scene& s, Object* card, float card_h, const std::string& left_name, const std::string& left_text,
                      std::function<void()> left, const std::string& right_name, const std::string& right_text,
                      std::function<void()> right) {
    kit::button(s, left_name, card, left_text, off(-190, card_h / 2 - 100), size(340, 110), std::move(left),
                kit::Style::Secondary);
    return kit::button(s, right_name, card, right_text, off(190, card_h / 2 - 100), size(340, 110), std::move(right));
}

void build(Scene& s, ads::AdsSdk& sdk, const std::string& probe_of_settings) {
    engine::Engine& e = s.engine();
    kit::background(s);

    Object& manager_object = s.create("AdManager");
    // The callbacks below keep a reference to this component. It belongs to the same scene as the
    // buttons that hold them.
    AdManager& m = manager_object.add_component<AdManager>(sdk);

    kit::label(s, "title", nullptr, "Advertisements", at(540, 240), 72, kit::color::white, true);
    Object& balance = kit::chip(s, "balance_chip", nullptr, at(540, 340), size(380, 90), engine::rgb(0x000000, 110));
    kit::sprite(s, "coin", &balance, "coin", off(-140, 0), size(64, 64)).depth = -0.01f;
    m.total_point_text = &kit::label(s, "total_point_text", &balance,
                                     std::to_string(e.prefs().get_int(pref_keys::total_point, 0)) + "$", off(30, -2), 44,
                                     kit::color::white, true);

    const auto half = size(kHalfWidth, kRowHeight);
    header(s, "Interstitial", 440);
    kit::button(s, "loadInterstialAd", nullptr, "Load", at(kLeft, 520), half, [&m] { m.loadInterstialAd(); });
    kit::button(s, "show_ads:", nullptr, "Show, stay", at(kRight, 520), half, [&m] { m.show_ads(""); });
    kit::button(s, "show_ads:AdsTest", nullptr, "Show, then reload screen", at(540, 640), size(kFullWidth, kRowHeight),
                [&m] { m.show_ads("AdsTest"); });

    header(s, "Banner", 750);
    kit::button(s, "show_banner_ads:1", nullptr, "Top", at(kLeft, 830), half, [&m] { m.show_banner_ads(1); });
    kit::button(s, "show_banner_ads:2", nullptr, "Bottom", at(kRight, 830), half, [&m] { m.show_banner_ads(2); });
    // 3 is neither top nor bottom, which exercises the case where the call does nothing.
    kit::button(s, "show_banner_ads:3", nullptr, "Position 3", at(kLeft, 950), half, [&m] { m.show_banner_ads(3); },
                kit::Style::Secondary);
    // A static call, so no manager is captured, and it can also remove a banner left up by an
    // earlier visit to this screen.
    kit::button(s, "destroy_banner", nullptr, "Remove", at(kRight, 950), half, [] { AdManager::destroy_banner(); },
                kit::Style::Danger);

    header(s, "Rewarded", 1060);
    kit::button(s, "InitializeRewardedAds", nullptr, "Load", at(kLeft, 1140), half, [&m] { m.InitializeRewardedAds(); });
    // Only opens the panel; its Watch button asks for the advertisement. m.earning_panel is still
    // null at this point and is read at the tap, by which time the code below has set it.
    kit::button(s, "earn_dollar", nullptr, "Earn 500$", at(kRight, 1140), half,
                [&m] { engine::show(m.earning_panel); }, kit::Style::Seat2);
    kit::button(s, "check_connection", nullptr, "Check connection", at(540, 1260), size(kFullWidth, kRowHeight),
                [&m] { m.ok(); }, kit::Style::Seat4);

    // Shared ownership, because the toggle callbacks run after build() has returned; each holds a
    // copy of the pointer.
    auto toggles = std::make_shared<Toggles>();
    toggles->probe_of_settings = probe_of_settings;
    header(s, "Network", 1370);
    const std::pair<const char*, const char*> fills[] = {{"fill", "Fill"}, {"no-fill", "No fill"}, {"error", "Error"}};
    for (int i = 0; i < 3; ++i) {
        // A copy for each pass of the loop, which the callback then captures by value.
        const std::string value = fills[i].first;
        // Centres at 200, 540 and 880 with a width of 310 leave 30 between neighbours.
        Object& b = kit::button(s, "ads_fill:" + value, nullptr, fills[i].second, at(200 + 340.0f * i, 1450),
                                size(310, kRowHeight), [&e, value, toggles] {
                                    // AdStage::request_failure() reads this setting on each call,
                                    // so the choice applies from the next request on.
                                    program_settings(e).ads_fill = value;
                                    refresh(*toggles, e);
                                }, kit::Style::Secondary);
        toggles->fill.emplace_back(&b, value);
    }
    for (bool unreachable : {false, true}) {
        Object& b = kit::button(s, unreachable ? "probe:unreachable" : "probe:settings", nullptr,
                                unreachable ? "Dead probe" : "Real probe", at(unreachable ? kRight : kLeft, 1570), half,
                                [&e, unreachable, toggles] {
                                    // Goes back to the address kept from registration, since the
                                    // setting itself may hold the dead one by now.
                                    program_settings(e).probe_url = unreachable ? kUnreachableProbe : toggles->probe_of_settings;
                                    refresh(*toggles, e);
                                }, kit::Style::Secondary);
        toggles->probe.emplace_back(&b, unreachable);
    }
    toggles->status = &kit::label(s, "ads_test_status", nullptr, "", at(540, 1670), 28, engine::rgb(0xC5CAE9), false, 980);
    // The first paint: until now all five toggles have the same style, whatever the settings say.
    refresh(*toggles, e);

    // The panels, front to back: loading bar, connection failed, message box, earning panel.
    Object& earning = kit::modal(s, "earning_panel", size(860, 660), -50);
    Object* card = earning.find_child("card");
    kit::sprite(s, "earning_coin", card, "coin", off(0, -200), size(150, 150)).depth = -0.01f;
    kit::label(s, "earning_title", card, "Earn 500$", off(0, -70), 64, kit::color::ink, true);
    kit::label(s, "earning_text", card, "Watch a short advertisement to receive 500$.", off(0, 40), 38, kit::color::muted,
               false, 720);
    panel_buttons(s, card, 660, "close_earning_panel", "Close", [&m] { engine::hide(m.earning_panel); },
                  "show_rewarded_ads", "Watch", [&m] { m.show_rewarded_ads(); });
    kit::on_back(earning, [&m] { engine::hide(m.earning_panel); });
    m.earning_panel = &earning;

    Object& message_panel = kit::modal(s, "message_panel", size(880, 640), -55);
    card = message_panel.find_child("card");
    m.message = &kit::label(s, "message", card, "", off(0, -90), 40, kit::color::ink, false, 760);
    // Load Again starts a new load and hides the box itself, while OK leaves everything to the
    // manager.
    panel_buttons(s, card, 640, "load_again", "Load Again",
                  [&m] {
                      m.InitializeRewardedAds();
                      engine::hide(m.message_panel);
                  },
                  "ok_message_panel", "OK", [&m] { m.ok_message_panel(); });
    kit::on_back(message_panel, [&m] { m.ok_message_panel(); });
    m.message_panel = &message_panel;

    Object& fail = kit::modal(s, "connection_fail", size(860, 600), -57);
    card = fail.find_child("card");
    kit::label(s, "connection_fail_title", card, "No Internet Connection", off(0, -160), 54, kit::color::red, true);
    kit::label(s, "connection_fail_text", card, "Check your connection and try again.", off(0, -40), 38,
               kit::color::muted, false, 720);
    panel_buttons(s, card, 600, "connection_ok", "Close", [&m] { m.connection_ok(); }, "ok", "Retry", [&m] { m.ok(); });
    // Back does what Close does, not Retry, so leaving the panel never starts another check.
    kit::on_back(fail, [&m] { m.connection_ok(); });
    m.connection_fail = &fail;

    Object& loading = kit::modal(s, "loading_bar", size(620, 280), -60);
    card = loading.find_child("card");
    kit::label(s, "loading_text", card, "Loading\xE2\x80\xA6", off(0, -50), 48, kit::color::ink, true);
    Object& bar = s.create("loading_fill", card);
    bar.position = off(0, 50);
    bar.depth = -0.01f;
    bar.renderer = engine::FillBar{0, size(480, 28), kit::color::orange, engine::rgb(0xE3E6F2)};
    // Sits on the panel and not on the bar, so showing or hiding the panel starts or stops the
    // movement.
    loading.add_component<BusyIndicator>(&bar);
    kit::on_back(loading, {});   // the advertisement is on its way; it closes by itself
    m.loading_bar = &loading;

    // Done last, when the manager holds all four pointers; the panels are brought back through
    // those.
    for (Object* panel : {&earning, &message_panel, &fail, &loading}) panel->active = false;
}

}  // namespace

void register_ads_test_scene(engine::Engine& engine, ads::AdsSdk& sdk) {
    // The address is copied into the callback now, before a toggle can overwrite the setting. A
    // screen built again while the dead probe is chosen still gets the real address. The SDK is
    // held by reference and must outlive the registration.
    engine.register_scene("AdsTest", [&sdk, probe = program_settings(engine).probe_url](Scene& s) { build(s, sdk, probe); });
}
