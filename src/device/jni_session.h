#pragma once
// One stretch of work on the JVM from the calling thread. It attaches the thread when
// it is not attached yet (the thread then stays attached until it ends, and is
// detached then), and frees every local reference made during the stretch at its end,
// which matters on threads that never return to Java.
#include <jni.h>

#include <string>
#include <string_view>

namespace device {

class JniSession {
public:
    explicit JniSession(JavaVM* vm);
    // For native methods: the thread is attached and Java frees their local references.
    explicit JniSession(JNIEnv* env);
    ~JniSession();
    JniSession(const JniSession&) = delete;
    JniSession& operator=(const JniSession&) = delete;

    explicit operator bool() const { return env_ != nullptr; }
    JNIEnv* operator->() const { return env_; }
    JNIEnv* env() const { return env_; }

    // When a Java exception is pending: clears it, logs "<context>: <exception>" and
    // answers true.
    bool failed(std::string_view context) const;

    // A class by its Java name ("com.example.Name"); nullptr, with nothing pending,
    // when it cannot be found.
    jclass find_class(std::string_view java_name) const;

    // Texts cross as UTF-16 so that characters outside the BMP survive (JNI's
    // "UTF" functions speak modified UTF-8). Invalid input becomes U+FFFD.
    jstring to_java(std::string_view utf8) const;
    std::string to_utf8(jstring text) const;
    // String.valueOf(object); never leaves an exception pending.
    std::string describe(jobject object) const;

private:
    JNIEnv* env_ = nullptr;
    bool frame_ = false;
};

}  // namespace device
