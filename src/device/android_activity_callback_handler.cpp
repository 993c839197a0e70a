/*
 * Answers the activity with one atomic read, so no lock is needed.
 */
#include "device/android_activity_callback_handler.h"

namespace device {

bool AndroidActivityCallbackHandler::shouldPause() const { return pause.load(); }

void AndroidActivityCallbackHandler::onPauseFinished() {}

}  // namespace device
