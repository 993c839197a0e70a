// The real program killed at random moments. `ludo --headless` runs a script
// that plays one won match after another to its end (place, dice), so each
// match writes the level key, the balance and a history row. While it runs,
// this test reads the files as another program would and notes every value
// it sees committed; then it kills the program with SIGKILL at a random
// moment, hundreds of times. After each kill both files are healthy, the next
// start finds nothing to set aside, and every value and row seen before is
// still there, and after the history is settled as the next start settles
// it, the balance counts every row exactly once. Several programs run side by
// side, each on a data folder of its own that it is killed and started on
// again and again, so the kills' waits overlap.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "ai/levels.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "records/database_manager.h"
#include "records/db_connector.h"
#include "records/match_ledger.h"
#include "records/pref_keys.h"
#include "robust_support.h"

#ifndef LUDO_BINARY
#define LUDO_BINARY "ludo"
#endif
// How many times the program is killed (the sanitizer builds, many times slower, half as often).
#ifndef ROBUST_KILLS
#define ROBUST_KILLS 200
#endif

namespace {

constexpr int kFirstBalance = 1000;   // the home screen's start balance
constexpr int kWin = 100;             // a won two-seat match

std::string match_script(int matches) {
    std::string s = "wait 0.1\n";
    for (int i = 0; i < matches; ++i) {
        if (i % 5 == 4) s += "scene Home\nwait 0.1\n";
        s += std::string("scene 2Player_AI\n") +
             "place 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 56\ndice 1\ntap dice_container1\nwait 1.2\n"
             "tap ad_close\n";   // the advertisement after the match, closed as a player would
    }
    return s;
}

pid_t start_ludo(const std::string& data, const std::string& script, int level, unsigned seed) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const std::string level_text = std::to_string(level), seed_text = std::to_string(seed);
    ::execl(LUDO_BINARY, LUDO_BINARY, "--headless", "--data-dir", data.c_str(), "--seed", seed_text.c_str(), "--color",
            "1", "--players", "2", "--level", level_text.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

// What a reader sees committed in the files at one moment.
struct Seen {
    std::optional<int> balance;
    std::map<std::string, int> levels;          // "level-2" -> value
    std::map<std::int64_t, std::string> rows;   // Id -> the whole row
};

// A reader beside the running game: read-only connections, and a read that
// meets a write under way is simply not counted.
Seen peek(const std::string& data) {
    Seen s;
    if (auto v = robust::sql_rows(data + "/prefs.db", "SELECT key || '=' || int_value FROM prefs WHERE int_value IS NOT NULL")) {
        for (const std::string& kv : *v) {
            const auto eq = kv.find('=');
            const std::string key = kv.substr(0, eq);
            const int value = std::stoi(kv.substr(eq + 1));
            if (key == pref_keys::total_point) s.balance = value;
            else if (key.rfind("level-", 0) == 0) s.levels[key] = value;
        }
    }
    if (auto v = robust::sql_rows(data + "/GameHistory",
                                  "SELECT Id || ',' || LevelName || ',' || Result || ',' || TotalPoint || ',' || Date FROM Gomoku")) {
        for (const std::string& row : *v) s.rows[std::stoll(row.substr(0, row.find(',')))] = row;
    }
    return s;
}

void merge(Seen& into, const Seen& s) {
    if (s.balance) into.balance = std::max(into.balance.value_or(0), *s.balance);
    for (auto& [k, v] : s.levels) into.levels[k] = v;
    for (auto& [id, row] : s.rows) into.rows[id] = row;
}

// One data folder, the program running on it, and what was seen committed there.
struct Lane {
    std::string data;
    Seen committed;
    pid_t child = -1;
    std::chrono::steady_clock::time_point kill_at, next_peek;
    std::size_t rows_before = 0;
};

// After a kill: both files are healthy as the game opens them (its opening
// rolls back what a kill left half done), and nothing is set aside. The
// history is settled into the balance as the next start settles it.
void check_after_kill(Lane& lane) {
    const std::string& data = lane.data;
    if (!std::filesystem::exists(data + "/prefs.db")) return;   // killed before it had a file
    DatabaseManager::set_data_folder(data);
    ASSERT_EQ(DatabaseManager::getInstance().set_aside_if_damaged(), "");
    {
        engine::PreferenceStore prefs(data + "/prefs.db");
        ASSERT_TRUE(prefs.persistent());
        ASSERT_EQ(prefs.set_aside_path(), "");
        MatchLedger::settle_at_start(prefs);
        const int balance = prefs.get_int(pref_keys::total_point, -1);
        if (lane.committed.balance) {
            ASSERT_GE(balance, *lane.committed.balance);
        }
        for (const auto& [key, value] : lane.committed.levels) ASSERT_EQ(prefs.get_int(key, -1), value) << key;
    }
    for (const char* f : {"/prefs.db", "/GameHistory"}) {
        if (std::filesystem::exists(data + f)) {
            ASSERT_EQ(robust::sql_rows(data + f, "PRAGMA integrity_check").value_or(std::vector<std::string>{""}).front(),
                      "ok") << f;
        }
    }
    const auto rows = DBConnector::getInstance().get_data();
    ASSERT_TRUE(rows);
    const Seen now = peek(data);
    for (const auto& [id, row] : lane.committed.rows) {
        auto it = now.rows.find(id);
        ASSERT_NE(it, now.rows.end()) << "row " << row << " lost";
        ASSERT_EQ(it->second, row);
    }
    ASSERT_EQ(rows->size(), now.rows.size());
    // Every row is in the balance exactly once: nothing counted twice, none lost.
    if (now.balance) {
        ASSERT_EQ(*now.balance, kFirstBalance + kWin * static_cast<int>(now.rows.size()));
    }
    merge(lane.committed, now);
}

TEST(Kill, SigkillAtRandomMomentsLosesNothingCommittedAndDamagesNothing) {
    robust::QuietLog quiet;
    TempFolder dir;
    const std::string script = dir.file("matches.txt");
    // More matches than the program plays before the latest kill: a headless
    // run that nobody looks at plays a match in a few milliseconds.
    robust::write_file(script, match_script(4000));
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kill_after_ms(0, 1200), poll_ms(1, 25), level(1, ai::highest_level());

    // LUDO_KILLS asks for more (the long run, ctest -L long).
    const int kKills = std::getenv("LUDO_KILLS") ? std::atoi(std::getenv("LUDO_KILLS")) : ROBUST_KILLS;
    const int kLanes = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u));
    std::vector<Lane> lanes(static_cast<std::size_t>(kLanes));
    for (int i = 0; i < kLanes; ++i) lanes[static_cast<std::size_t>(i)].data = dir.file("data-" + std::to_string(i));
    // Whatever ends the test, no program it started outlives it.
    struct KillAll {
        std::vector<Lane>& lanes;
        ~KillAll() {
            for (Lane& l : lanes)
                if (l.child > 0 && ::kill(l.child, SIGKILL) == 0) ::waitpid(l.child, nullptr, 0);
        }
    } kill_all{lanes};

