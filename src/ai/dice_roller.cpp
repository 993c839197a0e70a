/*
 * Hands out die faces, queued ones first and then random ones, with the queue and the generator
 * guarded by one mutex.
 */
#include "ai/dice_roller.h"

namespace ai {

DiceRoller::DiceRoller(std::uint64_t seed) : engine_(seed) {}

int DiceRoller::roll(std::span<const int> sequence) {
    std::lock_guard lock(mutex_);
    // A queued face leaves engine_ untouched, so it uses up no random draw.
    if (!forced_.empty()) {
        int face = forced_.front();
        forced_.pop_front();
        return face;
    }
    if (sequence.empty()) return 1;
    // Both bounds are inclusive; a face filling 5 of 30 entries comes up one time in six.
    std::uniform_int_distribution<std::size_t> index(0, sequence.size() - 1);
    return sequence[index(engine_)];
}

void DiceRoller::force(std::vector<int> faces) {
    std::lock_guard lock(mutex_);
    for (int face : faces)
        if (face >= 1 && face <= 6) forced_.push_back(face);
}

std::uint64_t DiceRoller::next_seed() {
    std::lock_guard lock(mutex_);
    return engine_();
}

// Restarts only the generator; queued faces stay queued.
void DiceRoller::reseed(std::uint64_t seed) {
    std::lock_guard lock(mutex_);
    engine_.seed(seed);
}

std::size_t DiceRoller::forced_pending() const {
    std::lock_guard lock(mutex_);
    return forced_.size();
}

}  // namespace ai
