/*
 * Prints timestamped lines to standard error while one atomic flag is set: ask() sets it,
 * first_frame_drawn() clears it and mark() tests it. Relaxed order is enough, since the flag
 * guards no other data.
 */
#include "engine/start_marks.h"

#include <time.h>

#include <atomic>
#include <cstdio>

namespace engine::start_marks {

namespace {
std::atomic<bool> g_on{false};
}  // namespace

void ask() { g_on.store(true, std::memory_order_relaxed); }

long long monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

void mark(const char* name) {
    if (g_on.load(std::memory_order_relaxed)) std::fprintf(stderr, "start_mark %s %lld\n", name, monotonic_ns());
}

void first_frame_drawn() { g_on.store(false, std::memory_order_relaxed); }

}  // namespace engine::start_marks
