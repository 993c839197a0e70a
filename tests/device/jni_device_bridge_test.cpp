/*
 * Drives JniDeviceBridge against Java classes in a real JVM and reads back what those classes
 * recorded. A test builds a bridge from the JVM, a player class and, where the default will not
 * do, a share class, then compares the recorded call or the captured log. The Java side keeps its
 * state in statics, so the fixture resets it first. The failure tests cover Java exceptions, a
 * missing class, methods that do not fit and a missing activity; the bridge must log these and
 * leave no exception pending.
 */
#include "device/jni_device_bridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/log.h"
#include "test_jvm.h"

namespace device_test {
namespace {

using device::DeviceBridge;
using device::JniDeviceBridge;

constexpr const char* share_app = "com/shareplugin/shareplugin/ShareApp";
// Dotted, unlike share_app: the bridge is given dotted class names, while TestJvm passes its names
// to FindClass, which wants slashes.
constexpr const char* fake_player = "com.example.FakePlayer";

class JniDeviceBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(TestJvm::vm(), nullptr);
        // The test thread stays attached to the JVM, so local references made here would pile up
        // from test to test. The frame popped in TearDown releases them together.
        ASSERT_EQ(env()->PushLocalFrame(64), 0);
        TestJvm::call_static_void(share_app, "reset");
    }
    void TearDown() override {
        EXPECT_FALSE(env()->ExceptionCheck()) << "an exception was left pending";
        // A leftover exception fails this test above, but must not stay pending and disturb the
        // JNI calls of the next one.
        env()->ExceptionClear();
        env()->PopLocalFrame(nullptr);
    }

    static JNIEnv* env() { return TestJvm::env(); }

    // The array holds the method name at index 0, the activity at index 1 and the remaining
    // arguments after it.
    static jobjectArray last_call() {
        return static_cast<jobjectArray>(TestJvm::call_static_object(share_app, "lastCall", "()[Ljava/lang/Object;"));
    }

    static jobject current_activity() {
        return TestJvm::get_static_object("com/example/FakePlayer", "currentActivity", "Lcom/example/BaseActivity;");
    }
};

struct OperationCase {
    const char* name;
    std::function<void(DeviceBridge&)> run;
    std::vector<std::string> expected;  // method name, then the arguments after the activity
};

TEST_F(JniDeviceBridgeTest, EachOperationCallsItsStaticMethodWithTheActivityFirst) {
    const std::string link = "https://play.example/store/ludo";
    const OperationCase cases[] = {
        {"share", [&](DeviceBridge& b) { b.share_game(link, "Let's play beautiful game.."); },
         {"share_game", link, "Let's play beautiful game.."}},
        {"mail", [](DeviceBridge& b) { b.send_mail(); }, {"send_mail"}},
        {"pause on", [](DeviceBridge& b) { b.set_pause_value(true); }, {"set_pause_value", "true"}},
        {"pause off", [](DeviceBridge& b) { b.set_pause_value(false); }, {"set_pause_value", "false"}},
        {"toast", [](DeviceBridge& b) { b.show_toast("Pawn home!"); }, {"show_toast", "Pawn home!"}},
        {"messaging", [](DeviceBridge& b) { b.set_messaging_status("on"); }, {"set_messaging_status", "on"}},
        {"get messaging", [](DeviceBridge& b) { b.get_messaging_status(); }, {"get_messaging_status"}},
        {"notification", [](DeviceBridge& b) { b.set_notification_status("off"); },
         {"set_notification_status", "off"}},
        {"get notification", [](DeviceBridge& b) { b.get_notification_status(); }, {"get_notification_status"}},
        {"date picker", [](DeviceBridge& b) { b.show_date_picker("BirthdayField"); },
         {"show_date_picker", "BirthdayField"}},
        {"clipboard", [](DeviceBridge& b) { b.copy_text("Ludo \xC3\xA9 \xF0\x9F\x8E\xB2"); },
         {"copyToClipboard", "Ludo \xC3\xA9 \xF0\x9F\x8E\xB2"}},
    };
    // One bridge serves the whole table, so a case also shows that the calls before it left the
    // bridge usable.
    JniDeviceBridge bridge(TestJvm::vm(), fake_player);
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count afresh for this case, so exactly one call must follow; a duplicate call
        // would give 2.
        TestJvm::call_static_void(share_app, "reset");
        c.run(bridge);
        ASSERT_EQ(TestJvm::call_static_int(share_app, "callCount"), 1);
        jobjectArray call = last_call();
        // The activity is the one extra element: share expects 3 texts, so its array must have
        // length 4.
        ASSERT_EQ(env()->GetArrayLength(call), static_cast<jsize>(c.expected.size() + 1));
        // Two JNI references to one object can differ as pointers, so identity has to be asked of
        // the JVM.
        EXPECT_TRUE(env()->IsSameObject(env()->GetObjectArrayElement(call, 1), current_activity()));
        std::vector<std::string> recorded = TestJvm::strings(call);
        // The activity was checked by identity above; dropping its text lines the rest up with
        // expected, such as set_pause_value and true.
        recorded.erase(recorded.begin() + 1);
        EXPECT_EQ(recorded, c.expected);
    }
}

