// The end of a match against the computer is settled exactly once, whatever
// moment the program is killed at. The real program plays a match up to its
// last move and then makes it; a shim in front of it (kill_at_sync.c) kills
// it right after each sync of its files in turn, that is just after each write
// of the match end became durable. Started again, the game resumes the match
// if it offers it and plays it to its end: then the balance is the first
// balance with exactly one payout, the history holds exactly one row, and no
// save is left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/saved_match.h"
#include "robust_support.h"

#ifndef LUDO_BINARY
#define LUDO_BINARY "ludo"
#endif
#ifndef LUDO_KILL_AT_SYNC_SHIM
#define LUDO_KILL_AT_SYNC_SHIM "libkill_at_sync.so"
#endif

namespace {

constexpr int kFirstBalance = 1000;

struct Ending {
    const char* name;
    int seats;
    std::string last_position;   // placed before the save the kills start from
    std::string last_move;       // the rolls that end the match
    int balance_after;
};

// Runs the program to its end; the exit status, or -SIGNAL when it was killed.
int run_ludo(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(LUDO_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(LUDO_BINARY, argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return 127;
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

std::vector<std::string> match_args(const std::string& data, int seats, const std::string& script) {
    return {"--headless", "--data-dir", data, "--seed", "7", "--scene", "2Player_AI", "--color", "1",
            "--players", std::to_string(seats), "--level", "1", "--script", script};
}

bool has_save(const std::string& data) {
    const auto rows = robust::sql_rows(data + "/prefs.db", std::string("SELECT key FROM prefs WHERE key = '") +
                                                               board::SavedMatchStore::kKey + "'");
    return rows && !rows->empty();
}

struct Outcome {
    int balance = -1;
    int rows = -1;
    bool saved = true;
};

Outcome outcome_in(const std::string& data) {
    Outcome o;
    if (auto b = robust::sql_rows(data + "/prefs.db", "SELECT int_value FROM prefs WHERE key = 'total_point'"); b && b->size() == 1)
        o.balance = std::atoi((*b)[0].c_str());
    if (auto r = robust::sql_rows(data + "/GameHistory", "SELECT Id FROM Gomoku")) o.rows = static_cast<int>(r->size());
    o.saved = has_save(data);
    return o;
}

std::vector<Ending> endings() {
    const std::string human_one_away = "place 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 56\n";
    std::vector<Ending> out = {
        {"won_two_seats", 2, human_one_away, "dice 1\ntap dice_container1\nwait 5\n", kFirstBalance + 100},
        // The human's one brings no pawn out; the computer seat opposite brings its last pawn home with a one.
        {"lost_two_seats", 2, "place 3 0 57\nplace 3 1 57\nplace 3 2 57\nplace 3 3 56\n",
         "dice 1 1\ntap dice_container1\nwait 10\n", kFirstBalance - 100},
    };
    // The long run (ctest -L long) ends the larger matches too.
    if (std::getenv("LUDO_MATCH_END_KILLS_ALL")) {
        out.push_back({"won_three_seats", 3, human_one_away, "dice 1\ntap dice_container1\nwait 5\n", kFirstBalance + 200});
        out.push_back({"won_four_seats", 4, human_one_away, "dice 1\ntap dice_container1\nwait 5\n", kFirstBalance + 300});
    }
    return out;
}

}  // namespace

TEST(MatchEndKills, EveryDurableWriteOfTheEndKilledPaysTheMatchExactlyOnce) {
    TempFolder dir;
    int settled_by_restart = 0;
    for (const Ending& e : endings()) {
        SCOPED_TRACE(e.name);
        // The kills count the syncs from the dump on, once the save of the last
        // position is on disk (a waiting turn is saved every ten seconds).
        auto play = [&](const std::string& data) {
            const std::string mark = data + "-mark.json";
            robust::write_file(data + ".txt", "pref total_point " + std::to_string(kFirstBalance) + "\n" + e.last_position +
                                                  "wait 11\ndump " + mark + "\n" + e.last_move);
            return std::pair{match_args(data, e.seats, data + ".txt"),
                             std::vector<std::string>{"LD_PRELOAD=" LUDO_KILL_AT_SYNC_SHIM, "LUDO_SYNC_MARK=" + mark,
                                                      "ASAN_OPTIONS=verify_asan_link_order=0"}};
        };
        // Once without a kill: how many syncs the end makes (the program's exit included).
        const std::string counted = dir.file(std::string(e.name) + "-counted");
        auto [args, env] = play(counted);
        env.push_back("LUDO_SYNC_COUNT=" + dir.file(std::string(e.name) + "-count"));
        ASSERT_EQ(run_ludo(args, env), 0);
        const Outcome whole = outcome_in(counted);
        ASSERT_EQ(whole.balance, e.balance_after);
        ASSERT_EQ(whole.rows, 1);
        const int syncs = std::atoi(robust::read_file(dir.file(std::string(e.name) + "-count")).c_str());
        ASSERT_GE(syncs, 3) << "the history row and the balance are each synced";

        robust::write_file(dir.file("settle.txt"), "wait 0.5\n");
        // Resumed at whichever seat's turn it was saved, the match is played by the turn timer and ones.
        robust::write_file(dir.file(std::string(e.name) + "-resume.txt"), "resume\ndice 1 1 1 1\nwait 130\n");
        for (int kill_at = 1; kill_at <= syncs; ++kill_at) {
            SCOPED_TRACE("killed after sync " + std::to_string(kill_at) + " of " + std::to_string(syncs));
            const std::string data = dir.file(std::string(e.name) + "-" + std::to_string(kill_at));
            auto [kill_args, kill_env] = play(data);
            kill_env.push_back("LUDO_KILL_AT_SYNC=" + std::to_string(kill_at));
            ASSERT_EQ(run_ludo(kill_args, kill_env), -SIGKILL);
            // Started again: the history is settled, and the match is offered if it is still to be played.
            ASSERT_EQ(run_ludo({"--headless", "--data-dir", data, "--seed", "8", "--script", dir.file("settle.txt")}), 0);
            settled_by_restart += !has_save(data) && outcome_in(data).rows == 1;
            if (has_save(data)) {
                ASSERT_EQ(run_ludo({"--headless", "--data-dir", data, "--seed", "8", "--script",
                                    dir.file(std::string(e.name) + "-resume.txt")}),
                          0);
            }
            const Outcome o = outcome_in(data);
            EXPECT_EQ(o.balance, e.balance_after);
            EXPECT_EQ(o.rows, 1);
            EXPECT_FALSE(o.saved);
        }
    }
    EXPECT_GT(settled_by_restart, 0) << "no kill fell after the end was written";
}
