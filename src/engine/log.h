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
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

void log_line(std::string_view line);
void warn_line(std::string_view line);

namespace detail {
inline void append(std::ostringstream& out, bool v) { out << (v ? "True" : "False"); }
template <typename T>
void append(std::ostringstream& out, const T& v) { out << v; }
}  // namespace detail

// Whether a line would go anywhere: false when output is silenced and no
// capture listens, and then log() does not even format its line.
bool log_wanted();

// log("turn:", n) writes "turn:3".
template <typename... Pieces>
void log(const Pieces&... parts) {
    if (!log_wanted()) return;
    std::ostringstream out;
    (detail::append(out, parts), ...);
    log_line(out.str());
}

// warn("cannot write ", path) writes a warning, formatted as log() does.
template <typename... Pieces>
void warn(const Pieces&... parts) {
    if (!log_wanted()) return;
    std::ostringstream out;
    (detail::append(out, parts), ...);
    warn_line(out.str());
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
