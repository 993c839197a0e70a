#pragma once
// The one source of dice faces of a match. Every draw, the human's and the
// computer seats' alike, goes through one roller, so that a seeded run repeats
// exactly and a test script can queue the faces whichever seat draws next.
// The search thread and the frame loop both draw: every operation takes the lock.
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <span>
#include <vector>

namespace ai {

class DiceRoller {
public:
    explicit DiceRoller(std::uint64_t seed);

    // The oldest queued face if any, else the entry at a uniformly random index
    // of `sequence`. An empty sequence with nothing queued gives 1.
    int roll(std::span<const int> sequence);

    // Queues faces for the next draws, after those already queued. Faces
    // outside 1..6 are not queued: a roll always yields a face of the die.
    void force(std::vector<int> faces);

    void reseed(std::uint64_t seed);
    // A seed for a generator of the match's own (names, avatars), drawn from
    // the run's seed: it never takes a queued face.
    std::uint64_t next_seed();
    std::size_t forced_pending() const;

private:
    mutable std::mutex mutex_;
    std::mt19937_64 engine_;
    std::deque<int> forced_;
};

}  // namespace ai
