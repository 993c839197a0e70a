/*
 * Builds the strip at the first successful load and keeps that one view through later loads until
 * destroy(). In between, hide() and show() only switch it off and on. A tap raises the opening
 * event and then tries the store page, reporting that the application is left only if the page
 * opened.
 */
#include "ads/desktop_banner_view.h"

#include "ads/desktop_ad_look.h"

namespace ads {

DesktopBannerView::DesktopBannerView(std::weak_ptr<AdStage> stage, std::string unit_id, AdSize size, AdPosition position)
    : slot_(std::move(stage), std::move(unit_id)), size_(size), position_(position) {}

DesktopBannerView::~DesktopBannerView() { destroy(); }

void DesktopBannerView::load_ad(const AdRequest&) {
    slot_.load([this](const std::string& failure) {
        if (!failure.empty()) {
            on_ad_failed_to_load.raise(failure);
            return;
        }
        loaded_ = true;
        if (!view_) {
            auto stage = slot_.live_stage();
            std::weak_ptr<char> alive = slot_.alive();
            view_ = &look::build_banner(*stage->scene(), stage->root(), position_, size_,
                                        [this, alive] { if (!alive.expired()) tapped(); });
        }
        // hide() may have come before the load ended, when there was no view to switch off.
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
    if (!slot_.live_stage()) return;
    std::weak_ptr<char> alive = slot_.alive();
    on_ad_opening.raise();
    // A handler of the opening event may have deleted this banner, and its members with it.
    if (alive.expired()) return;
    if (slot_.open_store()) on_ad_leaving_application.raise();
}

void DesktopBannerView::destroy() {
    bool first = false;
    auto stage = slot_.destroy(&first);
    // The destructor calls this again after an explicit destroy(), and then ends here.
    if (!first) return;
    loaded_ = false;
    if (stage) stage->remove(view_);
    view_ = nullptr;
    on_ad_loaded.detach_all();
    on_ad_failed_to_load.detach_all();
    on_ad_opening.detach_all();
    on_ad_closed.detach_all();
    on_ad_leaving_application.detach_all();
}

}  // namespace ads
