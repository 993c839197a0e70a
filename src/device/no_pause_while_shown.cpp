/*
 * Writes the shared singleton's pause value at start and at destruction.
 */
#include "device/no_pause_while_shown.h"

#include "device/communicate_with_android.h"

namespace device {

void NoPauseWhileShown::start() { Communicate_With_Android::get_instance().set_pause_value(false); }

// Sets true outright: the value from before start() is not kept.
void NoPauseWhileShown::destroy() { Communicate_With_Android::get_instance().set_pause_value(true); }

}  // namespace device
