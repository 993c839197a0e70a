/*
 * Starts one JVM for the test process and wraps the JNI calls the tests need to reach static
 * methods and fields of Java classes. Calls go through env(), which fetches the environment of the
 * current thread, so the thread must already be attached. The method helpers look up the class,
 * then the method, and report a Java exception as a test failure.
 */
#include "test_jvm.h"

#include <gtest/gtest.h>

#include <mutex>

#include "device/jni_session.h"

namespace device_test {

namespace {
JavaVM* jvm = nullptr;
std::once_flag started;

// Turns a pending Java exception into a test failure and passes the result on. ExceptionDescribe
// prints the exception and also clears it, so later JNI calls can go ahead.
template <typename T>
T checked(T result, const char* what) {
    if (TestJvm::env()->ExceptionCheck()) {
        ADD_FAILURE() << "Java exception in " << what;
        TestJvm::env()->ExceptionDescribe();
    }
    return result;
}
}  // namespace

JavaVM* TestJvm::vm() {
    std::call_once(started, [] {
        std::string class_path = std::string("-Djava.class.path=") + LUDO_TEST_CLASS_PATH;
        // The first option points into class_path, which must live until JNI_CreateJavaVM returns.
        // -Xcheck:jni makes the JVM check the arguments and state of JNI calls.
        JavaVMOption options[] = {
            {const_cast<char*>(class_path.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        // An option the JVM does not know makes the start fail instead of being dropped silently.
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        if (JNI_CreateJavaVM(&jvm, &env, &args) != JNI_OK) jvm = nullptr;
    });
    // Outside call_once, so a failed start, which is not retried, is reported to later callers
    // too.
    if (!jvm) ADD_FAILURE() << "the JVM did not start";
    return jvm;
}

JNIEnv* TestJvm::env() {
    void* env = nullptr;
    // GetEnv does not attach: on an unattached thread it leaves env null. The thread that created
    // the JVM counts as attached.
    vm()->GetEnv(&env, JNI_VERSION_1_8);
    return static_cast<JNIEnv*>(env);
}

// Despite the parameter's name, FindClass takes the form with slashes, such as java/lang/Thread.
jclass TestJvm::find_class(const char* binary_name) {
    jclass found = env()->FindClass(binary_name);
    if (!found) {
        // A failed FindClass leaves an exception pending, which must go before further JNI calls.
        env()->ExceptionClear();
        ADD_FAILURE() << "no class " << binary_name;
    }
    return found;
}

std::string TestJvm::to_utf8(jobject text) {
    return device::JniSession(env()).describe(text);
}

std::vector<std::string> TestJvm::strings(jobjectArray array) {
    std::vector<std::string> out;
    // A null array gives an empty vector.
    for (jsize i = 0; array && i < env()->GetArrayLength(array); ++i) {
        jobject element = env()->GetObjectArrayElement(array, i);
        out.push_back(to_utf8(element));
        // Released inside the loop, so a long array does not fill the caller's local frame.
        env()->DeleteLocalRef(element);
    }
    return out;
}

// The result is a local reference, valid until the caller's frame is popped or the reference is
// deleted.
jobject TestJvm::call_static_object(const char* binary_class, const char* method, const char* signature) {
    jclass cls = find_class(binary_class);
    return checked(env()->CallStaticObjectMethod(cls, env()->GetStaticMethodID(cls, method, signature)), method);
}

jint TestJvm::call_static_int(const char* binary_class, const char* method) {
    jclass cls = find_class(binary_class);
    return checked(env()->CallStaticIntMethod(cls, env()->GetStaticMethodID(cls, method, "()I")), method);
}

jboolean TestJvm::call_static_boolean(const char* binary_class, const char* method) {
    jclass cls = find_class(binary_class);
    return checked(env()->CallStaticBooleanMethod(cls, env()->GetStaticMethodID(cls, method, "()Z")), method);
}

void TestJvm::call_static_void(const char* binary_class, const char* method) {
    jclass cls = find_class(binary_class);
    env()->CallStaticVoidMethod(cls, env()->GetStaticMethodID(cls, method, "()V"));
    // There is no result to pass on; the 0 only serves to run the exception check.
    checked(0, method);
}

void TestJvm::set_static_string(const char* binary_class, const char* field, const std::string& utf8) {
    jclass cls = find_class(binary_class);
    jstring value = device::JniSession(env()).to_java(utf8);
    env()->SetStaticObjectField(cls, env()->GetStaticFieldID(cls, field, "Ljava/lang/String;"), value);
}

jint TestJvm::get_static_int(const char* binary_class, const char* field) {
    jclass cls = find_class(binary_class);
    return env()->GetStaticIntField(cls, env()->GetStaticFieldID(cls, field, "I"));
}

// The signature is the field's declared type, not the class of the object in it: currentActivity
// is looked up as Lcom/example/BaseActivity; whatever subclass it holds.
jobject TestJvm::get_static_object(const char* binary_class, const char* field, const char* signature) {
    jclass cls = find_class(binary_class);
    return env()->GetStaticObjectField(cls, env()->GetStaticFieldID(cls, field, signature));
}

}  // namespace device_test
