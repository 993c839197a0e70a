/*
 * Forwards start and destruction to one shared object as false and true, keeping no state itself.
 */
#include "device/pause_controller2.h"

#include "device/communicate_with_android.h"

namespace device {

void PauseController2::start() { Communicate_With_Android::get_instance().set_pause_value(false); }

void PauseController2::destroy() { Communicate_With_Android::get_instance().set_pause_value(true); }

}  // namespace device
