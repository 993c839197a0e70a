#pragma once
// What the two full-screen advertisements (interstitial and rewarded) have in
// common: loaded from a request, shown once, then spent. Every event is
// delivered on the main thread.
#include <string>

#include "ads/ad_event.h"
#include "ads/ad_request.h"

namespace ads {

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;

    virtual void load_ad(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual bool is_showing() const = 0;
    virtual void show() = 0;        // does nothing unless loaded
    virtual void destroy() = 0;     // off the screen, no more events

    AdEvent<> on_ad_loaded;
    AdEvent<const std::string&> on_ad_failed_to_load;   // the failure message
    AdEvent<> on_ad_opening;
    AdEvent<> on_ad_closed;
};

}  // namespace ads
