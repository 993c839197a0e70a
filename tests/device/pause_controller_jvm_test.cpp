/*
 * Tests how PauseController registers a pause callback with a Java activity class and what Java
 * hears when it asks that callback. A test starts the controller, feeds it application_pause
 * events, and asks from the Java side, once also from another thread. The callback stays with Java
 * beyond destroy and even beyond the controller's own lifetime, and still has to answer.
 */
#include "device/pause_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/log.h"
#include "test_jvm.h"

namespace device_test {
namespace {

using device::PauseController;

constexpr const char* activity = "com/oruk/imagepickerlibrary/CustomPlayerActivity";

class PauseControllerJvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(TestJvm::vm(), nullptr);
        ASSERT_EQ(TestJvm::env()->PushLocalFrame(64), 0);
    }
    void TearDown() override {
        EXPECT_FALSE(TestJvm::env()->ExceptionCheck()) << "an exception was left pending";
        TestJvm::env()->ExceptionClear();
        TestJvm::env()->PopLocalFrame(nullptr);
    }

    static bool should_pause_asked_from_java() { return TestJvm::call_static_boolean(activity, "askShouldPause"); }
};

TEST_F(PauseControllerJvmTest, TheActivityHearsTheHandlersPauseValue) {
    // The JVM is shared, so earlier tests may have raised this counter; only the difference
    // counts.
    jint registered_before = TestJvm::get_static_int(activity, "callbacksSet");
    PauseController controller(TestJvm::vm());
    controller.start();
    EXPECT_EQ(TestJvm::get_static_int(activity, "callbacksSet"), registered_before + 1);
    EXPECT_FALSE(should_pause_asked_from_java());

    controller.application_pause(true);
    // Going to the background gives false and coming back gives true, not the other way round.
    EXPECT_FALSE(should_pause_asked_from_java());
    controller.application_pause(false);
    EXPECT_TRUE(should_pause_asked_from_java());
    // A JNIEnv belongs to one thread, so the callback must not rely on the one start ran with.
    EXPECT_TRUE(TestJvm::call_static_boolean(activity, "askShouldPauseFromOwnThread"));

    controller.destroy();
    EXPECT_TRUE(should_pause_asked_from_java());
}

TEST_F(PauseControllerJvmTest, TheCallbackBehavesAsAPlainJavaObject) {
    PauseController controller(TestJvm::vm());
    controller.start();
    TestJvm::call_static_void(activity, "finishPause");
    std::string description = TestJvm::to_utf8(
        TestJvm::call_static_object(activity, "describeCallback", "()Ljava/lang/String;"));
    // Only the ending is fixed; the full text is printed if it does not match.
    EXPECT_TRUE(description.ends_with(" true")) << description;
}

TEST_F(PauseControllerJvmTest, ACallbackKeptAfterItsControllerIsGoneAsksForAPause) {
    auto controller = std::make_unique<PauseController>(TestJvm::vm());
    controller->start();
    controller->destroy();
    // Frees the C++ object while Java still holds the callback, whose answer must therefore not
    // depend on the controller being alive.
    controller.reset();
    EXPECT_TRUE(should_pause_asked_from_java());
}

TEST_F(PauseControllerJvmTest, AMissingActivityClassIsLoggedAndTheValueStillFollows) {
    engine::LogCapture log;
    jint registered_before = TestJvm::get_static_int(activity, "callbacksSet");
    PauseController controller(TestJvm::vm(), "com.example.NoSuchActivity");
    controller.start();
    controller.application_pause(false);
    EXPECT_TRUE(log.contains("PauseController: class com.example.NoSuchActivity not found, the pause callback is not set"));
    EXPECT_EQ(TestJvm::get_static_int(activity, "callbacksSet"), registered_before);
    // The handler works without Java: no callback was registered, yet the resume still turned its
    // value to true.
    EXPECT_TRUE(controller.handler().shouldPause());
}

}  // namespace
}  // namespace device_test
