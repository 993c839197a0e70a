/*
 * Keeps one bridge behind a mutex, building the desktop form whenever a request finds none. The
 * mutex guards the pointer only, not calls made through the returned reference.
 */
#include "device/communicate_with_android.h"

#include <mutex>

#include "device/desktop_device_bridge.h"

namespace device {

namespace {
std::mutex instance_mutex;
std::unique_ptr<DeviceBridge> instance;
}  // namespace

DeviceBridge& Communicate_With_Android::get_instance() {
    std::lock_guard lock(instance_mutex);
    if (!instance) instance = std::make_unique<DesktopDeviceBridge>();
    return *instance;
}

void Communicate_With_Android::install(std::unique_ptr<DeviceBridge> bridge) {
    std::lock_guard lock(instance_mutex);
    instance = std::move(bridge);
}

}  // namespace device
