/*
 * Keeps a pause flag in a handler object shared with a Java callback, and registers that callback
 * with the activity class. The life cycle methods only write the flag; start also registers the
 * callback, once, when there is a VM. Registration finds the class, creates the proxy, looks up
 * setCallback and calls it, and gives up at the first step that fails.
 */
#include "device/pause_controller.h"

#include <vector>

#include "engine/log.h"
#if LUDO_WITH_JNI
#include "device/activity_callback_proxy.h"
#include "device/java_static_method.h"
#include "device/jni_session.h"
#endif

namespace device {

namespace {
[[maybe_unused]] constexpr const char* who = "PauseController";   // JNI builds only
}  // namespace

PauseController::PauseController(JavaVM* vm, std::string activity_class)
    : vm_(vm),
      activity_class_(std::move(activity_class)),
      androidActivityCallbackHandler(std::make_shared<AndroidActivityCallbackHandler>()) {}

void PauseController::start() {
    androidActivityCallbackHandler->pause = false;
    if (vm_ && !registered_) register_handler();
}

void PauseController::destroy() { androidActivityCallbackHandler->pause = true; }

// Going to the background (true) stores false; coming back stores true.
void PauseController::application_pause(bool paused) { androidActivityCallbackHandler->pause = !paused; }

void PauseController::thisMethodTriggersOutsideActionYouDontWantToBePaused() {
    androidActivityCallbackHandler->pause = false;
}

void PauseController::register_handler() {
    // Set before the attempt, so a failed registration is not tried again by a later start.
    registered_ = true;
#if LUDO_WITH_JNI
    JniSession jni(vm_);
    if (!jni) return;
    jclass activity = jni.find_class(activity_class_);
    if (!activity) {
        engine::log(who, ": class ", activity_class_, " not found, the pause callback is not set");
        return;
    }
    jobject callback = ActivityCallbackProxy::create(jni, androidActivityCallbackHandler);
    if (!callback) return;
    // The lookup is given the proxy's runtime class as the argument type.
    std::vector<jclass> types{jni->GetObjectClass(callback)};
    auto set_callback = JavaStaticMethod::find(jni, activity, "setCallback", types);
    if (!set_callback) {
        engine::log(who, ": no static setCallback in ", activity_class_, " takes the callback");
        return;
    }
    jvalue argument{};
    argument.l = callback;
    set_callback->call(jni, activity, {&argument, 1});
    // Clears and logs whatever setCallback threw, so no exception stays pending on the thread.
    jni.failed(std::string(who) + " setCallback");
#endif
}

}  // namespace device
