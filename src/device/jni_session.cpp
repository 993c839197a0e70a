/*
 * Obtains a JNI environment for the calling thread and builds class lookup, exception handling and
 * text conversion on it. The constructor taking a VM goes through attach and then pushes a local
 * frame, which the destructor pops; the one taking an environment does neither. The other methods
 * use env_ without testing it, so callers check the session first. A pending exception goes
 * through failed, which clears it before describe asks Java for its text and to_utf8 converts
 * that.
 */
#include "device/jni_session.h"

#include <vector>

#include "engine/log.h"
#include "engine/utf8.h"

namespace device {

namespace {

constexpr jint jni_version = JNI_VERSION_1_6;
constexpr jint local_frame_capacity = 64;

// The destructor runs at thread exit. Since vm is set only after attach has attached the thread
// itself, a thread attached elsewhere is not detached here.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment attachment;

JNIEnv* attach(JavaVM* vm) {
    if (!vm) return nullptr;
    void* env = nullptr;
    jint got = vm->GetEnv(&env, jni_version);
    if (got == JNI_OK) return static_cast<JNIEnv*>(env);
    if (got != JNI_EDETACHED) {
        engine::log("JNI: no environment, error ", got);
        return nullptr;
    }
#ifdef __ANDROID__
    JNIEnv* attached = nullptr;
    got = vm->AttachCurrentThread(&attached, nullptr);
    env = attached;
#else
    got = vm->AttachCurrentThread(&env, nullptr);
#endif
    if (got != JNI_OK) {
        engine::log("JNI: could not attach thread, error ", got);
        return nullptr;
    }
    attachment.vm = vm;
    return static_cast<JNIEnv*>(env);
}

constexpr char32_t replacement = 0xFFFD;

// Decodes one code point at s[i], advancing i; malformed input yields U+FFFD.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    // Leads 0x80 to 0xC1 are stray continuation bytes or start overlong forms, and give -1. Those
    // from 0xF5 up would pass the 0xE0 test, so the next line refuses them separately.
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (lead >= 0xF5 || extra < 0) return replacement;
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed but decoded on the next call: C3 41 gives U+FFFD,
        // then A.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return replacement;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    // Indexed by the number of continuation bytes, to refuse overlong forms: E0 80 80 decodes to
    // 0, below 0x800.
    constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return replacement;
    return cp;
}

bool is_high_surrogate(jchar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(jchar c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

JniSession::JniSession(JavaVM* vm) : env_(attach(vm)) {
    if (env_ && env_->PushLocalFrame(local_frame_capacity) == 0) {
        frame_ = true;
    } else if (env_) {
        // A failed push leaves an exception pending, which must be cleared while env_ is still
        // set.
        failed("JNI local frame");
        env_ = nullptr;
    }
}

JniSession::JniSession(JNIEnv* env) : env_(env) {}

JniSession::~JniSession() {
    if (frame_) env_->PopLocalFrame(nullptr);
}

bool JniSession::failed(std::string_view context) const {
    if (!env_->ExceptionCheck()) return false;
    jthrowable error = env_->ExceptionOccurred();
    // Clearing comes before describe because most JNI calls are not allowed while an exception is
    // pending; the local reference keeps the throwable alive.
    env_->ExceptionClear();
    engine::log(context, ": ", describe(error));
    env_->DeleteLocalRef(error);
    return true;
}

jclass JniSession::find_class(std::string_view java_name) const {
    std::string binary_name(java_name);
    for (char& c : binary_name)
        if (c == '.') c = '/';
    jclass found = env_->FindClass(binary_name.c_str());
    if (!found) env_->ExceptionClear();
    return found;
}

jstring JniSession::to_java(std::string_view utf8) const {
    std::vector<jchar> units;
    // Enough for any input, as no sequence yields more UTF-16 units than it has bytes.
    units.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = decode_utf8(utf8, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(cp));
        }
    }
    return env_->NewString(units.data(), static_cast<jsize>(units.size()));
}

std::string JniSession::to_utf8(jstring text) const {
    if (!text || env_->ExceptionCheck()) return {};
    std::vector<jchar> units(static_cast<std::size_t>(env_->GetStringLength(text)));
    env_->GetStringRegion(text, 0, static_cast<jsize>(units.size()), units.data());
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        jchar u = units[i];
        if (is_high_surrogate(u) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
            // Advancing i consumes the low half too, so the loop does not meet it again as a lone
            // surrogate.
            engine::append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[++i] - 0xDC00));
        } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
            engine::append_utf8(out, replacement);
        } else {
            engine::append_utf8(out, u);
        }
    }
    return out;
}

std::string JniSession::describe(jobject object) const {
    jclass string_class = env_->FindClass("java/lang/String");
    jmethodID value_of =
        string_class ? env_->GetStaticMethodID(string_class, "valueOf", "(Ljava/lang/Object;)Ljava/lang/String;") : nullptr;
    jobject text = value_of ? env_->CallStaticObjectMethod(string_class, value_of, object) : nullptr;
    // The exception test comes first, so a toString that throws gives the fixed text.
    std::string out = env_->ExceptionCheck() || !text ? "(no description)" : to_utf8(static_cast<jstring>(text));
    env_->ExceptionClear();
    env_->DeleteLocalRef(text);
    env_->DeleteLocalRef(string_class);
    return out;
}

}  // namespace device
