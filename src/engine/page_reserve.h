#pragma once
// Large blocks of memory whose pages are touched ahead of time, on another
// thread. The first write to each fresh page costs a trip into the system
// (here about half a millisecond a megabyte, many times the cost of the
// write itself): a picture copied into a texture of SDL's software renderer
// would pay it on the drawing thread for every megabyte of the texture. A
// painter that has made a large picture reserves the pages of its texture on
// its own thread; SDL's next allocation of that size, routed through here,
// takes them. Everything else goes to SDL's own allocator as before.
#include <cstddef>
#include <thread>
#include <vector>

namespace engine::page_reserve {

// Routes SDL's allocations through the reserve (once; later calls do nothing).
// Where blocks cannot be reserved (the browser), it does nothing.
void install();
// A block of at least `bytes`, its pages touched (a large one's by a few
// threads at once), for the next allocation of about that size (any thread).
// Small sizes, or a full reserve, are ignored.
void reserve(std::size_t bytes);
// The reserved blocks nobody took go back to the system.
void drop();
// Bytes reserved and not taken.
std::size_t reserved_bytes();

// Makes the pages of [at, at + bytes) present and writable without changing
// what they hold, so that later writes do not stop for the system to hand
// them out; other threads may write to the block meanwhile. The pages at its
// ragged ends are left to their first write. False where the system cannot
// (then nothing was done).
bool populate(void* at, std::size_t bytes);

// Starts making the pages of [at, at + bytes), a block nobody writes yet or
// one whose writers allow populate, present on `parts` threads of their own,
// a part each: by populate, or by zeroing where that cannot be done (so only
// on a fresh block, or one all zero). Returns the threads, for the caller to
// join; the parts no thread could be started for are left to their first
// writes.
std::vector<std::thread> touch_in_parts(void* at, std::size_t bytes, std::size_t parts);

// Allocations of at least this size may come from the reserve.
constexpr std::size_t kLarge = std::size_t(1) << 20;

}  // namespace engine::page_reserve
