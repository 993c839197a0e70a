/*
 * Forwards each operation to a static Java method through call, which adds the activity, converts
 * the arguments and turns the result into text. The constructor gathers the classes and the
 * activity as global references, and the destructor gives them back. method_for finds each Java
 * method on its first use and remembers the outcome, found or not. A JNIEnv belongs to one thread,
 * so the bridge keeps the VM and opens a JniSession for each operation. The getters answer an
 * empty string when call has no result.
 */
#include "device/jni_device_bridge.h"

#include <vector>

#include "device/jni_session.h"
#include "engine/log.h"

namespace device {

namespace {
constexpr const char* who = "Communicate_With_Android";
}  // namespace

// A step that fails leaves its member null and the bridge still usable: without the bridge class
// call skips each operation, and without an activity it passes null.
JniDeviceBridge::JniDeviceBridge(JavaVM* vm, std::string player_class, std::string bridge_class)
    : vm_(vm), player_class_name_(std::move(player_class)), bridge_class_name_(std::move(bridge_class)) {
    JniSession jni(vm_);
    if (!jni) {
        engine::log(who, ": no Java VM, calls to ", bridge_class_name_, " are skipped");
        return;
    }
    string_type_ = global_class(jni, "java.lang.String");
    // Boolean.TYPE is the class of the primitive boolean, not of java.lang.Boolean; the search
    // needs it to match a boolean parameter.
    if (jclass boolean_class = jni.find_class("java.lang.Boolean")) {
        jfieldID type = jni->GetStaticFieldID(boolean_class, "TYPE", "Ljava/lang/Class;");
        auto primitive = type ? jni->GetStaticObjectField(boolean_class, type) : nullptr;
        if (!jni.failed(who) && primitive) boolean_type_ = static_cast<jclass>(jni->NewGlobalRef(primitive));
    }
    androidClass = global_class(jni, bridge_class_name_);
    if (!androidClass) engine::log(who, ": class ", bridge_class_name_, " not found");
    player_class_ = global_class(jni, player_class_name_);
    if (player_class_) {
        read_current_activity(jni);
    } else {
        engine::log(who, ": class ", player_class_name_, " not found");
    }
}

// Global references keep their objects, the activity among them, from being collected until they
// are deleted here.
JniDeviceBridge::~JniDeviceBridge() {
    JniSession jni(vm_);
    if (!jni) return;
    for (jobject ref : {static_cast<jobject>(androidClass), static_cast<jobject>(player_class_), curActivity,
                        static_cast<jobject>(activity_type_), static_cast<jobject>(string_type_),
                        static_cast<jobject>(boolean_type_)})
        if (ref) jni->DeleteGlobalRef(ref);
}

// A local reference is valid only on its own thread and until the native call returns, so classes
// kept in members need a global one.
jclass JniDeviceBridge::global_class(const JniSession& jni, std::string_view java_name) {
    jclass local = jni.find_class(java_name);
    return local ? static_cast<jclass>(jni->NewGlobalRef(local)) : nullptr;
}

// The field's type is the player class's own business, so the field is found through
// Class.getField and read through the reflected field rather than a fixed signature.
void JniDeviceBridge::read_current_activity(const JniSession& jni) {
    jclass class_class = jni->FindClass("java/lang/Class");
    jclass field_class = jni->FindClass("java/lang/reflect/Field");
    jmethodID get_field = jni->GetMethodID(class_class, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
    jmethodID get_type = jni->GetMethodID(field_class, "getType", "()Ljava/lang/Class;");
    jmethodID get_modifiers = jni->GetMethodID(field_class, "getModifiers", "()I");
    jmethodID is_primitive = jni->GetMethodID(class_class, "isPrimitive", "()Z");
    if (jni.failed(who)) return;
    jobject field = jni->CallObjectMethod(player_class_, get_field, jni.to_java("currentActivity"));
    if (jni.failed(who) || !field) {
        engine::log(who, ": no field currentActivity in ", player_class_name_);
        return;
    }
    jobject type = jni->CallObjectMethod(field, get_type);
    if (jni.failed(who) || !type) return;
    // The same STATIC bit that the method search tests.
    bool is_static = jni->CallIntMethod(field, get_modifiers) & 0x0008;
    if (jni.failed(who)) return;
    // GetStaticObjectField is valid only for a static field of a reference type, so both are
    // established before the read.
    bool reference = !jni->CallBooleanMethod(type, is_primitive);
    if (jni.failed(who) || !is_static || !reference) {
        engine::log(who, ": currentActivity of ", player_class_name_, " is not a static object field");
        return;
    }
    jobject activity = jni->GetStaticObjectField(player_class_, jni->FromReflectedField(field));
    if (jni.failed(who)) return;
    if (!activity) {
        engine::log(who, ": currentActivity of ", player_class_name_, " is null");
        return;
    }
    curActivity = jni->NewGlobalRef(activity);
    // Takes the activity's actual class rather than the field's declared type, so methods asking
    // for a more specific activity class can fit too.
    activity_type_ = static_cast<jclass>(jni->NewGlobalRef(jni->GetObjectClass(activity)));
}

// The cache is keyed by name alone, so a name must always come with the same argument types. A
// failed search is stored as nullopt and not repeated. The returned reference stays valid after
// the unlock, because map entries do not move and none is erased.
const std::optional<JavaStaticMethod>& JniDeviceBridge::method_for(const JniSession& jni, std::string_view method,
                                                                   std::initializer_list<Argument> arguments) {
    std::lock_guard lock(methods_mutex_);
    if (auto known = methods_.find(method); known != methods_.end()) return known->second;
    // Without an activity this type is null, which fits any reference parameter, in step with the
    // null that call passes.
    std::vector<jclass> types{activity_type_};
    for (const Argument& argument : arguments)
        types.push_back(std::holds_alternative<bool>(argument) ? boolean_type_ : string_type_);
    auto found = JavaStaticMethod::find(jni, androidClass, method, types);
    return methods_.emplace(std::string(method), std::move(found)).first->second;
}

// The result is nullopt both when the call was skipped or threw and when the method returned null,
// void or a primitive.
std::optional<std::string> JniDeviceBridge::call(std::string_view method, std::initializer_list<Argument> arguments) {
    JniSession jni(vm_);
    if (!jni || !androidClass) {
        engine::log(who, ": ", method, " skipped, no class ", bridge_class_name_);
        return std::nullopt;
    }
    const std::optional<JavaStaticMethod>& target = method_for(jni, method, arguments);
    if (!target) {
        engine::log(who, ": ", method, " skipped, no fitting static method in ", bridge_class_name_);
        return std::nullopt;
    }
    // Element 0 is the activity, matching the first type in method_for. show_toast("Hi") passes
    // two values, the activity and the Java string "Hi".
    std::vector<jvalue> values(1);
    values[0].l = curActivity;
    for (const Argument& argument : arguments) {
        jvalue& value = values.emplace_back();
        if (const bool* flag = std::get_if<bool>(&argument)) {
            value.z = *flag ? JNI_TRUE : JNI_FALSE;
        } else {
            value.l = jni.to_java(std::get<std::string>(argument));
            // Checked after each string, since a failed conversion must not be followed by the
            // Java call.
            if (jni.failed(std::string(who) + " " + std::string(method))) return std::nullopt;
        }
    }
    jobject result = target->call(jni, androidClass, values);
    if (jni.failed(std::string(who) + " " + std::string(method))) return std::nullopt;
    return result ? std::optional(jni.describe(result)) : std::nullopt;
}

void JniDeviceBridge::share_game(const std::string& url, const std::string& subject) {
    // The order has to match the Java method's: both arguments are strings, so the search by type
    // cannot tell them apart.
    call("share_game", {url, subject});
}

void JniDeviceBridge::send_mail() { call("send_mail", {}); }

void JniDeviceBridge::set_pause_value(bool pause) { call("set_pause_value", {pause}); }

void JniDeviceBridge::show_toast(const std::string& message) { call("show_toast", {message}); }

void JniDeviceBridge::set_messaging_status(const std::string& message) { call("set_messaging_status", {message}); }

std::string JniDeviceBridge::get_messaging_status() { return call("get_messaging_status", {}).value_or(""); }

void JniDeviceBridge::set_notification_status(const std::string& message) {
    call("set_notification_status", {message});
}

std::string JniDeviceBridge::get_notification_status() { return call("get_notification_status", {}).value_or(""); }

void JniDeviceBridge::show_date_picker(const std::string& callback_obj_name) {
    call("show_date_picker", {callback_obj_name});
}

// The one operation whose Java method has a different name from its own.
void JniDeviceBridge::copy_text(const std::string& text) { call("copyToClipboard", {text}); }

}  // namespace device
