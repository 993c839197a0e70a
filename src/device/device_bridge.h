#pragma once
// The game's one door to the Android side library: sharing, mail, the pause value the
// activity consults, toasts, two stored status texts, a date picker and the clipboard.
// The JNI form calls the library's static methods; the desktop form does the same
// jobs with the desktop's clipboard, mail handler and on-screen notes.
#include <string>

namespace device {

class DeviceBridge {
public:
    virtual ~DeviceBridge();

    virtual void share_game(const std::string& url, const std::string& subject) = 0;
    virtual void send_mail() = 0;
    virtual void set_pause_value(bool pause) = 0;
    virtual void show_toast(const std::string& message) = 0;
    virtual void set_messaging_status(const std::string& message) = 0;
    virtual std::string get_messaging_status() = 0;
    virtual void set_notification_status(const std::string& message) = 0;
    virtual std::string get_notification_status() = 0;
    virtual void show_date_picker(const std::string& callback_obj_name) = 0;
    virtual void copy_text(const std::string& text) = 0;
};

}  // namespace device
