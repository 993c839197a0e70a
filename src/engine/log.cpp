/*
 * Sends each line to SDL_Log unless quiet is set, then hands it to the registered captures.
 * Captures enter the shared list on construction and leave it on destruction. The list has its own
 * mutex and each capture's lines have another, taken in that order by log_line.
 */
#include "engine/log.h"

#include <SDL_log.h>

#include <algorithm>
#include <atomic>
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
// Follows the size of g_captures, so log_wanted() can look for listeners without taking the mutex.
std::atomic<int> g_capture_count{0};
}  // namespace

void set_log_quiet(bool quiet) { g_quiet = quiet; }

bool log_wanted() { return !g_quiet.load(std::memory_order_relaxed) || g_capture_count.load(std::memory_order_acquire) > 0; }

void log_line(std::string_view line) {
    if (!g_quiet) SDL_Log("%.*s", static_cast<int>(line.size()), line.data());
    std::lock_guard lock(g_captures_mutex);
    for (LogCapture* c : g_captures) c->push(line);
}

LogCapture::LogCapture() : state_(new State) {
    std::lock_guard lock(g_captures_mutex);
    g_captures.push_back(this);
    ++g_capture_count;
}

LogCapture::~LogCapture() {
    {
        // Unregistering under the list's mutex waits out a log_line() still pushing here, so
        // state_ is deleted only once no push can reach it.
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
    return state_->lines;
}

bool LogCapture::contains(std::string_view line) const { return count(line) > 0; }

std::size_t LogCapture::count(std::string_view line) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<std::size_t>(std::count(state_->lines.begin(), state_->lines.end(), line));
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
