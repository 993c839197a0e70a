/*
 * Checks which bridge the static access point hands out, and what a screen controller tells that
 * bridge about pausing. Each test hands over a recording bridge and keeps a plain pointer or
 * reference to inspect it afterwards.
 */
#include "device/communicate_with_android.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device/desktop_device_bridge.h"
#include "device/no_pause_while_shown.h"
#include "idle_device_bridge.h"

namespace device_test {
namespace {

using device::Communicate_With_Android;

class PauseRecordingBridge final : public IdleDeviceBridge {
public:
    std::vector<bool> pause_values;

    void set_pause_value(bool pause) override { pause_values.push_back(pause); }
};

class CommunicateWithAndroidTest : public ::testing::Test {
protected:
    // The installed bridge outlives a test, so it is reset here even when a check has failed.
    void TearDown() override { Communicate_With_Android::install(nullptr); }
};

TEST_F(CommunicateWithAndroidTest, HandsOutTheInstalledBridgeAndTheDesktopOneOtherwise) {
    auto bridge = std::make_unique<PauseRecordingBridge>();
    // Taken before the move, which leaves the unique_ptr null.
    device::DeviceBridge* installed = bridge.get();
    Communicate_With_Android::install(std::move(bridge));
    EXPECT_EQ(&Communicate_With_Android::get_instance(), installed);
    EXPECT_EQ(&Communicate_With_Android::get_instance(), installed);

    Communicate_With_Android::install(nullptr);
    EXPECT_NE(dynamic_cast<device::DesktopDeviceBridge*>(&Communicate_With_Android::get_instance()), nullptr);
}

TEST_F(CommunicateWithAndroidTest, NoPauseWhileShownClearsTheLibrarysPauseWhileItsScreenLives) {
    auto bridge = std::make_unique<PauseRecordingBridge>();
    PauseRecordingBridge& recorded = *bridge;
    Communicate_With_Android::install(std::move(bridge));

    device::NoPauseWhileShown controller;
    controller.start();
    EXPECT_EQ(recorded.pause_values, std::vector<bool>{false});
    controller.destroy();
    // The record accumulates: false from start, then true from destroy. The outer parentheses stop
    // the macro from splitting its arguments at the comma in the braces.
    EXPECT_EQ(recorded.pause_values, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace device_test
