#pragma once
// "AdsTest": a screen with a control for every advertisement operation and
// the earning panel, message box, connection-failed panel and loading bar
// they drive, to try every path by hand (ludo --scene AdsTest) and to take
// pictures of the advertisements headless. Controls also choose how
// requests end (ads_fill) and point the probe at an unreachable address.
#include "ads/ads_sdk.h"
#include "engine/engine.h"

void register_ads_test_scene(engine::Engine& engine, ads::AdsSdk& sdk);
