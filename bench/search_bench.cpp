// find_best_move of each level over a fixed set of varied legal positions.
// Each position comes with a fixed face, forced on the roller before the call,
// so every run does the same work. Each call is timed on its own; the table
// reports the median, the 90th percentile and the largest call in
// microseconds, and the mean number of search nodes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "ai/minimax1.h"
#include "ai/minimax2.h"
#include "ai/minimax3.h"
#include "fixture_board.h"

namespace {

using namespace ai;
using ai::testing::Position;

constexpr int kPositions = 300;
constexpr int kRounds = 10;  // each position is searched this often per level

struct Case {
    Position position;
    int face;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = [] {
        std::mt19937_64 rng(20240601);
        std::vector<Case> made;
        for (int i = 0; i < kPositions; ++i) {
            Position position = ai::testing::random_position(rng);
            const int face = std::uniform_int_distribution<int>(1, 6)(rng);
            made.push_back({std::move(position), face});
        }
        return made;
    }();
    return all;
}

std::unique_ptr<MinimaxParent> make_level(int level, const LiveBoard& board, DiceRoller& dice) {
    if (level == 1) return std::make_unique<Minimax1>(board, dice, "", 1, false);
    if (level == 2) return std::make_unique<Minimax2>(board, dice, "", 2, false);
    return std::make_unique<Minimax3>(board, dice, "", 3, false);
}

double percentile(std::vector<double> samples, double p) {
    const auto at = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return samples[at];
}

void BM_find_best_move(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    ai::testing::FixtureBoard board;
    DiceRoller dice(1);
    auto search = make_level(level, board, dice);
    std::vector<double> micros;
    micros.reserve(kPositions * kRounds);
    double nodes = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const Case& c = cases()[i++ % cases().size()];
        board = c.position.board;
        dice.force({c.face});
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(search->find_best_move(c.position.current_player, c.position.oponent_player));
        const auto stop = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
        nodes += static_cast<double>(search->nodes_searched());
    }
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p90_us"] = percentile(micros, 0.9);
    state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
    state.counters["nodes"] = nodes / static_cast<double>(micros.size());
    state.SetLabel("level " + std::to_string(level));
}

BENCHMARK(BM_find_best_move)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(kPositions * kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
