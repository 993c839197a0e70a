/*
 * Checks PreferenceStore, which keeps int and text values by key in an SQLite file, for round
 * trips, missing or damaged files, and places that cannot be written. The damage tests put a bad
 * file in place, open a store on it and expect the old bytes under a .damaged-N name with a fresh
 * store at the original path. Tests that need process-wide limits or another user fork a child,
 * which reports a failed check through its exit code. The parent then opens the same file to see
 * what was really stored.
 */
#include "engine/log.h"
#include "engine/prefs.h"
#include "records/pref_keys.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

#include <climits>
#include <filesystem>
#include <random>

using engine::LogCapture;
using engine::PreferenceStore;

namespace {

// Counts the log lines that contain all the given words as substrings, in any order; a line with
// only some of them does not count.
std::size_t lines_containing(const LogCapture& log, const std::vector<std::string>& words) {
    std::size_t n = 0;
    for (const std::string& line : log.lines()) {
        bool all = true;
        for (const std::string& w : words) all = all && line.find(w) != std::string::npos;
        n += all ? 1 : 0;
    }
    return n;
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    TempFolder dir;
    // Initialised from dir, so it must be declared after it.
    std::string path = dir.file("prefs.db");
};

TEST_F(PreferenceStoreTest, IntsAndTextsSurviveReopen) {
    const std::vector<std::pair<std::string, int>> ints = {
        {pref_keys::total_point, 1000}, {"zero", 0}, {"negative", -1}, {"min", INT_MIN}, {"max", INT_MAX}};
    // The explicit length 3 on the embedded_nul entry keeps the bytes after the NUL; built from
    // the bare literal, the string would be just "a". It comes back whole only if text is handled
    // by length.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {pref_keys::player1_name, "Ann"},
        {"empty", ""},
        {"quoted", "O'Brien, \"Bob\"\n'); DROP TABLE prefs; --"},
        {"embedded_nul", std::string("a\0b", 3)},
        {"utf8", "Zo\xC3\xAB \xF0\x9F\x8E\xB2"}};
    {
        // The enclosing block destroys this store before the next one opens, so the values checked
        // below come from the file and not from memory.
        PreferenceStore store(path);
        ASSERT_TRUE(store.persistent());
        for (const auto& [k, v] : ints) store.set_int(k, v);
        for (const auto& [k, v] : texts) store.set_text(k, v);
        // The second write under this key replaces the int with a text. After reopening, get_int
        // must give its fallback of -7 while get_text gives "five".
        store.set_int("switched", 5);
        store.set_text("switched", "five");
        store.set_int(pref_keys::total_point, 1500);
        store.set_text("removed", "gone");
        store.remove("removed");
        // Removing a key that was never stored must do no harm to the others.
        store.remove("never there");
        EXPECT_FALSE(store.has("removed"));
    }
    PreferenceStore store(path);
    EXPECT_TRUE(store.persistent());
    EXPECT_FALSE(store.has("removed"));
    // An empty path means that no file was set aside when the store opened.
    EXPECT_EQ(store.set_aside_path(), "");
    for (const auto& [k, v] : ints) {
        // The fallback 7 is none of the stored numbers, so a lost value cannot pass as a correct
        // one. total_point was overwritten, so it must read 1500 and not the 1000 in the table.
        EXPECT_EQ(store.get_int(k, 7), k == pref_keys::total_point ? 1500 : v) << k;
    }
    for (const auto& [k, v] : texts) EXPECT_EQ(store.get_text(k), v) << k;
    EXPECT_EQ(store.get_int("switched", -7), -7);
    EXPECT_EQ(store.get_text("switched"), "five");
    // Five ints, five texts and "switched" make 11. The removed key must not be counted.
    EXPECT_EQ(store.entries().size(), ints.size() + texts.size() + 1);
}

