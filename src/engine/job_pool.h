#pragma once
// The program's threads for work that gains from them: painting a frame's
// new pictures, the bands of a large one, the sounds. One pool, started on
// first use and kept for the rest of the run (a browser page can start only
// a few threads, and never while its own thread waits). Everything else runs
// on the thread that asks.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// Runs job(i) for every i < count, each once, and returns when all are done.
using Fan = std::function<void(std::size_t count, const std::function<void(std::size_t)>& job)>;

class JobPool {
public:
    explicit JobPool(std::size_t threads);   // with none, every job runs on the thread that asks
    ~JobPool();                              // the jobs queued run first
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    // The program's pool: a thread a core, up to six (four in a browser).
    static JobPool& shared();

    std::size_t threads() const { return threads_.size(); }
    // Runs `job` on one of the threads, in the order posted; returns at once.
    // With no threads, it runs here.
    void post(std::function<void()> job);
    // job(i) for every i < count, on the pool's threads and this one (which
    // takes the parts nobody has started yet); returns when every part is
    // done. A job of the pool may call it too.
    void run(std::size_t count, const std::function<void(std::size_t)>& job);
    // run() as a Fan.
    Fan fan() {
        return [this](std::size_t count, const std::function<void(std::size_t)>& job) { run(count, job); };
    }

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// A Fan that runs the parts in turn, on the asking thread.
void in_turn(std::size_t count, const std::function<void(std::size_t)>& job);

}  // namespace engine
