#include "app/simulate.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ai/levels.h"
#include "app/game.h"
#include "board/match_saver.h"
#include "engine/log.h"
#include "match_ai/computer_match_live_board.h"
#include "match_ai/person_autoplay.h"

namespace {

constexpr int kRollBound = 3000;   // a match that has not ended by then has stalled
// Virtual time, not real time: it also catches a match in which nobody rolls any more, which the
// roll bound would never notice.
constexpr engine::Nanos kTimeBound = 4 * 3600 * engine::kSecond;

// Plays the human's seat: rolls as soon as it may, and picks a pawn by its policy.
class HumanPolicy {
public:
    // Both generators come from one seed, but the dice get an altered one, so the two do not start
    // from the same number.
    HumanPolicy(std::string name, std::uint64_t seed) : name_(std::move(name)), rng_(seed), dice_(seed ^ 0x9E3779B97F4A7C15ull) {}

    // True when the next frame has a tap to see.
    bool act(ComputerMatch& gm) {
        return play_person_seat(gm, [&](const std::vector<int>& movable, int face) -> int {
            if (name_ == "random") return movable[std::uniform_int_distribution<std::size_t>(0, movable.size() - 1)(rng_)];
            if (human_policy_level(name_) > 0) return search_choice(gm, face, movable.front());
            return movable.front();
        });
    }

private:
    int search_choice(ComputerMatch& gm, int face, int fallback) {
        const int me = ComputerMatch::my_player_id;
        int opponent = ComputerMatch::get_next_player(me);
        while (opponent != me && gm.win[opponent - 1] != -1) opponent = ComputerMatch::get_next_player(opponent);
        if (opponent == me) return fallback;
        ComputerMatchLiveBoard board(*gm.path_holder, gm.parentPlayer2);
        const ai::Level& level = ai::level_or_first(human_policy_level(name_));
        std::unique_ptr<ai::SearchBoard> search = level.search(board, dice_, "", level.number, false);
        dice_.force({face});
        const auto result = search->find_best_move(me, opponent);
        const int pick = result[0];
        return gm.parentPlayer2[me - 1][pick]->can_move_with(face) ? pick : fallback;
    }

    std::string name_;
    std::mt19937_64 rng_;
    ai::DiceRoller dice_;
};

struct Outcome {
    std::array<int, 4> place{};   // per player id, 0 = not seated
    bool finished = false;
    bool human_won = false;
    int rolls = 0;
};

Outcome play_one(Game& game, HumanPolicy& policy) {
    engine::Engine& e = game.engine();
    game.open("2Player_AI");
    auto* gm = ComputerMatch::gm;
    Outcome out;
    const int start_rolls = e.mixer().plays(0);
    const engine::Nanos start_time = e.clock().now();
    while (gm->game_continue && !e.quit_requested()) {
        const bool tapped = policy.act(*gm);
        // Nothing happens between due sequences (nothing is drawn: the turn
        // bar's steps need no frames): jump to the next one, unless the next
        // frame has a tap or the match's own work to do.
        engine::Nanos due = 0;
        bool every_frame = false;
        const bool timed = e.scheduler().next_due(&due, &every_frame, false);
        engine::Nanos worker_due = 0;
        const bool worker_waits = e.clock().has_worker_deadline(&worker_due);
        if (!tapped && !gm->acts_next_frame() && !every_frame && (timed || worker_waits)) {
            engine::Nanos to = timed ? due : worker_due;
            if (timed && worker_waits) to = std::min(due, worker_due);
            e.clock().begin_frame_at(std::max(to, e.clock().now()));
            // begin_frame_at already began the frame; run the rest of it.
            e.frame_after_clock();
        } else {
            e.frame();
        }
        out.rolls = e.mixer().plays(0) - start_rolls;
        if (out.rolls > kRollBound || e.clock().now() - start_time > kTimeBound) {
            nlohmann::json state;
            gm->dump(state);
            std::fprintf(stderr, "simulate: a match stalled after %d rolls: %s\n", out.rolls, state.dump().c_str());
            return out;
        }
    }
    out.finished = true;
    const int seats = ComputerMatch::number_of_player;
    for (int id = 1; id <= 4; ++id) {
        const int w = gm->win[id - 1];
        out.place[id - 1] = w > 0 ? w : (w == -1 ? seats : 0);
    }
    const int me = ComputerMatch::my_player_id;
    out.human_won = gm->win[me - 1] == 1;
    return out;
}

}  // namespace

