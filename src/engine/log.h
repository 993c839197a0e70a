#pragma once
// One function writes every diagnostic line of the program (SDL_Log, so the
// system log on a phone). Lines are plain concatenations of words and values; bools are
// written "True"/"False". Tests capture the lines with LogCapture.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

void log_line(std::string_view line);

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

// While alive, every logged line is also appended to `lines` (any thread).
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
    void push(std::string_view line);
    struct State;
    State* state_;
};

// Silences SDL_Log output (the lines are still captured). For benchmarks and simulate.
void set_log_quiet(bool quiet);

}  // namespace engine
