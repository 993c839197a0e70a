#pragma once
// A full-screen advertisement that the player watches to the end for a reward.
#include <string>

#include "ads/full_screen_ad.h"

namespace ads {

struct Reward {
    std::string type;
    double amount = 0;
};

class RewardedAd : public FullScreenAd {
public:
    AdEvent<const Reward&> on_user_earned_reward;
};

}  // namespace ads
