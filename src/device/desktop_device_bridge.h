#pragma once
// The bridge on a desktop: sharing copies the invitation to the clipboard, mail opens
// the system's mail handler, toasts are short notes on screen, and the pause value
// and the status texts stay in memory.
#include <functional>
#include <string>

#include "device/device_bridge.h"

namespace device {

class DesktopDeviceBridge final : public DeviceBridge {
public:
    // A function left empty does nothing (set_clipboard then counts as failed).
    struct Platform {
        std::function<bool(const std::string& text)> set_clipboard;
        std::function<bool(const std::string& url)> open_url;
        std::function<void(const std::string& text)> show_note;
    };
    // The system's share sheet, where there is one (a browser's Web Share):
    // true when it took the invitation; else sharing copies it as above.
    using ShareSheet = std::function<bool(const std::string& subject, const std::string& url)>;
    void set_share_sheet(ShareSheet share) { share_sheet_ = std::move(share); }
    // SDL's clipboard and URL opener; notes go to the log until the engine wires its
    // on-screen note.
    static Platform sdl_platform();

    static constexpr const char* shared_note = "Link copied to the clipboard";

    explicit DesktopDeviceBridge(std::string mail_address = "", Platform platform = sdl_platform());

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

    bool pause_value() const { return pause_; }

private:
    bool set_clipboard(const std::string& text);
    void show_note(const std::string& text);

    std::string mail_address_;
    Platform platform_;
    ShareSheet share_sheet_;
    bool pause_ = false;
    std::string messaging_status_;
    std::string notification_status_;
};

}  // namespace device
