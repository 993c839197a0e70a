#pragma once
// Tells the custom player activity whether the game may be paused with it. The value
// is the inverse of the last app pause flag, so that coming back from the background
// asks for a pause, except that starting, the explicit call and destruction set it
// outright.
#if LUDO_WITH_JNI
#include <jni.h>
#else
struct JavaVM_;             // a build without JNI has no VM to register with
typedef JavaVM_ JavaVM;
#endif

#include <memory>
#include <string>

#include "device/android_activity_callback_handler.h"
#include "engine/object.h"

namespace device {

class PauseController : public engine::Component {
public:
    const char* type_name() const override { return "PauseController"; }
    static constexpr const char* default_activity_class = "com.oruk.imagepickerlibrary.CustomPlayerActivity";

    // Without a VM (the desktop) there is no activity to register with; the handler
    // keeps its value all the same.
    explicit PauseController(JavaVM* vm = nullptr, std::string activity_class = default_activity_class);

    void start() override;
    void destroy();
    void application_pause(bool paused);
    void on_destroy() override { destroy(); }
    void on_application_pause(bool paused) override { application_pause(paused); }
    // Bound to controls that send the player out of the game on purpose (a share
    // dialog, a link) so that the game is not paused meanwhile.
    void thisMethodTriggersOutsideActionYouDontWantToBePaused();

    const AndroidActivityCallbackHandler& handler() const { return *androidActivityCallbackHandler; }

private:
    void register_handler();

    JavaVM* vm_;
    std::string activity_class_;
    bool registered_ = false;
    std::shared_ptr<AndroidActivityCallbackHandler> androidActivityCallbackHandler;
};

}  // namespace device
