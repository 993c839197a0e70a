/*
 * Builds proxies in create and answers their calls in invoke, with the registry as the link
 * between the two. create first makes sure the native method is registered, then files the handler
 * under a fresh number and gives that number to the Java invocation handler. When Java calls the
 * proxy, invoke reads the number from the handle field, looks up the handler and turns its answer
 * into a Java object. The registry's mutex covers the map and the registration, while the handlers
 * themselves run outside it.
 */
#include "device/activity_callback_proxy.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

#include "device/jni_session.h"
#include "engine/log.h"

namespace device {

namespace {

constexpr const char* who = "PauseController";
constexpr bool answer_when_handler_gone = true;

// Numbers start at 1 and are not reused, so a proxy that outlives its handler finds nothing rather
// than a later handler.
struct Registry {
    std::mutex mutex;
    std::unordered_map<jlong, std::weak_ptr<AndroidActivityCallbackHandler>> handlers;
    jlong next_handle = 1;
    // NativeInvocationHandler.handle, set when invoke is registered, before any proxy exists.
    std::atomic<jfieldID> handle_field = nullptr;

    // The returned shared_ptr keeps the handler alive while the caller uses it, even if its owner
    // lets go meanwhile. An unknown number and a dead handler both give nullptr.
    std::shared_ptr<AndroidActivityCallbackHandler> find(jlong handle) {
        std::lock_guard lock(mutex);
        auto it = handlers.find(handle);
        return it == handlers.end() ? nullptr : it->second.lock();
    }

