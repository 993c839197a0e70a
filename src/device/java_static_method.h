#pragma once
// A public static method of a Java class, chosen by reflection: the first method of
// the name whose parameters accept the given argument types, then called through the
// JNI signature built from its reflected parameter and result types. The library's
// parameter types (the activity's above all) are its own; only names, argument order
// and what the arguments are bind us.
#include <jni.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/jni_session.h"

namespace device {

class JavaStaticMethod {
public:
    // Each argument type is a class object: a reference type, a primitive's class
    // (Boolean.TYPE for a boolean), or nullptr for a null reference, which any
    // reference parameter accepts. Answers nullopt, with nothing pending, when no
    // method fits.
    static std::optional<JavaStaticMethod> find(const JniSession& jni, jclass owner, std::string_view name,
                                                std::span<const jclass> argument_types);

    // The result as a local reference when the method returns an object, else nullptr.
    // A Java exception thrown by the method is left pending for the caller.
    jobject call(const JniSession& jni, jclass owner, std::span<const jvalue> arguments) const;

    const std::string& signature() const { return signature_; }

private:
    JavaStaticMethod(jmethodID id, std::string signature);

    jmethodID id_;
    std::string signature_;
};

}  // namespace device
