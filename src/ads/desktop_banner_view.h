#pragma once
// The desktop banner: the game's own strip advertisement ("ad_banner") at
// the top or the bottom of the screen, shown once it has loaded. A tap on it
// leaves the application for the store page.
#include <memory>
#include <string>

#include "ads/banner_view.h"
#include "ads/desktop_ad_slot.h"

namespace ads {

class DesktopBannerView : public BannerView {
public:
    DesktopBannerView(std::weak_ptr<AdStage> stage, std::string unit_id, AdSize size, AdPosition position);
    ~DesktopBannerView() override;

    void load_ad(const AdRequest& request) override;
    bool is_loaded() const override { return loaded_; }
    void show() override;
    void hide() override;
    void destroy() override;
    AdPosition position() const override { return position_; }

    const std::string& unit_id() const { return slot_.unit_id(); }
    AdSize size() const { return size_; }

private:
    void tapped();

    DesktopAdSlot slot_;
    AdSize size_;
    AdPosition position_;
    bool loaded_ = false;
    bool hidden_ = false;
    engine::Object* view_ = nullptr;
};

}  // namespace ads
