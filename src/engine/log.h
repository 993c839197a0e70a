#pragma once
// One function writes every diagnostic line of the program (SDL_Log, so the
// system log on a phone, the console in a browser). Lines are plain
// concatenations of words and values; bools are written "True"/"False".
// A warning (warn) is a line a person needs to read: a file that could not be
// written, a damaged file set aside, no sound device. Tests capture both
// kinds with LogCapture.
//
// On the desktop the program keeps its lines in a log file in its data folder
// (keep_log_in): the terminal then shows the warnings and errors only (SDL's
// own too), or every line when asked to be verbose.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

void log_line(std::string_view line);
void warn_line(std::string_view line);

namespace detail {
// Numbers as a stream with its default settings writes them: integers in
// decimal, floating-point numbers with six significant digits ("%g": 0.5,
// 1234.5, 1.23457e+06), pointers as "0x..." addresses. Lines are built in a
// string, with no stream: the browser's program then carries no stream and
// locale code (a first visit downloads it).
void append_signed(std::string& out, long long v);
void append_unsigned(std::string& out, unsigned long long v);
void append_floating(std::string& out, double v);
void append_floating(std::string& out, long double v);
void append_pointer(std::string& out, const void* v);

template <typename T>
inline constexpr bool kCharacter =
    std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>;
template <typename T>
inline constexpr bool kUnwritable = false;

template <typename T>
void append(std::string& out, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        out += v ? "True" : "False";
    } else if constexpr (kCharacter<T>) {
        out += static_cast<char>(v);
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        if (v) out += v;   // a null text writes nothing
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        out += std::string_view(v);
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        // An enumeration is written as its number, promoted as arithmetic promotes it.
        if constexpr (std::is_signed_v<decltype(+v)>) append_signed(out, +v);
        else append_unsigned(out, +v);
    } else if constexpr (std::is_same_v<T, long double>) {
        append_floating(out, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        append_floating(out, static_cast<double>(v));
    } else if constexpr (std::is_pointer_v<T>) {
        append_pointer(out, static_cast<const void*>(v));
    } else {
        static_assert(kUnwritable<T>, "log() writes texts, characters, numbers, bools and pointers");
    }
}
}  // namespace detail

// Whether a line would go anywhere: false when output is silenced and no
// capture listens, and then log() does not even format its line.
bool log_wanted();

// log("turn:", n) writes "turn:3".
template <typename... Pieces>
void log(const Pieces&... parts) {
    if (!log_wanted()) return;
    std::string out;
    (detail::append(out, parts), ...);
    log_line(out);
}

// warn("cannot write ", path) writes a warning, formatted as log() does.
template <typename... Pieces>
void warn(const Pieces&... parts) {
    if (!log_wanted()) return;
    std::string out;
    (detail::append(out, parts), ...);
    warn_line(out);
}

// While alive, every logged line (warnings too) is also appended to `lines` (any thread).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view line) const;
    std::size_t count(std::string_view line) const;
    void clear();

private:
    friend void log_line(std::string_view);
    friend void warn_line(std::string_view);
    void push(std::string_view line);
    struct State;
    State* state_;
};

// Silences SDL_Log output (the lines are still captured). For benchmarks and simulate.
void set_log_quiet(bool quiet);

// A log file grows to this many bytes; then it becomes `path`.1 (replacing
// the one before) and a new one is begun, so the two together stay under
// twice this.
inline constexpr std::size_t kLogFileLimit = 1 << 20;

// From now on every line of the log, and SDL's own messages, go to the file
// `path` (appended to, each line with the seconds since this call and its
// kind), and to standard error only the warnings and errors, or every line
// when `verbose`. A file already past `limit` is moved aside first. False,
// with the reason in `why`, when the file cannot be opened: the terminal then
// gets the same lines and the file none. A second call replaces the first.
bool keep_log_in(const std::string& path, bool verbose, std::string* why = nullptr,
                 std::size_t limit = kLogFileLimit);
// The lines go to standard error as SDL writes them, as before keep_log_in.
void stop_keeping_log();

}  // namespace engine
