/*
 * Runs an advertisement's load as a delayed call on a weakly held stage; the call keeps a raw
 * pointer to the slot, so destroy() must stop it before the slot goes.
 */
#include "ads/desktop_ad_slot.h"

#include "screen/program_settings.h"

namespace ads {

DesktopAdSlot::DesktopAdSlot(std::weak_ptr<AdStage> stage, std::string unit_id)
    : stage_(std::move(stage)), unit_id_(std::move(unit_id)) {}

std::shared_ptr<AdStage> DesktopAdSlot::live_stage() const {
    auto stage = stage_.lock();
    return stage && stage->engine() ? stage : nullptr;
}

bool DesktopAdSlot::load(std::function<void(const std::string& failure)> answered) {
    auto stage = live_stage();
    if (!stage || destroyed_) return false;
    // A newer load replaces the pending one, whose callback is then not heard.
    stage->stop(loading_);
    // Read now, so a change of ads_fill during the wait does not alter this request's answer.
    const std::string failure = stage->request_failure();
    loading_ = stage->after(AdStage::kLoadSeconds, [this, failure, answered = std::move(answered)] {
        // Cleared before the answer, which may destroy the owner and this slot with it.
        loading_ = 0;
        answered(failure);
    });
    return true;
}

bool DesktopAdSlot::open_store() const {
    auto stage = live_stage();
    if (!stage) return false;
    const std::string& link = program_settings(*stage->engine()).store_link;
    return !link.empty() && stage->engine()->platform().open_url(link);
}

std::shared_ptr<AdStage> DesktopAdSlot::destroy(bool* first) {
    *first = !destroyed_;
    if (destroyed_) return nullptr;
    destroyed_ = true;
    auto stage = live_stage();
    if (stage) stage->stop(loading_);
    loading_ = 0;
    return stage;
}

}  // namespace ads
