#pragma once
// The game's side of the activity callback: the activity asks shouldPause() whenever
// it is about to pause, from whichever thread it likes, while only the main thread
// writes `pause`.
#include <atomic>

namespace device {

class AndroidActivityCallbackHandler {
public:
    std::atomic<bool> pause{false};

    bool shouldPause() const;
    void onPauseFinished();
};

}  // namespace device
