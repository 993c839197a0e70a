/*
 * Defines the virtual destructor through which owners delete a bridge by its base.
 */
#include "device/device_bridge.h"

namespace device {

DeviceBridge::~DeviceBridge() = default;

}  // namespace device
