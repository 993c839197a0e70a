#include "ads/desktop_banner_view.h"
#include "screen/program_settings.h"

#include "ads/desktop_ad_look.h"

namespace ads {

DesktopBannerView::DesktopBannerView(std::weak_ptr<AdStage> stage, std::string unit_id, AdSize size, AdPosition position)
    : stage_(std::move(stage)), unit_id_(std::move(unit_id)), size_(size), position_(position) {}

DesktopBannerView::~DesktopBannerView() { destroy(); }

std::shared_ptr<AdStage> DesktopBannerView::live_stage() const {
    auto stage = stage_.lock();
    return stage && stage->engine() ? stage : nullptr;
}

void DesktopBannerView::load_ad(const AdRequest&) {
    auto stage = live_stage();
    if (!stage || destroyed_) return;
    stage->stop(loading_);
    const std::string failure = stage->request_failure();
    loading_ = stage->after(AdStage::kLoadSeconds, [this, failure] {
        loading_ = 0;
        if (!failure.empty()) {
            on_ad_failed_to_load.raise(failure);
            return;
        }
        loaded_ = true;
        if (!view_) {
            auto stage = live_stage();
            std::weak_ptr<char> alive = life_;
            view_ = &look::build_banner(*stage->scene(), stage->root(), position_, size_,
                                        [this, alive] { if (!alive.expired()) tapped(); });
        }
        view_->active = !hidden_;
        on_ad_loaded.raise();
    });
}

void DesktopBannerView::show() {
    hidden_ = false;
    if (view_) view_->active = true;
}

void DesktopBannerView::hide() {
    hidden_ = true;
    if (view_) view_->active = false;
}

void DesktopBannerView::tapped() {
    auto stage = live_stage();
    if (!stage) return;
    std::weak_ptr<char> alive = life_;
    on_ad_opening.raise();
    if (alive.expired()) return;
    stage->engine()->platform().open_url(program_settings(*stage->engine()).store_link);
    on_ad_leaving_application.raise();
}

void DesktopBannerView::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    loaded_ = false;
    if (auto stage = live_stage()) {
        stage->stop(loading_);
        stage->remove(view_);
    }
    loading_ = 0;
    view_ = nullptr;
    on_ad_loaded.detach_all();
    on_ad_failed_to_load.detach_all();
    on_ad_opening.detach_all();
    on_ad_closed.detach_all();
    on_ad_leaving_application.detach_all();
}

}  // namespace ads