    jlong add(std::weak_ptr<AndroidActivityCallbackHandler> handler) {
        std::lock_guard lock(mutex);
        // Sweeping dead entries here keeps the map from growing with each handler that came and
        // went. With 1 dead and 2 alive, the next add leaves 2 and 3.
        std::erase_if(handlers, [](const auto& entry) { return entry.second.expired(); });
        handlers.emplace(next_handle, std::move(handler));
        return next_handle++;
    }
};

Registry registry;

// invoke returns an Object, so a primitive result must be boxed. Proxy unboxes it again, and
// throws a NullPointerException if it gets null where the interface method returns a primitive.
jobject box_boolean(JNIEnv* env, bool value) {
    jclass boolean_class = env->FindClass("java/lang/Boolean");
    jmethodID value_of = env->GetStaticMethodID(boolean_class, "valueOf", "(Z)Ljava/lang/Boolean;");
    return env->CallStaticObjectMethod(boolean_class, value_of, value ? JNI_TRUE : JNI_FALSE);
}

jobject box_int(JNIEnv* env, jint value) {
    jclass integer_class = env->FindClass("java/lang/Integer");
    jmethodID value_of = env->GetStaticMethodID(integer_class, "valueOf", "(I)Ljava/lang/Integer;");
    return env->CallStaticObjectMethod(integer_class, value_of, value);
}

// NativeInvocationHandler.invoke. Besides the interface's two methods a proxy also
// routes hashCode, equals and toString here; they answer as for a plain object, so
// that the library may keep the callback in a collection or log it.
jobject JNICALL invoke(JNIEnv* env, jobject self, jobject proxy, jobject method, jobjectArray args) {
    JniSession jni(env);
    jclass method_class = env->GetObjectClass(method);
    jmethodID get_name = env->GetMethodID(method_class, "getName", "()Ljava/lang/String;");
    std::string name = jni.to_utf8(static_cast<jstring>(env->CallObjectMethod(method, get_name)));
    // With an exception pending Java ignores the returned value and sees the exception instead.
    if (env->ExceptionCheck()) return nullptr;

    if (name == "shouldPause") {
        auto handler = registry.find(env->GetLongField(self, registry.handle_field));
        return box_boolean(env, handler ? handler->shouldPause() : answer_when_handler_gone);
    }
    if (name == "onPauseFinished") {
        if (auto handler = registry.find(env->GetLongField(self, registry.handle_field))) handler->onPauseFinished();
        return nullptr;
    }
    if (name == "hashCode") {
        jclass system_class = env->FindClass("java/lang/System");
        jmethodID identity = env->GetStaticMethodID(system_class, "identityHashCode", "(Ljava/lang/Object;)I");
        // identityHashCode does not go through the proxy; calling the proxy's own hashCode here
        // would come back into invoke without end.
        jint hash = env->CallStaticIntMethod(system_class, identity, proxy);
        return env->ExceptionCheck() ? nullptr : box_int(env, hash);
    }
    if (name == "equals") {
        // Proxy passes null instead of an empty array for methods without parameters, so args is
        // tested before its length. A null other compares as not equal.
        jobject other = args && env->GetArrayLength(args) == 1 ? env->GetObjectArrayElement(args, 0) : nullptr;
        return box_boolean(env, env->IsSameObject(proxy, other));
    }
    if (name == "toString") return jni.to_java("AndroidActivityCallback of PauseController");
    engine::log(who, ": callback method ", name, " is not handled");
    return nullptr;
}

// Holds the mutex so that two threads cannot both register. It must have returned before create
// calls add, because one thread cannot lock a std::mutex twice.
bool register_natives(const JniSession& jni, jclass invocation_handler) {
    std::lock_guard lock(registry.mutex);
    if (registry.handle_field) return true;
    const JNINativeMethod methods[] = {
        {const_cast<char*>("invoke"),
         const_cast<char*>("(Ljava/lang/Object;Ljava/lang/reflect/Method;[Ljava/lang/Object;)Ljava/lang/Object;"),
         reinterpret_cast<void*>(&invoke)},
    };
    jfieldID handle = jni->GetFieldID(invocation_handler, "handle", "J");
    if (jni.failed(who) || !handle) return false;
    if (jni->RegisterNatives(invocation_handler, methods, 1) != JNI_OK) {
        jni.failed(who);
        return false;
    }
    // Stored last, because a non-null field marks the registration as complete; after a failure it
    // stays null and the next create tries again. It is atomic since invoke reads it without the
    // mutex.
    registry.handle_field = handle;
    return true;
}

}  // namespace

jobject ActivityCallbackProxy::create(const JniSession& jni, std::weak_ptr<AndroidActivityCallbackHandler> handler) {
    jclass callback_interface = jni.find_class(interface_name);
    jclass invocation_handler = jni.find_class(invocation_handler_name);
    if (!callback_interface || !invocation_handler) {
        engine::log(who, ": class ", callback_interface ? invocation_handler_name : interface_name, " not found");
        return nullptr;
    }
    if (!register_natives(jni, invocation_handler)) return nullptr;

    jmethodID make_handler = jni->GetMethodID(invocation_handler, "<init>", "(J)V");
    jclass proxy_class = jni->FindClass("java/lang/reflect/Proxy");
    jmethodID new_proxy = jni->GetStaticMethodID(
        proxy_class, "newProxyInstance",
        "(Ljava/lang/ClassLoader;[Ljava/lang/Class;Ljava/lang/reflect/InvocationHandler;)Ljava/lang/Object;");
    jclass class_class = jni->FindClass("java/lang/Class");
    jmethodID get_loader = jni->GetMethodID(class_class, "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (jni.failed(who)) return nullptr;

    // Proxy demands a loader through which the interface's name resolves to this very class, which
    // the interface's own loader does.
    jobject loader = jni->CallObjectMethod(callback_interface, get_loader);
    if (jni.failed(who)) return nullptr;
    jobjectArray interfaces = jni->NewObjectArray(1, class_class, callback_interface);
    if (jni.failed(who)) return nullptr;
    jobject native_handler = jni->NewObject(invocation_handler, make_handler, registry.add(std::move(handler)));
    if (jni.failed(who)) return nullptr;
    jobject proxy = jni->CallStaticObjectMethod(proxy_class, new_proxy, loader, interfaces, native_handler);
    return jni.failed(who) ? nullptr : proxy;
}

}  // namespace device
