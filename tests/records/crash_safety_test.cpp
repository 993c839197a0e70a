// A child process writes the balance, the level keys and history rows in a
// loop and tells the parent through a pipe after each write has returned.
// The parent kills it with SIGKILL after a random number of acknowledgements
// (the child runs on meanwhile, so the kill lands anywhere, opening the files
// included), then checks that both files are healthy and hold everything
// that was acknowledged.
#include "engine/log.h"
#include "engine/prefs.h"
#include "records/database_manager.h"
#include "records/db_connector.h"
#include "records/pref_keys.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>

namespace {

// Runs a writer process and a checking process over one folder for 300 rounds. The child sends
// fixed-size Ack records through a pipe, and the parent folds them into the highest balance, the
// highest value of each level key and the set of history rows. These three records outlive a
// round, so each check also covers what earlier rounds acknowledged. Within a round the order
// matters: fork, read some records, kill, reap, drain the pipe, and only then open the files.
enum Kind : std::int32_t { balance, level_key, history_row };

struct Ack {
    std::int32_t kind;
    std::int32_t level;
    std::int64_t value;
};

// Called only after the store has returned from a write, so a record in the pipe means the value
// was reported as saved. The 16 bytes go out in one write, small enough for a pipe to take them
// whole. A failure ends the child with code 4, through _exit so that no cleanup inherited from the
// parent runs.
void send(int fd, Kind kind, int level, std::int64_t value) {
    const Ack ack{kind, level, value};
    if (::write(fd, &ack, sizeof ack) != static_cast<ssize_t>(sizeof ack)) ::_exit(4);
}

// The child's whole life. It leaves by itself only on failure: code 2 when the preference store is
// not persistent or was set aside, 3 when a history write fails, 4 when the pipe does.
[[noreturn]] void write_until_killed(const std::string& folder, int fd) {
    engine::set_log_quiet(true);
    engine::PreferenceStore prefs(folder + "/prefs");
    if (!prefs.persistent() || !prefs.set_aside_path().empty()) ::_exit(2);
    DatabaseManager::set_data_folder(folder);
    DBConnector& history = DBConnector::getInstance();
    for (;;) {
        // The stored balance is the counter for everything, so values go on rising from round to
        // round. With 41 stored, this pass writes 42 as the balance, as the key of level 2 (2 + 42
        // % 2) and as the points of a row.
        const int next = prefs.get_int(pref_keys::total_point, 0) + 1;
        prefs.set_int(pref_keys::total_point, next);
        send(fd, balance, 0, next);
        const int level = 2 + next % 2;
        prefs.set_int(pref_keys::level(level), next);
        send(fd, level_key, level, next);
        if (!history.create_table() ||
            !history.insert_data({"Level-1", "Win", std::to_string(next), "03-01-2027 02:05:09"})) {
            ::_exit(3);
        }
        send(fd, history_row, 0, next);
    }
}

// Collects one whole record, since read may return fewer bytes than asked for. False means end of
// file or an error, and then the record must not be used. End of file comes only when no process
// holds the write end, which is why the parent closes its own copy after the fork.
bool read_ack(int fd, Ack& ack) {
    auto* bytes = reinterpret_cast<char*>(&ack);
    std::size_t got = 0;
    while (got < sizeof ack) {
        ssize_t n = ::read(fd, bytes + got, sizeof ack - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

TEST(CrashSafety, EveryAcknowledgedWriteSurvivesAKill) {
    TempFolder dir;
    const std::string prefs_path = dir.file("prefs");
    const std::string history_path = dir.file("GameHistory");
    // The seed repeats the sequence of kill counts only; where in a write the kill lands still
    // depends on timing.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> acks_before_kill(0, 10);

    std::int64_t balance_acked = 0;
    std::map<int, std::int64_t> level_acked;
    std::set<std::int64_t> rows_acked;

    for (int round = 0; round < 300; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const int kill_after = acks_before_kill(rng);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Does not return, so the child cannot run into the parent's half of the loop.
            write_until_killed(dir.path(), fds[1]);
        }
        ::close(fds[1]);

        Ack ack{};
        int seen = 0;
        auto take = [&] {
            switch (ack.kind) {
                case balance: balance_acked = std::max(balance_acked, ack.value); break;
                case level_key: level_acked[ack.level] = std::max(level_acked[ack.level], ack.value); break;
                case history_row: rows_acked.insert(ack.value); break;
            }
        };
        // With kill_after 0 the loop reads nothing and the child is killed at once, perhaps before
        // it has opened a file.
        while (seen < kill_after && read_ack(fds[0], ack)) {
            take();
            ++seen;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the rest of the pipe is read and the files are opened.
        // Records still in the pipe were acknowledged too, so they are taken in before the checks.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        while (read_ack(fds[0], ack)) take();
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with code " << WEXITSTATUS(status);

        // An early kill can come before a file was created, so a missing file is passed over here.
        for (const std::string& file : {prefs_path, history_path}) {
            if (std::filesystem::exists(file)) {
                ASSERT_EQ(records_test::quick_check(file), "ok") << file << ", round " << round;
            }
        }

        engine::PreferenceStore prefs(prefs_path);
        ASSERT_TRUE(prefs.persistent());
        ASSERT_EQ(prefs.set_aside_path(), "") << "round " << round;
        const int stored = prefs.get_int(pref_keys::total_point, 0);
        ASSERT_GE(stored, balance_acked) << "round " << round;
        ASSERT_LE(stored, balance_acked + 1) << "round " << round;
        for (const auto& [level, value] : level_acked) {
            ASSERT_GE(prefs.get_int(pref_keys::level(level), 0), value) << "round " << round;
        }

        DatabaseManager::set_data_folder(dir.path());
        auto rows = DBConnector::getInstance().get_data();
        ASSERT_TRUE(rows);
        std::set<std::int64_t> stored_rows;
        std::int64_t last_id = 0;
        for (const std::string& row : *rows) {
            const std::int64_t id = std::stoll(row.substr(0, row.find(',')));
            ASSERT_GT(id, last_id);
            last_id = id;
            // The points follow the third comma. In "7,Level-1,Win,42,03-01-2027 02:05:09" the
            // commas stand at 1, 9 and 13, so point is 14 and the text up to the next comma is
            // "42".
            const auto point = row.find(',', row.find(',', row.find(',') + 1) + 1) + 1;
            stored_rows.insert(std::stoll(row.substr(point, row.find(',', point) - point)));
        }
        // Checked in one direction only: a row stored just before the kill may be there without an
        // acknowledgement.
        for (std::int64_t v : rows_acked) ASSERT_TRUE(stored_rows.count(v)) << "row " << v << " lost, round " << round;
    }
    EXPECT_FALSE(rows_acked.empty()) << "the writer never got a row in: the kills proved nothing";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
    }
}

}  // namespace
