/*
 * Answers the game's device requests on a desktop through a small set of replaceable functions for
 * the clipboard, links and notes. sdl_platform() supplies the SDL and log versions, and the
 * constructor takes whichever set it is given. Sharing and copying both go through
 * set_clipboard(), and toasts go through show_note(). The pause value and the two status texts are
 * simply kept in members.
 */
#include "device/desktop_device_bridge.h"

#include <SDL_clipboard.h>
#include <SDL_error.h>
#include <SDL_misc.h>

#include "engine/log.h"
#include "engine/platform.h"

namespace device {

DesktopDeviceBridge::Platform DesktopDeviceBridge::sdl_platform() {
    return {
        [](const std::string& text) {
            // SDL returns 0 on success, so the result is turned into true here.
            if (SDL_SetClipboardText(text.c_str()) == 0) return true;
            engine::warn("clipboard not set: ", SDL_GetError());
            return false;
        },
        [](const std::string& url) {
            // A refused link never reaches SDL and gives false without a warning.
            if (!engine::may_open_link(url)) return false;
            if (SDL_OpenURL(url.c_str()) == 0) return true;
            engine::warn("could not open ", url, ": ", SDL_GetError());
            return false;
        },
        [](const std::string& text) { engine::log("note: ", text); },
    };
}

DesktopDeviceBridge::DesktopDeviceBridge(std::string mail_address, Platform platform)
    : mail_address_(std::move(mail_address)), platform_(std::move(platform)) {}

bool DesktopDeviceBridge::set_clipboard(const std::string& text) {
    // A platform without a clipboard function counts as a failed copy.
    return platform_.set_clipboard && platform_.set_clipboard(text);
}

void DesktopDeviceBridge::show_note(const std::string& text) {
    if (platform_.show_note) platform_.show_note(text);
}

void DesktopDeviceBridge::share_game(const std::string& url, const std::string& subject) {
    // The sheet takes the subject first, the reverse of this method's order. With no sheet, or one
    // that returns false, "subject url" is copied instead, and the note appears only if that copy
    // succeeded.
    if (share_sheet_ && share_sheet_(subject, url)) return;
    if (set_clipboard(subject + " " + url)) show_note(shared_note);
}

void DesktopDeviceBridge::send_mail() {
    if (platform_.open_url) platform_.open_url("mailto:" + mail_address_);
}

void DesktopDeviceBridge::set_pause_value(bool pause) { pause_ = pause; }

void DesktopDeviceBridge::show_toast(const std::string& message) { show_note(message); }

void DesktopDeviceBridge::set_messaging_status(const std::string& message) { messaging_status_ = message; }

std::string DesktopDeviceBridge::get_messaging_status() { return messaging_status_; }

void DesktopDeviceBridge::set_notification_status(const std::string& message) {
    notification_status_ = message;
}

std::string DesktopDeviceBridge::get_notification_status() { return notification_status_; }

void DesktopDeviceBridge::show_date_picker(const std::string& callback_obj_name) {
    engine::log("no date picker on the desktop for ", callback_obj_name);
}

// The result is dropped, so a failed copy is not reported to the caller.
void DesktopDeviceBridge::copy_text(const std::string& text) { set_clipboard(text); }

}  // namespace device
