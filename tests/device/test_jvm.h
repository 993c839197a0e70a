#pragma once
// The one JVM of a test process, started on first use with the Java stand-ins of the
// Android side library and the game's own Java classes on its class path.
#include <jni.h>

#include <string>
#include <vector>

namespace device_test {

class TestJvm {
public:
    static JavaVM* vm();
    static JNIEnv* env();

    static jclass find_class(const char* binary_name);
    static std::string to_utf8(jobject text);
    // String.valueOf of each element.
    static std::vector<std::string> strings(jobjectArray array);
    static jobject call_static_object(const char* binary_class, const char* method, const char* signature);
    static jint call_static_int(const char* binary_class, const char* method);
    static jboolean call_static_boolean(const char* binary_class, const char* method);
    static void call_static_void(const char* binary_class, const char* method);
    static void set_static_string(const char* binary_class, const char* field, const std::string& utf8);
    static jint get_static_int(const char* binary_class, const char* field);
    static jobject get_static_object(const char* binary_class, const char* field, const char* signature);
};

}  // namespace device_test