TEST_F(PreferenceStoreTest, AReadOfTheOtherKindOrAnAbsentKeyGivesTheFallback) {
    PreferenceStore store(path);
    store.set_int("level-2", 1);
    // The text looks like a number on purpose for the check below: get_int must return its
    // fallback and not convert "3".
    store.set_text("player2_name", "3");

    EXPECT_EQ(store.get_int("player2_name", -1), -1);
    EXPECT_EQ(store.get_text("level-2"), std::nullopt);
    EXPECT_EQ(store.get_int("absent", 42), 42);
    EXPECT_EQ(store.get_text("absent"), std::nullopt);
    EXPECT_TRUE(store.has("level-2"));
    EXPECT_TRUE(store.has("player2_name"));
    EXPECT_FALSE(store.has("absent"));

    const auto entries = store.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "level-2");
    EXPECT_EQ(entries[0].int_value, 1);
    // An entry fills only the optional for the kind that was stored; the other stays empty.
    EXPECT_EQ(entries[0].text_value, std::nullopt);
    EXPECT_EQ(entries[1].int_value, std::nullopt);
    EXPECT_EQ(entries[1].text_value, "3");
}

TEST_F(PreferenceStoreTest, ASetIsInTheFileBeforeItReturns) {
    PreferenceStore store(path);
    store.set_int(pref_keys::total_point, 1500);
    store.set_text(pref_keys::player1_name, "Ann");
    // Queried while the store is still open, so a value held back until the store closes would be
    // missing here. The kind that is not set shows as an empty column, as in "player1_name||Ann".
    auto rows = records_test::query(path, "SELECT key, int_value, text_value FROM prefs ORDER BY key");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<std::string>{"player1_name||Ann", "total_point|1500|"}));
}

// A store whose file is not there reads its defaults without making it; the
// first write makes the file and is in it before it returns. Had another run
// made the file meanwhile, its values are kept beside this run's.
TEST_F(PreferenceStoreTest, AFileNotThereIsMadeByTheFirstWrite) {
    for (const bool made_meanwhile : {false, true}) {
        SCOPED_TRACE(made_meanwhile ? "made meanwhile" : "alone");
        // The first pass leaves its file behind, so it has to go before the second. Removing a
        // file that does not exist is not an error, which covers the first pass.
        std::filesystem::remove(path);
        PreferenceStore store(path);
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.get_int(pref_keys::total_point, -1), -1);
        EXPECT_FALSE(std::filesystem::exists(path));
        // This temporary store creates the file and closes at the end of the statement, after the
        // outer store has found no file but before it has written anything.
        if (made_meanwhile) PreferenceStore(path).set_int(pref_keys::level_2, 1);
        store.set_text(pref_keys::player1_name, "Ann");
        store.remove(pref_keys::player1_name);
        // The result tells whether the value reached the file, not just whether the store accepted
        // it.
        EXPECT_TRUE(store.set_int(pref_keys::total_point, 1200));
        auto rows = records_test::query(path, "SELECT key, int_value FROM prefs ORDER BY key");
        ASSERT_TRUE(rows);
        const std::vector<std::string> expected =
            made_meanwhile ? std::vector<std::string>{"level-2|1", "total_point|1200"} : std::vector<std::string>{"total_point|1200"};
        EXPECT_EQ(*rows, expected);
        // Once its write has opened the file, the outer store must also see the key that the other
        // store put there.
        EXPECT_EQ(store.has(pref_keys::level_2), made_meanwhile);
        EXPECT_FALSE(store.has(pref_keys::player1_name));
        EXPECT_EQ(store.failed_writes(), 0);
    }
}

TEST(PrefKeys, LevelKeyIsLevelDashNumber) {
    EXPECT_EQ(pref_keys::level(2), pref_keys::level_2);
    EXPECT_EQ(pref_keys::level(3), pref_keys::level_3);
    EXPECT_EQ(pref_keys::level(4), "level-4");
}

