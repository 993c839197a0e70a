/*
 * Finds a Java static method by what it accepts and calls it without knowing its exact signature
 * beforehand. find walks the class's public methods through Reflection, which tests each candidate
 * and spells out its JNI signature; that signature then yields the method id. call later reads the
 * result type from the same signature to pick the matching JNI function. Exceptions raised during
 * the search are cleared before find returns, and local frames release the references it made.
 */
#include "device/java_static_method.h"

#include <vector>

namespace device {

namespace {

constexpr jint static_modifier = 0x0008;  // java.lang.reflect.Modifier.STATIC

// The method ids of java.lang.Class and java.lang.reflect.Method that the search needs, looked up
// once per find. Its methods may leave an exception pending; find checks for that and clears it.
struct Reflection {
    jmethodID get_methods, get_name, is_assignable_from, is_primitive;
    jmethodID method_name, method_modifiers, parameter_types, return_type;

    static std::optional<Reflection> look_up(const JniSession& jni) {
        jclass class_class = jni->FindClass("java/lang/Class");
        jclass method_class = jni->FindClass("java/lang/reflect/Method");
        if (!class_class || !method_class) return std::nullopt;
        Reflection r{
            jni->GetMethodID(class_class, "getMethods", "()[Ljava/lang/reflect/Method;"),
            jni->GetMethodID(class_class, "getName", "()Ljava/lang/String;"),
            jni->GetMethodID(class_class, "isAssignableFrom", "(Ljava/lang/Class;)Z"),
            jni->GetMethodID(class_class, "isPrimitive", "()Z"),
            jni->GetMethodID(method_class, "getName", "()Ljava/lang/String;"),
            jni->GetMethodID(method_class, "getModifiers", "()I"),
            jni->GetMethodID(method_class, "getParameterTypes", "()[Ljava/lang/Class;"),
            jni->GetMethodID(method_class, "getReturnType", "()Ljava/lang/Class;"),
        };
        if (jni->ExceptionCheck()) return std::nullopt;
        return r;
    }

    // The JNI descriptor of a class object, from Class.getName(): "int" is "I",
    // "[Ljava.lang.String;" is "[Ljava/lang/String;", "a.B" is "La/B;".
    std::string descriptor(const JniSession& jni, jobject type) const {
        std::string name = jni.to_utf8(static_cast<jstring>(jni->CallObjectMethod(type, get_name)));
        static constexpr std::pair<std::string_view, char> primitives[] = {
            {"boolean", 'Z'}, {"byte", 'B'}, {"char", 'C'},   {"short", 'S'},  {"int", 'I'},
            {"long", 'J'},    {"float", 'F'}, {"double", 'D'}, {"void", 'V'},
        };
        for (auto [java, code] : primitives)
            if (name == java) return std::string(1, code);
        for (char& c : name)
            if (c == '.') c = '/';
        // Array names from Class.getName() already carry their brackets and element code, so only
        // the dots change; a plain class name still needs the L and the semicolon.
        return name.starts_with('[') ? name : "L" + name + ";";
    }

    // The parameter is asked whether it can take the argument, so a parameter of a base class
    // accepts a derived one. A primitive class is assignable only from itself, so Boolean.TYPE
    // fits a boolean parameter but not a java.lang.Boolean one. No primitive can hold null.
    bool accepts(const JniSession& jni, jobject parameter, jclass argument) const {
        if (!argument) return !jni->CallBooleanMethod(parameter, is_primitive);
        return jni->CallBooleanMethod(parameter, is_assignable_from, argument);
    }

