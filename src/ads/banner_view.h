#pragma once
// A strip advertisement anchored at the top or the bottom of the screen. It
// shows itself when it has loaded and stays until destroyed. Every event is
// delivered on the main thread.
#include <string>

#include "ads/ad_event.h"
#include "ads/ad_request.h"

namespace ads {

// Sizes in density-independent points; the standard banner is 320 x 50.
struct AdSize {
    int width = 320, height = 50;
    static constexpr AdSize banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom };

class BannerView {
public:
    virtual ~BannerView() = default;

    virtual void load_ad(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;     // off the screen, no more events
    virtual AdPosition position() const = 0;

    AdEvent<> on_ad_loaded;
    AdEvent<const std::string&> on_ad_failed_to_load;
    AdEvent<> on_ad_opening;
    AdEvent<> on_ad_closed;
    AdEvent<> on_ad_leaving_application;
};

}  // namespace ads
