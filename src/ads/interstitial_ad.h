#pragma once
// A full-screen advertisement shown between screens, with a control that
// leaves the application for the advertised page.
#include "ads/full_screen_ad.h"

namespace ads {

class InterstitialAd : public FullScreenAd {
public:
    AdEvent<> on_ad_leaving_application;
};

}  // namespace ads
