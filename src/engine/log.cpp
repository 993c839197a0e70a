/*
 * Sends finished lines to SDL's log and to the captures that are listening. log_line and warn_line
 * pass a line to SDL unless output is quiet, then push it to each registered LogCapture under one
 * mutex. Once keep_log_in has installed write_line as SDL's output function, SDL's messages come
 * through it under the file's own mutex: into the file while one is open, and to standard error
 * according to priority. stop_keeping_log puts back the output function that was saved at
 * installation.
 */
#include "engine/log.h"

#include <SDL_log.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace engine {

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

namespace {
std::mutex g_captures_mutex;
std::vector<LogCapture*> g_captures;
std::atomic<bool> g_quiet{false};
std::atomic<int> g_capture_count{0};

// Where keep_log_in sends the lines. Made once and never destroyed: SDL may
// write a line while the program's statics are being torn down.
struct LogFile {
    std::mutex mutex;
    bool kept = false;   // the output function below is SDL's
    SDL_LogOutputFunction before = nullptr;
    void* before_data = nullptr;
    std::FILE* file = nullptr;
    std::string path;
    std::size_t size = 0, limit = kLogFileLimit;
    bool verbose = false;
    std::chrono::steady_clock::time_point since;
};
LogFile& log_file() {
    static LogFile* const file = new LogFile;
    return *file;
}

// The words SDL's own output puts before a line of each priority.
const char* priority_name(SDL_LogPriority priority) {
    switch (priority) {
        case SDL_LOG_PRIORITY_VERBOSE: return "VERBOSE";
        case SDL_LOG_PRIORITY_DEBUG: return "DEBUG";
        case SDL_LOG_PRIORITY_INFO: return "INFO";
        case SDL_LOG_PRIORITY_WARN: return "WARN";
        case SDL_LOG_PRIORITY_ERROR: return "ERROR";
        case SDL_LOG_PRIORITY_CRITICAL: return "CRITICAL";
        default: return "LOG";
    }
}

// Opens the file for appending (a file past the limit moved aside first) and
// writes the line that says when this run began. Under the file's mutex.
bool open_file(LogFile& f, std::string* why) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(f.path, ec);
    // A file that does not exist yet sets `ec`, so nothing is renamed and fopen creates it. If the
    // rename fails, the old file stays and is appended to.
    if (!ec && size >= f.limit) std::filesystem::rename(f.path, f.path + ".1", ec);
    f.file = std::fopen(f.path.c_str(), "ae");
    if (!f.file) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    std::setvbuf(f.file, nullptr, _IOLBF, 0);   // each line reaches the file as it is written
    std::fseek(f.file, 0, SEEK_END);
    const long at = std::ftell(f.file);
    // ftell gives -1 on failure, which counts as an empty file.
    f.size = at > 0 ? static_cast<std::size_t>(at) : 0;
    char date[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    const int n = std::fprintf(f.file, "--- %s, process %ld\n", date, static_cast<long>(::getpid()));
    if (n > 0) f.size += static_cast<std::size_t>(n);
    return true;
}

void write_line(void*, int, SDL_LogPriority priority, const char* message) {
    LogFile& f = log_file();
    std::lock_guard lock(f.mutex);
    if (f.file) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - f.since).count();
        // A warning 12.345 seconds in reads "   12.345 WARN  text": the time is padded to nine
        // places and the kind to five, though a longer kind such as CRITICAL is written whole.
        const int n = std::fprintf(f.file, "%9.3f %-5s %s\n", seconds, priority_name(priority), message);
        if (n < 0) {
            // A full disk: the lines go no further than the terminal's.
            std::fclose(f.file);
            f.file = nullptr;
        } else if ((f.size += static_cast<std::size_t>(n)) >= f.limit) {
            // The line that crosses the limit is still written whole: at 1048570 bytes, a line of
            // 40 makes 1048610, past 1048576, so open_file moves the file aside and begins
            // another. If that fails, `file` stays null and later lines skip it.
            std::fclose(f.file);
            f.file = nullptr;
            open_file(f, nullptr);
        }
    }
    // Outside the test for a file, so warnings reach the terminal even when no file is open.
    if (priority >= SDL_LOG_PRIORITY_WARN || f.verbose) std::fprintf(stderr, "%s: %s\n", priority_name(priority), message);
}
}  // namespace

