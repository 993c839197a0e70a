#pragma once
// A full-screen advertisement that the player watches to the end for a
// reward. Loaded from a request, shown once, then spent. Every event is
// delivered on the main thread.
#include <string>

#include "ads/ad_event.h"
#include "ads/ad_request.h"

namespace ads {

struct Reward {
    std::string type;
    double amount = 0;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;

    virtual void load_ad(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual bool is_showing() const = 0;
    virtual void show() = 0;        // does nothing unless loaded
    virtual void destroy() = 0;     // off the screen, no more events

    AdEvent<> on_ad_loaded;
    AdEvent<const std::string&> on_ad_failed_to_load;   // the failure message
    AdEvent<> on_ad_opening;
    AdEvent<> on_ad_closed;
    AdEvent<const Reward&> on_user_earned_reward;
};

}  // namespace ads
