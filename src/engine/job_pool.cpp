#include "engine/job_pool.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <utility>

namespace engine {

JobPool::JobPool(std::size_t threads) {
    if (threads == 0) return;
    // SDL finds the processor's features on first use, unguarded (a new
    // surface asks): found here, before the threads may ask at once.
    SDL_SIMDGetAlignment();
    for (std::size_t i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;   // fewer threads
        }
    }
}

JobPool::~JobPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

JobPool& JobPool::shared() {
#if defined(__EMSCRIPTEN__)
    static JobPool pool(4);   // four of the page's five workers (PTHREAD_POOL_SIZE); the fifth is a match's search
#else
    static JobPool pool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 6));
#endif
    return pool;
}

void JobPool::post(std::function<void()> job) {
    if (threads_.empty()) {
        job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void JobPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) break;   // stopped, with nothing left to run
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        job();
        job = nullptr;   // what it holds goes here, not under the lock
        lock.lock();
    }
    lock.unlock();
    // SDL keeps a thread's error message until the thread tells it it ends:
    // a thread SDL did not start must say so itself.
    SDL_TLSCleanup();
}

namespace {
// The parts of one run(): taken in order by whoever comes first.
struct Parts {
    const std::function<void(std::size_t)>* job;
    std::size_t count;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable all_done;
    std::size_t done = 0;

    // Runs parts until none is left; true when it ran the last to finish.
    void take() {
        std::size_t ran = 0;
        for (std::size_t i; (i = next++) < count; ++ran) (*job)(i);
        if (ran == 0) return;
        std::lock_guard lock(mutex);
        done += ran;
        if (done == count) all_done.notify_all();
    }
};
}  // namespace

void JobPool::run(std::size_t count, const std::function<void(std::size_t)>& job) {
    if (count == 0) return;
    if (count == 1 || threads_.empty()) {
        in_turn(count, job);
        return;
    }
    auto parts = std::make_shared<Parts>();
    parts->job = &job;
    parts->count = count;
    // A helper that comes after every part is taken does nothing; the shared
    // record outlives this call for it. (`job` is only read while a part
    // runs, and every part has ended before this call returns.)
    for (std::size_t i = 0; i + 1 < std::min(count, threads_.size() + 1); ++i) post([parts] { parts->take(); });
    parts->take();
    std::unique_lock lock(parts->mutex);
    parts->all_done.wait(lock, [&] { return parts->done == parts->count; });
}

void in_turn(std::size_t count, const std::function<void(std::size_t)>& job) {
    for (std::size_t i = 0; i < count; ++i) job(i);
}

}  // namespace engine
