/*
 * Runs DesktopDeviceBridge with its platform functions replaced by ones that append to vectors. A
 * test passes those functions to the bridge, calls one or more operations and compares what
 * reached the clipboard, the link opener and the notes. The pause value and status texts are read
 * back from the bridge itself.
 */
#include "device/desktop_device_bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace device_test {
namespace {

using device::DesktopDeviceBridge;

struct FakePlatform {
    std::vector<std::string> clipboard, opened, notes;
    bool clipboard_works = true;

    // The lambdas capture this, so the FakePlatform must stay in place and outlive calls made
    // through them. They read clipboard_works when called, so a test may also change it after this
    // returns.
    DesktopDeviceBridge::Platform functions() {
        return {
            [this](const std::string& text) {
                clipboard.push_back(text);
                // The text is recorded even when the copy reports failure.
                return clipboard_works;
            },
            [this](const std::string& url) {
                opened.push_back(url);
                return true;
            },
            [this](const std::string& text) { notes.push_back(text); },
        };
    }
};

TEST(DesktopDeviceBridge, ShareCopiesSubjectAndLinkAndSaysSo) {
    FakePlatform platform;
    DesktopDeviceBridge bridge("help@ludo.example", platform.functions());
    bridge.share_game("https://play.example/ludo", "Let's play beautiful game..");
    ASSERT_EQ(platform.clipboard.size(), 1u);
    // Searching for the two parts leaves their order and the text between them open; only the
    // single clipboard write is fixed.
    EXPECT_NE(platform.clipboard[0].find("Let's play beautiful game.."), std::string::npos);
    EXPECT_NE(platform.clipboard[0].find("https://play.example/ludo"), std::string::npos);
    EXPECT_EQ(platform.notes, std::vector<std::string>{DesktopDeviceBridge::shared_note});
    EXPECT_TRUE(platform.opened.empty());
}

TEST(DesktopDeviceBridge, ShareSaysNothingWhenTheClipboardFails) {
    FakePlatform platform;
    platform.clipboard_works = false;
    DesktopDeviceBridge bridge("help@ludo.example", platform.functions());
    bridge.share_game("https://play.example/ludo", "Let's play beautiful game..");
    // The note claims a copy was made, so a clipboard that returns false must suppress it.
    EXPECT_TRUE(platform.notes.empty());
}

TEST(DesktopDeviceBridge, MailOpensAMailtoLinkToTheAddress) {
    FakePlatform platform;
    DesktopDeviceBridge bridge("help@ludo.example", platform.functions());
    bridge.send_mail();
    EXPECT_EQ(platform.opened, std::vector<std::string>{"mailto:help@ludo.example"});
}

TEST(DesktopDeviceBridge, ToastsAreNotesAndCopiedTextGoesToTheClipboard) {
    FakePlatform platform;
    DesktopDeviceBridge bridge("", platform.functions());
    bridge.show_toast("Pawn home!");
    bridge.copy_text("ROOM-42");
    EXPECT_EQ(platform.notes, std::vector<std::string>{"Pawn home!"});
    EXPECT_EQ(platform.clipboard, std::vector<std::string>{"ROOM-42"});
}

TEST(DesktopDeviceBridge, PauseValueAndStatusTextsAreKept) {
    FakePlatform platform;
    DesktopDeviceBridge bridge("", platform.functions());
    bridge.set_pause_value(true);
    bridge.set_messaging_status("on");
    bridge.set_notification_status("off");
    EXPECT_TRUE(bridge.pause_value());
    EXPECT_EQ(bridge.get_messaging_status(), "on");
    EXPECT_EQ(bridge.get_notification_status(), "off");
    // Going back to false shows that the value follows the latest call and is not merely latched
    // by the first true.
    bridge.set_pause_value(false);
    EXPECT_FALSE(bridge.pause_value());
}

}  // namespace
}  // namespace device_test
