#pragma once
// Java objects implementing com.oruk.imagepickerlibrary.AndroidActivityCallback for a
// native handler: a java.lang.reflect.Proxy whose InvocationHandler is
// com.ludo.device.NativeInvocationHandler (shipped with the app), whose native invoke
// is registered here and answers from the handler.
//
// The activity may keep the proxy, and call it, long after the screen that made it is
// gone. The proxy therefore holds only a number that a registry maps to a weak
// reference; once the handler has died it answers shouldPause() with true, the value
// a destroyed PauseController leaves.
#include <jni.h>

#include <memory>

#include "device/android_activity_callback_handler.h"

namespace device {

class JniSession;

class ActivityCallbackProxy {
public:
    static constexpr const char* interface_name = "com.oruk.imagepickerlibrary.AndroidActivityCallback";
    static constexpr const char* invocation_handler_name = "com.ludo.device.NativeInvocationHandler";

    ActivityCallbackProxy() = delete;

    // A local reference to a new proxy, or nullptr (logged) when a class is missing.
    static jobject create(const JniSession& jni, std::weak_ptr<AndroidActivityCallbackHandler> handler);
};

}  // namespace device