TEST_F(JniDeviceBridgeTest, StatusTextsComeBackFromTheLibrary) {
    // The four-byte UTF-8 character matters here: JNI's modified UTF-8 spells such a character as
    // a six-byte surrogate pair, so passing the bytes through unconverted would not round-trip.
    const std::string messaging = "Messages \xF0\x9F\x8E\xB2 on";
    const std::string notification = "Notifications off";
    TestJvm::set_static_string(share_app, "messagingStatus", messaging);
    TestJvm::set_static_string(share_app, "notificationStatus", notification);
    JniDeviceBridge bridge(TestJvm::vm(), fake_player);
    EXPECT_EQ(bridge.get_messaging_status(), messaging);
    EXPECT_EQ(bridge.get_notification_status(), notification);

    bridge.set_messaging_status("later");
    // The setter must reach the same Java state the getter reads, replacing the text put there
    // directly above.
    EXPECT_EQ(bridge.get_messaging_status(), "later");
}

TEST_F(JniDeviceBridgeTest, AttachesAThreadForItsCallsAndDetachesItWhenTheThreadEnds) {
    JniDeviceBridge bridge(TestJvm::vm(), fake_player);
    jint threads_before = TestJvm::call_static_int("java/lang/Thread", "activeCount");
    jint threads_during = 0;
    std::thread([&] {
        // The bridge call has to come first: it attaches this new thread, and TestJvm::env() has
        // no environment to give on a thread that is not attached.
        bridge.send_mail();
        threads_during = TestJvm::call_static_int("java/lang/Thread", "activeCount");
    }).join();
    ASSERT_EQ(TestJvm::call_static_int(share_app, "callCount"), 1);
    EXPECT_EQ(TestJvm::strings(last_call()).front(), "send_mail");
    EXPECT_EQ(threads_during, threads_before + 1);
    EXPECT_EQ(TestJvm::call_static_int("java/lang/Thread", "activeCount"), threads_before);
}

TEST_F(JniDeviceBridgeTest, AJavaExceptionIsLoggedClearedAndTheGameGoesOn) {
    JniDeviceBridge bridge(TestJvm::vm(), fake_player);
    engine::LogCapture log;

    TestJvm::set_static_string(share_app, "failingMethod", "show_toast");
    bridge.show_toast("hello");
    // Checked straight after the call, because most JNI functions may not be called while an
    // exception is pending.
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(log.contains(
        "Communicate_With_Android show_toast: java.lang.IllegalStateException: library failure in show_toast"));

    // With a real status in place, the empty result below can only come from the failed call, not
    // from a status that was never set.
    TestJvm::set_static_string(share_app, "messagingStatus", "on");
    TestJvm::set_static_string(share_app, "failingMethod", "get_messaging_status");
    EXPECT_EQ(bridge.get_messaging_status(), "");
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(log.contains("Communicate_With_Android get_messaging_status: java.lang.IllegalStateException: "
                             "library failure in get_messaging_status"));

    TestJvm::set_static_string(share_app, "failingMethod", "");
    // The same bridge has now met two exceptions; neither may have disabled it.
    bridge.show_toast("hello again");
    EXPECT_EQ(TestJvm::strings(last_call()).back(), "hello again");
}