struct Damage {
    const char* name;
    // Has to leave a file that is not empty at the path, because the test asserts that before
    // opening the store.
    void (*make)(const std::string& path);
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// The fixed seed produces the same bytes on each run, so a failure can be repeated.
void random_bytes(const std::string& path) {
    std::mt19937 rng(7);
    std::string bytes(8192, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    records_test::write_bytes(path, bytes);
}

// The inner block closes the store first, so the data is in the main file before the cut. The 300
// texts of 200 characters take at least 60,000 bytes, so halving the file leaves its header intact
// but loses many pages.
void truncated_database(const std::string& path) {
    {
        PreferenceStore store(path);
        for (int i = 0; i < 300; ++i) store.set_text("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    }
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

void header_only(const std::string& path) {
    truncated_database(path);
    // An SQLite header is 100 bytes long, so 60 bytes end in the middle of it.
    std::filesystem::resize_file(path, 60);
}

class DamagedStoreTest : public PreferenceStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsSetAsideAndAFreshStoreStarts) {
    GetParam().make(path);
    // Copied before a store opens the file, as the set-aside file must hold exactly these bytes.
    const std::string damaged = records_test::read_bytes(path);
    ASSERT_FALSE(damaged.empty());

    LogCapture log;
    {
        PreferenceStore store(path);
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.set_aside_path(), path + ".damaged-1");
        EXPECT_TRUE(records_test::read_bytes(path + ".damaged-1") == damaged) << "the set-aside file differs";
        // The set-aside name itself begins with the path, so a bare path would match it too. The
        // trailing space requires the line to name the original file separately.
        EXPECT_EQ(lines_containing(log, {path + " ", path + ".damaged-1"}), 1u);
        // The truncated database did hold key0; nothing from the damaged file may leak into the
        // fresh store.
        EXPECT_FALSE(store.has("key0"));
        EXPECT_EQ(store.get_int(pref_keys::total_point, -1), -1);
        store.set_int(pref_keys::total_point, 1000);
    }
    EXPECT_EQ(records_test::quick_check(path), "ok");
    PreferenceStore again(path);
    EXPECT_EQ(again.set_aside_path(), "");
    EXPECT_EQ(again.get_int(pref_keys::total_point, -1), 1000);
    // Reopening the repaired path must not set a healthy file aside.
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-2"));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStoreTest,
                         ::testing::Values(Damage{"random_bytes", random_bytes},
                                           Damage{"truncated_database", truncated_database},
                                           Damage{"header_only", header_only}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, SettingAsideNeverReplacesAnEarlierDamagedFile) {
    records_test::write_bytes(path + ".damaged-1", "first");
    // Only a companion file uses number 2, yet that number counts as taken: a main file moved
    // there would be paired with a log that is not its own. The next free number is 3.
    records_test::write_bytes(path + ".damaged-2-wal", "companion of another");
    random_bytes(path);
    PreferenceStore store(path);
    EXPECT_EQ(store.set_aside_path(), path + ".damaged-3");
    EXPECT_EQ(records_test::read_bytes(path + ".damaged-1"), "first");
    EXPECT_EQ(records_test::read_bytes(path + ".damaged-2-wal"), "companion of another");
}

// A write-ahead log left beside a damaged file belongs to it: it goes aside
// with the file instead of being deleted or read by the fresh store.
TEST(PreferenceStoreCompanions, GoAsideWithTheirFile) {
    const std::string wal(4096, 'W');
    for (const bool empty_main : {false, true}) {
        SCOPED_TRACE(empty_main ? "empty file" : "random bytes");
        // A new folder for each pass, so that numbering starts at 1 both times.
        TempFolder dir;
        const std::string path = dir.file("prefs.db");
        // SQLite takes an empty file for a new, empty database, so in this pass it is the log
        // beside it that calls for setting aside.
        if (empty_main) {
            records_test::write_bytes(path, "");
        } else {
            random_bytes(path);
        }
        records_test::write_bytes(path + "-wal", wal);

        PreferenceStore store(path);
        EXPECT_TRUE(store.persistent());
        ASSERT_EQ(store.set_aside_path(), path + ".damaged-1");
        EXPECT_TRUE(records_test::read_bytes(path + ".damaged-1-wal") == wal) << "the WAL was not kept";
        store.set_int(pref_keys::total_point, 1000);
        // A second store opens the path while the first is still open, which shows that the value
        // is in the new file.
        EXPECT_EQ(PreferenceStore(path).get_int(pref_keys::total_point, -1), 1000);
    }
}

TEST_F(PreferenceStoreTest, AFolderThatIsAFileKeepsValuesInMemory) {
    records_test::write_bytes(dir.file("not-a-folder"), "plain file");
    // The parent of this path is a regular file, so no database can be opened or created there.
    const std::string inside = dir.file("not-a-folder") + "/prefs.db";
    LogCapture log;
    PreferenceStore store(inside);
    EXPECT_FALSE(store.persistent());
    store.set_int(pref_keys::total_point, 1000);
    store.set_int(pref_keys::total_point, 1100);
    store.set_text(pref_keys::player1_name, "Ann");
    EXPECT_EQ(store.get_int(pref_keys::total_point, -1), 1100);
    EXPECT_EQ(store.get_text(pref_keys::player1_name), "Ann");
    EXPECT_EQ(store.set_aside_path(), "");
    // The store falls back to memory once and says so once, although three writes follow.
    EXPECT_EQ(lines_containing(log, {inside, "in memory"}), 1u);
    EXPECT_EQ(records_test::read_bytes(dir.file("not-a-folder")), "plain file");
}

// In a child whose file size limit stops the WAL from growing: the write that
// fails must still be readable for the run, and say so once.
[[noreturn]] void write_past_the_size_limit(const std::string& path) {
    LogCapture log;
    PreferenceStore store(path);
    store.set_int(pref_keys::total_point, 1000);
    // The limit is the log's present size, so the next write that would extend it fails. The first
    // set has to come before this, since it creates the log.
    const auto limit = static_cast<rlim_t>(std::filesystem::file_size(path + "-wal"));
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the child.
    const rlimit rl{limit, limit};
    // _exit skips destructors and exit handlers, so the child does not delete the folder it shares
    // with the parent. Code 10 marks a failed setup, apart from the numbered checks.
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(10);
    store.set_int(pref_keys::total_point, 1100);
    if (store.persistent()) ::_exit(1);
    if (store.get_int(pref_keys::total_point, -1) != 1100) ::_exit(2);
    store.set_text(pref_keys::player1_name, "Ann");
    if (store.get_text(pref_keys::player1_name) != "Ann") ::_exit(3);
    if (lines_containing(log, {path, "in memory"}) != 1) ::_exit(4);
    ::_exit(0);
}

TEST_F(PreferenceStoreTest, AWriteThatFailsKeepsTheValueForTheRun) {
    pid_t child = ::fork();
    // The helper never returns, so the child cannot run on into the parent's checks.
    if (child == 0) write_past_the_size_limit(path);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check " << WEXITSTATUS(status);

    EXPECT_EQ(records_test::quick_check(path), "ok");
    PreferenceStore store(path);
    EXPECT_EQ(store.set_aside_path(), "");
    // Only the value written before the limit is in the file; 1100 existed in the child's memory
    // alone. The child left without closing its store, so this open also has to recover from the
    // log it left.
    EXPECT_EQ(store.get_int(pref_keys::total_point, -1), 1000);
    EXPECT_FALSE(store.has(pref_keys::player1_name));
}

// In a child on a disk that fills up while the game runs: the store can open
// its file again, but a value too large for the room left cannot be written.
// Each failed write says only that it failed; the line that every value was
// written comes once, when the room is back and they were.
[[noreturn]] void write_while_the_disk_is_full(const std::string& path) {
    LogCapture log;
    PreferenceStore store(path);
    store.set_int(pref_keys::total_point, 1000);
    ::signal(SIGXFSZ, SIG_IGN);
    constexpr rlim_t room = 64 * 1024;   // the WAL's index (32 KB) fits, the long name does not
    // Only the soft limit is lowered. The hard limit stays unlimited, so the child can raise the
    // soft one again later without privileges.
    if (rlimit rl{room, RLIM_INFINITY}; ::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(10);
    const std::string long_name(2 * room, 'n');
    store.set_text(pref_keys::player1_name, long_name);
    store.set_int(pref_keys::total_point, 1100);
    store.set_int(pref_keys::total_point, 1200);
    // Three sets, three lines: the two small numbers that follow the long name are reported as
    // failed too.
    if (lines_containing(log, {"could not store", path}) != 3) ::_exit(1);
    if (lines_containing(log, {"wrote every value"}) != 0) ::_exit(2);
    if (store.failed_writes() != 3) ::_exit(3);
    if (rlimit rl{RLIM_INFINITY, RLIM_INFINITY}; ::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(11);
    // The first write after the limit is lifted must also bring the earlier failed values to the
    // file; the parent checks for 1200 and the long name.
    if (!store.set_int(pref_keys::level_2, 1)) ::_exit(4);
    if (lines_containing(log, {"can be written again; reopened " + path + " and wrote every value"}) != 1) ::_exit(5);
    // Three failures and one recovery make four lines, so nothing else may have been logged.
    if (log.lines().size() != 4) ::_exit(6);
    ::_exit(0);
}

TEST_F(PreferenceStoreTest, OnAFullDiskEachFailedWriteSaysOnlyThatItFailed) {
    const pid_t child = ::fork();
    if (child == 0) write_while_the_disk_is_full(path);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check " << WEXITSTATUS(status);
    PreferenceStore store(path);
    EXPECT_EQ(store.get_int(pref_keys::total_point, -1), 1200);
    // Twice the 64 KB limit, the full length of the long name.
    EXPECT_EQ(store.get_text(pref_keys::player1_name).value_or("").size(), 128u * 1024);
    EXPECT_EQ(store.get_int(pref_keys::level_2, 0), 1);
}

// Runs in a child that cannot write the folder (as "nobody" when the tests run
// as root, whom permissions do not stop). Exit code: 0, or the failed check.
[[noreturn]] void open_in_read_only_folder(const std::string& folder, const std::string& path) {
    // The group has to change first, because a process that has given up root may no longer change
    // its group.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    // If the folder is still writable, the checks below would prove nothing, so the child stops
    // with a setup code.
    if (::access(folder.c_str(), W_OK) == 0) ::_exit(11);
    LogCapture log;
    PreferenceStore store(path);
    if (store.persistent()) ::_exit(1);
    if (store.get_int(pref_keys::total_point, -1) != 2500) ::_exit(2);
    if (store.get_text(pref_keys::player1_name) != "Ann") ::_exit(3);
    store.set_int(pref_keys::total_point, 3000);
    store.set_int(pref_keys::level_2, 1);
    if (store.get_int(pref_keys::total_point, -1) != 3000) ::_exit(4);
    if (lines_containing(log, {path, "in memory"}) != 1) ::_exit(5);
    if (!store.set_aside_path().empty()) ::_exit(6);
    ::_exit(0);
}

TEST_F(PreferenceStoreTest, AReadOnlyFolderKeepsWhatIsStoredReadable) {
    {
        PreferenceStore store(path);
        store.set_int(pref_keys::total_point, 2500);
        store.set_text(pref_keys::player1_name, "Ann");
    }
    const std::string before = records_test::read_bytes(path);
    // Mode 0555 still allows listing and reading but no new files, so SQLite cannot create a log
    // or journal beside the database. The store above is closed by now, so its values are already
    // in the file.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    pid_t child = ::fork();
    if (child == 0) open_in_read_only_folder(dir.path(), path);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(dir.path().c_str(), 0700);
    // Comes after the mode is back to 0700: a failed ASSERT leaves the test at once, and the
    // folder's contents can be deleted only while it is writable.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check " << WEXITSTATUS(status);

    EXPECT_EQ(records_test::read_bytes(path), before);
    PreferenceStore store(path);
    EXPECT_EQ(store.get_int(pref_keys::total_point, -1), 2500);
    // The child set level_2 only in its own memory, so the file must not have it.
    EXPECT_FALSE(store.has(pref_keys::level_2));
}

}  // namespace
