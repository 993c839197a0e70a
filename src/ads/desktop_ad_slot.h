#pragma once
// What the three desktop advertisements (banner, interstitial, rewarded)
// share besides their drawing: the stage they are drawn on, the pretended
// load that answers after AdStage::kLoadSeconds with the stage's fill, the
// store page they lead to, and their end.
#include <functional>
#include <memory>
#include <string>

#include "ads/ad_stage.h"

namespace ads {

class DesktopAdSlot {
public:
    DesktopAdSlot(std::weak_ptr<AdStage> stage, std::string unit_id);

    // The stage while it and its engine live.
    std::shared_ptr<AdStage> live_stage() const;
    const std::string& unit_id() const { return unit_id_; }
    bool destroyed() const { return destroyed_; }
    // Controls of the advertisement's view test it before they call back.
    std::weak_ptr<char> alive() const { return life_; }

    // Starts the load again: `answered` hears the failure ("" when it filled)
    // after the load time. False, and nothing happens, without a stage or once destroyed.
    bool load(std::function<void(const std::string& failure)> answered);
    // Opens the store page; false without a stage, without a store page (none
    // is named in the browser) or when it could not be opened.
    bool open_store() const;
    // Marks the slot destroyed and stops the load; the live stage, for the
    // caller to take down its view (null without one). Once only: a second
    // call returns null and `first` false.
    std::shared_ptr<AdStage> destroy(bool* first);

private:
    std::weak_ptr<AdStage> stage_;
    std::string unit_id_;
    bool destroyed_ = false;
    engine::SequenceId loading_ = 0;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace ads