    // The signature of `method` when it is static and fits the arguments, else "".
    std::string fitting_signature(const JniSession& jni, jobject method, std::string_view name,
                                  std::span<const jclass> arguments) const {
        // The static flag, the name and the parameter count rule out most candidates before their
        // parameter types are compared. For an activity and one string, a fitting void method
        // gives "(Landroid/app/Activity;Ljava/lang/String;)V".
        jint modifiers = jni->CallIntMethod(method, method_modifiers);
        if (jni->ExceptionCheck() || !(modifiers & static_modifier)) return {};
        if (jni.to_utf8(static_cast<jstring>(jni->CallObjectMethod(method, method_name))) != name) return {};
        auto parameters = static_cast<jobjectArray>(jni->CallObjectMethod(method, parameter_types));
        if (jni->ExceptionCheck() || !parameters) return {};
        if (jni->GetArrayLength(parameters) != static_cast<jsize>(arguments.size())) return {};
        std::string signature = "(";
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            jobject parameter = jni->GetObjectArrayElement(parameters, static_cast<jsize>(i));
            bool fits = !jni->ExceptionCheck() && accepts(jni, parameter, arguments[i]);
            // accepts calls into Java, and the value of a call that threw means nothing.
            if (jni->ExceptionCheck()) fits = false;
            if (fits) signature += descriptor(jni, parameter);
            // JNI allows DeleteLocalRef with an exception pending, so the reference can go before
            // the check below.
            jni->DeleteLocalRef(parameter);
            if (!fits || jni->ExceptionCheck()) return {};
        }
        jobject result = jni->CallObjectMethod(method, return_type);
        if (jni->ExceptionCheck() || !result) return {};
        signature += ")" + descriptor(jni, result);
        return jni->ExceptionCheck() ? std::string() : signature;
    }
};

}  // namespace

JavaStaticMethod::JavaStaticMethod(jmethodID id, std::string signature) : id_(id), signature_(std::move(signature)) {}

std::optional<JavaStaticMethod> JavaStaticMethod::find(const JniSession& jni, jclass owner, std::string_view name,
                                                       std::span<const jclass> argument_types) {
    // The outer frame holds the reflection classes and the method array; a non-zero result means
    // an OutOfMemoryError is pending.
    if (jni->PushLocalFrame(16) != 0) {
        jni->ExceptionClear();
        return std::nullopt;
    }
    std::optional<JavaStaticMethod> found;
    std::optional<Reflection> reflection = Reflection::look_up(jni);
    auto methods =
        reflection ? static_cast<jobjectArray>(jni->CallObjectMethod(owner, reflection->get_methods)) : nullptr;
    jsize count = methods && !jni->ExceptionCheck() ? jni->GetArrayLength(methods) : 0;
    // The first fit wins, and Java leaves the order of getMethods unspecified, so among overloads
    // that all fit the choice is open. A pending exception ends the search, including one left by
    // a candidate's test.
    for (jsize i = 0; !found && !jni->ExceptionCheck() && i < count; ++i) {
        // One frame per candidate, so that a class with hundreds of methods does not pile up local
        // references.
        if (jni->PushLocalFrame(16) != 0) break;
        jobject method = jni->GetObjectArrayElement(methods, i);
        std::string signature = reflection->fitting_signature(jni, method, name, argument_types);
        jni->PopLocalFrame(nullptr);
        if (signature.empty()) continue;
        // GetStaticMethodID needs a terminated string, which a string_view does not promise.
        std::string method_name(name);
        if (jmethodID id = jni->GetStaticMethodID(owner, method_name.c_str(), signature.c_str()))
            found = JavaStaticMethod(id, signature);
    }
    jni->ExceptionClear();
    // Drops every local reference of the search. The method id is not a reference and outlives the
    // frame.
    jni->PopLocalFrame(nullptr);
    return found;
}

// JNI requires the call function to match the method's result type, which is the character after
// the closing parenthesis: 'V' in "(Ljava/lang/String;)V". Primitive results are dropped, while
// 'L' and '[' reach the default branch. The owner must be the class that find was given.
jobject JavaStaticMethod::call(const JniSession& jni, jclass owner, std::span<const jvalue> arguments) const {
    const jvalue* args = arguments.data();
    switch (signature_[signature_.find(')') + 1]) {
        case 'V': jni->CallStaticVoidMethodA(owner, id_, args); return nullptr;
        case 'Z': jni->CallStaticBooleanMethodA(owner, id_, args); return nullptr;
        case 'B': jni->CallStaticByteMethodA(owner, id_, args); return nullptr;
        case 'C': jni->CallStaticCharMethodA(owner, id_, args); return nullptr;
        case 'S': jni->CallStaticShortMethodA(owner, id_, args); return nullptr;
        case 'I': jni->CallStaticIntMethodA(owner, id_, args); return nullptr;
        case 'J': jni->CallStaticLongMethodA(owner, id_, args); return nullptr;
        case 'F': jni->CallStaticFloatMethodA(owner, id_, args); return nullptr;
        case 'D': jni->CallStaticDoubleMethodA(owner, id_, args); return nullptr;
        default: return jni->CallStaticObjectMethodA(owner, id_, args);
    }
}

}  // namespace device
