#pragma once
// The bridge on Android: every operation calls the static method of the same name on
// the share bridge class, the current activity first and then the operation's
// arguments. The activity is read once, when the bridge is made, from the static
// field "currentActivity" of the engine's player class.
//
// Nothing the library does can stop the game: a missing class or method, or a Java
// exception, is logged and the operation does nothing.
#include <jni.h>

#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "device/device_bridge.h"
#include "device/java_static_method.h"

namespace device {

class JniDeviceBridge final : public DeviceBridge {
public:
    static constexpr const char* default_player_class = "com.unity3d.player.UnityPlayer";
    static constexpr const char* default_bridge_class = "com.shareplugin.shareplugin.ShareApp";

    // Call on a thread whose class loader sees the app's classes (the main thread).
    explicit JniDeviceBridge(JavaVM* vm, std::string player_class = default_player_class,
                             std::string bridge_class = default_bridge_class);
    ~JniDeviceBridge() override;
    JniDeviceBridge(const JniDeviceBridge&) = delete;
    JniDeviceBridge& operator=(const JniDeviceBridge&) = delete;

    void share_game(const std::string& url, const std::string& subject) override;
    void send_mail() override;
    void set_pause_value(bool pause) override;
    void show_toast(const std::string& message) override;
    void set_messaging_status(const std::string& message) override;
    std::string get_messaging_status() override;
    void set_notification_status(const std::string& message) override;
    std::string get_notification_status() override;
    void show_date_picker(const std::string& callback_obj_name) override;
    void copy_text(const std::string& text) override;

private:
    using Argument = std::variant<std::string, bool>;

    // The method's result as text when it returned an object (String.valueOf).
    std::optional<std::string> call(std::string_view method, std::initializer_list<Argument> arguments);
    const std::optional<JavaStaticMethod>& method_for(const JniSession& jni, std::string_view method,
                                                     std::initializer_list<Argument> arguments);
    void read_current_activity(const JniSession& jni);
    jclass global_class(const JniSession& jni, std::string_view java_name);

    JavaVM* vm_;
    std::string player_class_name_;
    std::string bridge_class_name_;
    jclass androidClass = nullptr;
    jclass player_class_ = nullptr;
    jobject curActivity = nullptr;
    jclass activity_type_ = nullptr;
    jclass string_type_ = nullptr;
    jclass boolean_type_ = nullptr;
    std::mutex methods_mutex_;
    std::map<std::string, std::optional<JavaStaticMethod>, std::less<>> methods_;
};

}  // namespace device
