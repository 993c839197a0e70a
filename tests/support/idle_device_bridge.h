#pragma once
// Stands in for the Android side and does nothing: a test's bridge derives
// from it and overrides only the calls it listens to.
#include <string>

#include "device/device_bridge.h"

class IdleDeviceBridge : public device::DeviceBridge {
public:
    void share_game(const std::string&, const std::string&) override {}
    void send_mail() override {}
    void set_pause_value(bool) override {}
    void show_toast(const std::string&) override {}
    void set_messaging_status(const std::string&) override {}
    std::string get_messaging_status() override { return {}; }
    void set_notification_status(const std::string&) override {}
    std::string get_notification_status() override { return {}; }
    void show_date_picker(const std::string&) override {}
    void copy_text(const std::string&) override {}
};