nlohmann::json simulate_matches(const CommandLine& cl) {
    const std::uint64_t seed = cl.seed ? *cl.seed : static_cast<std::uint64_t>(
                                                        std::chrono::system_clock::now().time_since_epoch().count());
    // A fresh folder of its own, made for this run and removed after it: a
    // simulation never touches the player's data folder, nor another
    // simulation's, so any number of them run at once.
    std::string scratch = (std::filesystem::temp_directory_path() / "ludo-simulate-XXXXXX").string();
    if (!::mkdtemp(scratch.data()))
        throw std::runtime_error("cannot make a scratch folder " + scratch + ": " + std::strerror(errno));
    const std::filesystem::path dir = scratch;
    GameOptions options;
    options.engine.headless = true;
    options.engine.draw = false;
    options.engine.audio = false;
    options.engine.data_dir = dir.string();
    options.seed = seed;
    options.seeded = true;
    Game game(options);
    // A simulated match is never resumed: its saves would cost a synced write
    // a turn (most of a match's time), so none is written.
    board::MatchSaver::saving = false;
    struct SavingAgain {
        ~SavingAgain() { board::MatchSaver::saving = true; }
    } saving_again;
    ComputerMatch::my_player_id = cl.color.value_or(1);
    ComputerMatch::number_of_player = cl.players.value_or(4);
    ComputerMatch::level = cl.level.value_or(1);
    HumanPolicy policy(cl.human, seed);

    std::map<int, std::map<int, int>> places;   // player id -> place -> count
    int human_wins = 0, unfinished = 0;
    long long rolls = 0;
    const auto start = std::chrono::steady_clock::now();
    int played = 0;
    for (; played < cl.matches; ++played) {
        Outcome o = play_one(game, policy);
        // A stop signal ends the run; the match it cut short is not counted.
        if (game.engine().quit_requested()) break;
        rolls += o.rolls;
        if (!o.finished) { ++unfinished; continue; }
        human_wins += o.human_won;
        for (int id = 1; id <= 4; ++id)
            if (o.place[id - 1] > 0) ++places[id][o.place[id - 1]];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    nlohmann::json j;
    j["matches"] = played;
    j["seed"] = seed;
    j["players"] = ComputerMatch::number_of_player;
    j["level"] = ComputerMatch::level.load();
    j["human"] = cl.human;
    j["human_seat"] = ComputerMatch::my_player_id.load();
    nlohmann::json p = nlohmann::json::object();
    for (auto& [id, counts] : places) {
        nlohmann::json c = nlohmann::json::object();
        for (auto& [place, n] : counts) c[std::to_string(place)] = n;
        p[std::to_string(id)] = c;
    }
    j["places"] = p;
    j["human_wins"] = human_wins;
    j["rolls_per_match"] = played ? static_cast<double>(rolls) / played : 0.0;
    j["unfinished"] = unfinished;
    j["seconds"] = seconds;
    j["matches_per_second"] = seconds > 0 ? played / seconds : 0.0;
    return j;
}

int run_simulate(const CommandLine& cl) {
    engine::set_log_quiet(std::getenv("LUDO_SIMULATE_LOG") == nullptr);
    nlohmann::json j;
    try {
        j = simulate_matches(cl);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ludo: %s\n", e.what());
        return 1;
    }
    const int human_wins = j["human_wins"];
    const int unfinished = j["unfinished"];
    const auto& places = j["places"];
    if (cl.json) {
        std::printf("%s\n", j.dump().c_str());
    } else {
        std::printf("%d matches, %d seats, level %d, human %s (seat %d), seed %llu\n", j["matches"].get<int>(),
                    j["players"].get<int>(), j["level"].get<int>(), cl.human.c_str(), j["human_seat"].get<int>(),
                    j["seed"].get<unsigned long long>());
        for (auto& [id, counts] : places.items()) {
            std::printf("  seat %s:", id.c_str());
            for (auto& [place, n] : counts.items()) std::printf("  %s. place %d", place.c_str(), n.get<int>());
            std::printf("\n");
        }
        std::printf("  human wins %d (%.1f%%), %.1f rolls per match, %d unfinished, %.1f matches/s\n", human_wins,
                    j["matches"].get<int>() ? 100.0 * human_wins / j["matches"].get<int>() : 0.0, j["rolls_per_match"].get<double>(), unfinished,
                    j["matches_per_second"].get<double>());
    }
    return unfinished == 0 ? 0 : 3;
}