void set_log_quiet(bool quiet) { g_quiet = quiet; }

namespace detail {
void append_signed(std::string& out, long long v) {
    // The longest value, -9223372036854775808, takes 20 characters and the closing null, so it
    // fits.
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%lld", v);
    out.append(text, static_cast<std::size_t>(n));
}
void append_unsigned(std::string& out, unsigned long long v) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%llu", v);
    out.append(text, static_cast<std::size_t>(n));
}
void append_floating(std::string& out, double v) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%.*g", 6, v);
    out.append(text, static_cast<std::size_t>(n));
}
void append_floating(std::string& out, long double v) {
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%.*Lg", 6, v);
    out.append(text, static_cast<std::size_t>(n));
}
void append_pointer(std::string& out, const void* v) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%p", v);
    out.append(text, static_cast<std::size_t>(n));
}
}  // namespace detail

bool log_wanted() { return !g_quiet.load(std::memory_order_relaxed) || g_capture_count.load(std::memory_order_acquire) > 0; }

void log_line(std::string_view line) {
    // The length is passed because a string_view need not end in a null, and the line goes in as
    // an argument so that a % in it is not read as a format.
    if (!g_quiet) SDL_Log("%.*s", static_cast<int>(line.size()), line.data());
    std::lock_guard lock(g_captures_mutex);
    for (LogCapture* c : g_captures) c->push(line);
}

void warn_line(std::string_view line) {
    if (!g_quiet) SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%.*s", static_cast<int>(line.size()), line.data());
    std::lock_guard lock(g_captures_mutex);
    for (LogCapture* c : g_captures) c->push(line);
}

bool keep_log_in(const std::string& path, bool verbose, std::string* why, std::size_t limit) {
    LogFile& f = log_file();
    std::lock_guard lock(f.mutex);
    // Only the first call saves SDL's function. A second call would otherwise save write_line
    // itself, and stop_keeping_log would then put that back.
    if (!f.kept) {
        SDL_LogGetOutputFunction(&f.before, &f.before_data);
        SDL_LogSetOutputFunction(write_line, nullptr);
        f.kept = true;
    }
    if (f.file) std::fclose(f.file);
    f.file = nullptr;
    f.path = path;
    f.limit = limit;
    f.verbose = verbose;
    f.since = std::chrono::steady_clock::now();
    return open_file(f, why);
}

void stop_keeping_log() {
    LogFile& f = log_file();
    std::lock_guard lock(f.mutex);
    if (!f.kept) return;
    SDL_LogSetOutputFunction(f.before, f.before_data);
    f.kept = false;
    if (f.file) std::fclose(f.file);
    f.file = nullptr;
}

LogCapture::LogCapture() : state_(new State) {
    std::lock_guard lock(g_captures_mutex);
    g_captures.push_back(this);
    ++g_capture_count;
}

LogCapture::~LogCapture() {
    {
        // Taken off the list before its state is deleted: log_line and warn_line push under this
        // same mutex, so none can be in the middle of a push to this capture afterwards.
        std::lock_guard lock(g_captures_mutex);
        std::erase(g_captures, this);
        --g_capture_count;
    }
    delete state_;
}

void LogCapture::push(std::string_view line) {
    std::lock_guard lock(state_->mutex);
    state_->lines.emplace_back(line);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    // A copy, made under the lock, so the caller can read it while other threads go on logging.
    return state_->lines;
}

bool LogCapture::contains(std::string_view line) const { return count(line) > 0; }

std::size_t LogCapture::count(std::string_view line) const {
    std::lock_guard lock(state_->mutex);
    // Whole lines are compared, not parts of them: "turn:3" does not count a line "turn:31".
    return static_cast<std::size_t>(std::count(state_->lines.begin(), state_->lines.end(), line));
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