TEST_F(JniDeviceBridgeTest, AMissingBridgeClassIsLoggedAndCallsDoNothing) {
    // Capturing starts before the bridge is built, so the message is caught whether the class is
    // looked up in the constructor or on the first call.
    engine::LogCapture log;
    JniDeviceBridge bridge(TestJvm::vm(), fake_player, "com.example.NoSuchShareApp");
    bridge.share_game("https://play.example", "Let's play beautiful game..");
    EXPECT_EQ(bridge.get_messaging_status(), "");
    EXPECT_TRUE(log.contains("Communicate_With_Android: class com.example.NoSuchShareApp not found"));
    EXPECT_TRUE(log.contains("Communicate_With_Android: share_game skipped, no class com.example.NoSuchShareApp"));
    // The default share class must not step in for the missing one.
    EXPECT_EQ(TestJvm::call_static_int(share_app, "callCount"), 0);
}

// The Java class has methods of these names with the wrong shape, or none at all. Calling through
// a mismatched signature is undefined in JNI, so the bridge has to find the mismatch beforehand,
// log it and skip the call.
TEST_F(JniDeviceBridgeTest, MethodsThatDoNotFitAreNeverCalled) {
    const std::pair<const char*, std::function<void(DeviceBridge&)>> cases[] = {
        {"show_toast", [](DeviceBridge& b) { b.show_toast("text"); }},              // takes an int
        {"send_mail", [](DeviceBridge& b) { b.send_mail(); }},                      // one parameter too many
        {"share_game", [](DeviceBridge& b) { b.share_game("link", "subject"); }},  // not static
        {"set_pause_value", [](DeviceBridge& b) { b.set_pause_value(true); }},      // no activity first
        {"copyToClipboard", [](DeviceBridge& b) { b.copy_text("text"); }},          // takes a Boolean
        {"show_date_picker", [](DeviceBridge& b) { b.show_date_picker("x"); }},     // absent
    };
    JniDeviceBridge bridge(TestJvm::vm(), fake_player, "com.example.MismatchedShareApp");
    for (const auto& [method, run] : cases) {
        SCOPED_TRACE(method);
        // A fresh capture for this case, so a message left by an earlier method cannot satisfy the
        // check.
        engine::LogCapture log;
        run(bridge);
        EXPECT_TRUE(log.contains(std::string("Communicate_With_Android: ") + method +
                                 " skipped, no fitting static method in com.example.MismatchedShareApp"));
        EXPECT_FALSE(env()->ExceptionCheck());
    }
    // The log alone would not prove the skip; the Java counter shows that no call got through.
    EXPECT_EQ(TestJvm::call_static_int("com/example/MismatchedShareApp", "callCount"), 0);
}

// Three ways to have no activity: the player class is missing, its field holds null, or the class
// has no such field. Unlike a missing share class, none of them stops the call; the activity
// argument is simply null.
TEST_F(JniDeviceBridgeTest, WithoutACurrentActivityCallsPassNull) {
    const std::pair<const char*, const char*> cases[] = {
        {"com.example.NoSuchPlayer", "Communicate_With_Android: class com.example.NoSuchPlayer not found"},
        {"com.example.NullActivityPlayer",
         "Communicate_With_Android: currentActivity of com.example.NullActivityPlayer is null"},
        {"java.lang.Object", "Communicate_With_Android: no field currentActivity in java.lang.Object"},
    };
    for (const auto& [player, message] : cases) {
        SCOPED_TRACE(player);
        engine::LogCapture log;
        TestJvm::call_static_void(share_app, "reset");
        JniDeviceBridge bridge(TestJvm::vm(), player);
        bridge.share_game("link", "subject");
        EXPECT_TRUE(log.contains(message));
        // The second entry is the text form of the null activity; link and subject must keep their
        // places after it.
        EXPECT_EQ(TestJvm::strings(last_call()), (std::vector<std::string>{"share_game", "null", "link", "subject"}));
    }
}

}  // namespace
}  // namespace device_test
