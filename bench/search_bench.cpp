// find_best_move of each level, timed one call at a time; the table reports
// the median, the 90th percentile and the largest call in microseconds, and
// the mean number of search nodes.
//
// BM_find_best_move searches the positions that the computer seats of real
// matches searched: four-seat matches of that level are played through the
// game (headless, virtual clock, the human seat rolling and moving its first
// movable pawn), and each time a search result is handed to the frame loop
// the board it was searched on is recorded with the face it was searched for.
// Re-searching a recorded position must give the match's own answer; the
// share that does is reported as `agree` (1 expected).
// BM_find_best_move_generated searches generated positions (random totals,
// crowds in any order), kept for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "ai/levels.h"
#include "app/game.h"
#include "engine/log.h"
#include "fixture_board.h"
#include "match_ai/computer_match.h"
#include "match_ai/person_autoplay.h"

#include <filesystem>
#include <unistd.h>

namespace {

using namespace ai;
using ai::testing::Position;

constexpr int kPositions = 300;
constexpr int kRounds = 10;  // each position is searched this often per level

struct Case {
    Position position;
    int face;
    int best = -1;   // the match's own answer (recorded positions)
};

// The board the search of the seat on turn has just been run on, as the
// fixture holds it, and the face it was run for.
Case record(const ComputerMatch& gm) {
    Case c;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            const auto* p = gm.parentPlayer2[r][k];
            c.position.board.pawns[r][k] = {p->my_id, p->player_type, p->my_total_move, p->my_initial_index,
                                            p->my_current_position};
        }
    const auto& cells = gm.path_holder->common_path_points;
    for (std::size_t cell = 0; cell < cells.size() && cell < c.position.board.cells.size(); ++cell)
        for (int k = 0; k < cells[cell]->count(); ++k)
            c.position.board.cells[cell].push_back({cells[cell]->at(k)->player_type - 1, cells[cell]->at(k)->my_id});
    c.position.current_player = gm.player_turn;
    c.position.opponent_player = ComputerMatch::my_player_id;
    c.face = gm.dice_value + 1;
    c.best = gm.best_index;
    return c;
}

// Every third search of four-seat matches of `level`, until kPositions are recorded.
std::vector<Case> match_cases(int level) {
    engine::set_log_quiet(true);
    const auto dir = std::filesystem::temp_directory_path() / ("ludo-search-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<Case> made;
    {
        GameOptions o;
        o.engine.headless = true;
        o.engine.draw = false;
        o.engine.audio = false;
        o.engine.data_dir = dir.string();
        o.seed = 20240601 + static_cast<std::uint64_t>(level);
        o.seeded = true;
        Game game(o);
        ComputerMatch::my_player_id = 1;
        ComputerMatch::number_of_player = 4;
        ComputerMatch::level = level;
        int seen = 0;
        for (int match = 0; match < 40 && static_cast<int>(made.size()) < kPositions; ++match) {
            game.open("2Player_AI");
            auto* gm = ComputerMatch::gm;
            engine::Engine& e = game.engine();
            bool was_given = false;
            for (int frame = 0; frame < 60 * 3600 && gm->game_continue && static_cast<int>(made.size()) < kPositions; ++frame) {
                play_person_seat(*gm);
                e.clock().begin_frame();
                const bool given = gm->give_turn.load(std::memory_order_acquire);
                if (given && !was_given && seen++ % 3 == 0) made.push_back(record(*gm));
                was_given = given;
                e.frame_after_clock();
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return made;
}

const std::vector<Case>& match_cases_of(int level) {
    static std::vector<Case> by_level[4];
    if (by_level[level].empty()) by_level[level] = match_cases(level);
    return by_level[level];
}

const std::vector<Case>& generated_cases() {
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

std::unique_ptr<SearchBoard> make_level(int level, const LiveBoard& board, DiceRoller& dice) {
    return levels[level - 1].search(board, dice, "", level, false);
}

double percentile(std::vector<double> samples, double p) {
    const auto at = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return samples[at];
}

void run_cases(benchmark::State& state, const std::vector<Case>& all) {
    const int level = static_cast<int>(state.range(0));
    ai::testing::FixtureBoard board;
    DiceRoller dice(1);
    auto search = make_level(level, board, dice);
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(kPositions * kRounds));
    double nodes = 0;
    int agree = 0, answered = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const Case& c = all[i++ % all.size()];
        board = c.position.board;
        dice.force({c.face});
        const auto start = std::chrono::steady_clock::now();
        const auto result = search->find_best_move(c.position.current_player, c.position.opponent_player);
        benchmark::DoNotOptimize(result);
        const auto stop = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
        nodes += static_cast<double>(search->nodes_searched());
        if (c.best >= 0) {
            ++answered;
            agree += result[0] == c.best;
        }
    }
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p90_us"] = percentile(micros, 0.9);
    state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
    state.counters["nodes"] = nodes / static_cast<double>(micros.size());
    state.counters["positions"] = static_cast<double>(all.size());
    if (answered > 0) state.counters["agree"] = static_cast<double>(agree) / answered;
    state.SetLabel("level " + std::to_string(level));
}

void BM_find_best_move(benchmark::State& state) { run_cases(state, match_cases_of(static_cast<int>(state.range(0)))); }
void BM_find_best_move_generated(benchmark::State& state) { run_cases(state, generated_cases()); }

BENCHMARK(BM_find_best_move)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(kPositions * kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_find_best_move_generated)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(kPositions * kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
