#include "engine/page_reserve.h"

#include <SDL.h>

#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#define ENGINE_PAGE_RESERVE 1
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#endif

namespace engine::page_reserve {

#if ENGINE_PAGE_RESERVE
namespace {

constexpr std::size_t kMostReserved = std::size_t(48) << 20;
// A block serves a request up to this much smaller than itself (SDL pads a
// picture's rows and aligns them, a few bytes).
constexpr std::size_t kSlack = std::size_t(64) << 10;

struct Block {
    void* at;
    std::size_t size;
};

struct State {
    std::mutex mutex;
    std::vector<Block> reserved;                    // touched, not taken
    std::unordered_map<void*, std::size_t> taken;   // handed to SDL, by address
    std::atomic<std::size_t> reserved_bytes{0};
    std::atomic<std::size_t> taken_count{0};
    SDL_malloc_func sdl_malloc = nullptr;           // SDL's own, for everything else
    SDL_calloc_func sdl_calloc = nullptr;
    SDL_realloc_func sdl_realloc = nullptr;
    SDL_free_func sdl_free = nullptr;
};

// Never destroyed: SDL may free memory while the program's statics go.
State& state() {
    static State* s = new State;
    return *s;
}

std::size_t page_size() {
    static const std::size_t size = [] {
        const long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<std::size_t>(p) : std::size_t(4096);
    }();
    return size;
}

// A reserved block for `bytes`, now taken; nullptr when none fits.
void* take(std::size_t bytes) {
    State& s = state();
    if (bytes < kLarge || s.reserved_bytes.load(std::memory_order_relaxed) == 0) return nullptr;
    std::lock_guard lock(s.mutex);
    auto best = s.reserved.end();
    for (auto it = s.reserved.begin(); it != s.reserved.end(); ++it)
        if (it->size >= bytes && it->size - bytes <= kSlack && (best == s.reserved.end() || it->size < best->size)) best = it;
    if (best == s.reserved.end()) return nullptr;
    const Block b = *best;
    s.reserved.erase(best);
    s.reserved_bytes -= b.size;
    s.taken.emplace(b.at, b.size);
    ++s.taken_count;
    return b.at;
}

// The size of a taken block, 0 when `p` is not one (then it is SDL's own).
std::size_t taken_size(void* p) {
    State& s = state();
    if (!p || s.taken_count.load(std::memory_order_acquire) == 0) return 0;
    std::lock_guard lock(s.mutex);
    auto it = s.taken.find(p);
    return it == s.taken.end() ? 0 : it->second;
}

void* reserve_malloc(std::size_t bytes) {
    if (void* p = take(bytes)) return p;
    return state().sdl_malloc(bytes);
}

void* reserve_calloc(std::size_t n, std::size_t size) {
    if (size != 0 && n <= SIZE_MAX / size)
        if (void* p = take(n * size)) return p;   // zero: a reserved block is only ever touched by zeroing it
    return state().sdl_calloc(n, size);
}

void reserve_free(void* p) {
    State& s = state();
    std::size_t size = 0;
    if (p && s.taken_count.load(std::memory_order_acquire) > 0) {
        std::lock_guard lock(s.mutex);
        if (auto it = s.taken.find(p); it != s.taken.end()) {
            size = it->second;
            s.taken.erase(it);
            --s.taken_count;
        }
    }
    if (size) munmap(p, size);
    else s.sdl_free(p);
}

void* reserve_realloc(void* p, std::size_t bytes) {
    const std::size_t old = taken_size(p);
    if (!old) return state().sdl_realloc(p, bytes);
    void* q = reserve_malloc(bytes);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(old, bytes));
    reserve_free(p);
    return q;
}

}  // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        State& s = state();
        SDL_GetMemoryFunctions(&s.sdl_malloc, &s.sdl_calloc, &s.sdl_realloc, &s.sdl_free);
        if (!s.sdl_malloc || !s.sdl_calloc || !s.sdl_realloc || !s.sdl_free) return;
        // Memory SDL allocated before this goes back to SDL's own functions:
        // a block not handed out from the reserve is theirs.
        SDL_SetMemoryFunctions(reserve_malloc, reserve_calloc, reserve_realloc, reserve_free);
    });
}

void reserve(std::size_t bytes) {
    State& s = state();
    if (bytes < kLarge || !s.sdl_malloc) return;
    // Room for SDL's padding and alignment of the rows.
    const std::size_t size = (bytes + 4096 + page_size() - 1) / page_size() * page_size();
    if (s.reserved_bytes.load() + size > kMostReserved) return;
    void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return;
    // A large block's pages by a few threads at once, a part each: the
    // system hands out pages to several threads about as fast as to one.
    constexpr std::size_t kPart = std::size_t(2) << 20;
    for (std::thread& t : touch_in_parts(at, size, std::clamp<std::size_t>(size / kPart, 1, 4))) t.join();
    std::lock_guard lock(s.mutex);
    if (s.reserved_bytes.load() + size > kMostReserved) {
        munmap(at, size);
        return;
    }
    s.reserved.push_back({at, size});
    s.reserved_bytes += size;
}

void drop() {
    State& s = state();
    if (s.reserved_bytes.load() == 0) return;
    std::vector<Block> gone;
    {
        std::lock_guard lock(s.mutex);
        gone.swap(s.reserved);
        s.reserved_bytes = 0;
    }
    for (const Block& b : gone) munmap(b.at, b.size);
}

std::size_t reserved_bytes() { return state().reserved_bytes.load(); }

bool populate(void* at, std::size_t bytes) {
    // A write to each page that leaves its word as it finds it, whatever
    // another thread writes there meanwhile: an atomic or with nothing. Asking
    // the system for the pages at once (madvise) would hold the program's map
    // of memory while it works, and every thread that maps memory meanwhile
    // (a new thread's stack, a large picture) would wait for it.
    const auto page = static_cast<std::uintptr_t>(page_size());
    const auto from = (reinterpret_cast<std::uintptr_t>(at) + page - 1) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(at) + bytes) / page * page;
    for (std::uintptr_t p = from; p < to; p += page)
        std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(p)).fetch_or(0, std::memory_order_relaxed);
    return true;
}

#endif

std::vector<std::thread> touch_in_parts(void* at, std::size_t bytes, std::size_t parts) {
    auto part = [at, bytes, parts](std::size_t i) {
        auto* from = static_cast<unsigned char*>(at) + bytes * i / parts;
        const std::size_t size = bytes * (i + 1) / parts - bytes * i / parts;
        if (!populate(from, size)) std::memset(from, 0, size);
    };
    std::vector<std::thread> threads;
    try {
        for (std::size_t i = 0; i < parts; ++i) threads.emplace_back(part, i);
    } catch (const std::system_error&) {
        // the parts left are touched by their first writes
    }
    return threads;
}

#if !ENGINE_PAGE_RESERVE   // no reserve: SDL's allocator as it is

void install() {}
void reserve(std::size_t) {}
void drop() {}
std::size_t reserved_bytes() { return 0; }
bool populate(void*, std::size_t) { return false; }

#endif

}  // namespace engine::page_reserve
