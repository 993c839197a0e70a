#pragma once
// The shared bridge of the run. The program installs the form it runs on (the JNI
// form on Android) before the first screen is built; until then, and when nothing is
// installed, it is the desktop form.
#include <memory>

#include "device/device_bridge.h"

namespace device {

class Communicate_With_Android {
public:
    Communicate_With_Android() = delete;

    static DeviceBridge& get_instance();
    // Replaces the shared bridge; nullptr brings back the desktop form. References
    // from earlier get_instance() calls must not be used afterwards.
    static void install(std::unique_ptr<DeviceBridge> bridge);
};

}  // namespace device
