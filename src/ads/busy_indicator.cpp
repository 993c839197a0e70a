/*
 * Sweeps a bar up and down by the engine clock: 0.9 s into the 1.2 s sweep, phase 0.75 gives a
 * fill of 0.5.
 */
#include "ads/busy_indicator.h"

#include <cmath>

void BusyIndicator::update() {
    if (!bar_) return;
    const double phase = std::fmod(engine().clock().seconds(), kSweepSeconds) / kSweepSeconds;
    bar_->set_fill(static_cast<float>(phase < 0.5 ? phase * 2 : 2 - phase * 2));
}
