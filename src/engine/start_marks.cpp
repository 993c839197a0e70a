#include "engine/start_marks.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::start_marks {

namespace {
std::atomic<bool> g_drawn{false};

bool asked() {
    static const bool on = [] {
        const char* v = std::getenv("LUDO_FIRST_FRAME_MARK");
        return v && std::strcmp(v, "phases") == 0;
    }();
    return on;
}
}  // namespace

void mark(const char* name) {
    if (!asked() || g_drawn.load(std::memory_order_relaxed)) return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "start_mark %s %lld\n", name, static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec);
}

void first_frame_drawn() { g_drawn.store(true, std::memory_order_relaxed); }

}  // namespace engine::start_marks
