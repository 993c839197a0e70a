/*
 * Keeps the last stop signal in one atomic, written by the handler and polled through
 * stop_signal().
 */
#include "engine/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace engine {

namespace {
std::atomic<int> g_signal{0};
// A handler may interrupt a thread anywhere, so the store must not take a lock.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void note_stop_signal(int signo) { g_signal.store(signo, std::memory_order_relaxed); }
}  // namespace

void install_stop_signals() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = note_stop_signal;
        sigemptyset(&action.sa_mask);
        // System calls the signal interrupts are restarted where possible instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        return true;
    }();
    (void)installed;
}

int stop_signal() { return g_signal.load(std::memory_order_relaxed); }

void clear_stop_signal() { g_signal.store(0, std::memory_order_relaxed); }

}  // namespace engine