    int started = 0, kills = 0, rounds_with_writes = 0, peeks = 0;
    auto start_round = [&](Lane& lane) {
        lane.child = start_ludo(lane.data, script, level(rng), rng());
        ASSERT_GT(lane.child, 0);
        const auto now = std::chrono::steady_clock::now();
        lane.kill_at = now + std::chrono::milliseconds(kill_after_ms(rng));
        lane.next_peek = now;
        lane.rows_before = lane.committed.rows.size();
        ++started;
    };
    for (Lane& lane : lanes) {
        if (started == kKills) break;
        ASSERT_NO_FATAL_FAILURE(start_round(lane));
    }
    // Bounded: every round ends with its kill within 1.2 s of its start (and
    // the checks after it); the whole run has ten times that for each round.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(12) * (kKills / kLanes + 1);
    while (kills < kKills) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << kills << " kills";
        auto wake = std::chrono::steady_clock::now() + std::chrono::milliseconds(25);
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            Lane& lane = lanes[i];
            if (lane.child <= 0) continue;
            SCOPED_TRACE("data folder " + std::to_string(i) + ", kill " + std::to_string(kills));
            int status = 0;
            ASSERT_NE(::waitpid(lane.child, &status, WNOHANG), lane.child) << "ludo ended by itself with status " << status;
            const auto now = std::chrono::steady_clock::now();
            if (now < lane.kill_at) {
                if (now >= lane.next_peek) {
                    if (std::filesystem::exists(lane.data)) {
                        merge(lane.committed, peek(lane.data));
                        ++peeks;
                    }
                    lane.next_peek = std::chrono::steady_clock::now() + std::chrono::milliseconds(poll_ms(rng));
                }
                wake = std::min({wake, lane.kill_at, lane.next_peek});
                continue;
            }
            ::kill(lane.child, SIGKILL);
            ASSERT_EQ(::waitpid(lane.child, &status, 0), lane.child);
            lane.child = -1;
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            ++kills;
            if (lane.committed.rows.size() > lane.rows_before) ++rounds_with_writes;
            ASSERT_NO_FATAL_FAILURE(check_after_kill(lane));
            if (started < kKills) {
                ASSERT_NO_FATAL_FAILURE(start_round(lane));
            }
            wake = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_until(wake);
    }
    std::size_t rows = 0;
    for (const Lane& lane : lanes) {
        for (const auto& entry : std::filesystem::directory_iterator(lane.data))
            EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path();
        rows += lane.committed.rows.size();
    }
    EXPECT_GT(rounds_with_writes, 0) << "no kill came after a write: the kills proved nothing";
    EXPECT_GT(rows, 0u);
    std::printf("[ kill     ] %d kills of ludo, %d at once on folders of their own, %d of them after new rows, %zu rows "
                "seen committed, %d reads beside the game\n",
                kills, kLanes, rounds_with_writes, rows, peeks);
}

}  // namespace
