// Storage faults through the real program: `ludo --headless` started on a
// data folder that an earlier run filled (a balance, level 2, two history
// rows), with one fault set up before or during the run. Every case ends with
// a clear line on stderr and a documented exit status; then the files pass
// SQLite's integrity check, every value committed before is still there, and
// after one more start the balance counts each history row exactly once.
// Also: SIGTERM and SIGINT end a run at the end of a frame with everything
// committed kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "records/pref_keys.h"
#include "robust_support.h"

#ifndef LUDO_BINARY
#define LUDO_BINARY "ludo"
#endif

namespace {


constexpr int kBalance = 1500;
constexpr int kWin = 100;        // a won two-seat match
constexpr int kBaseRows = 2;

// Exit statuses of `ludo --headless` (docs/command-line.md, "Exit status").
constexpr int kDone = 0, kOutputFailed = 1, kNotSaved = 4, kFolderInUse = 5, kTerm = 128 + SIGTERM, kInt = 128 + SIGINT;

const std::string kWonMatch = std::string("scene 2Player_AI\n") + robust::kWinningRoll;

struct Outcome {
    int status = -1;
    std::string err;
};

// The program as a player's shell starts it, stderr read through a pipe (a
// size limit on files does not bind it); `before_exec` runs in the child (a
// size limit, giving up root). An alarm ends a run that hangs.
Outcome ludo(const std::vector<std::string>& args, const std::function<void()>& before_exec = {},
             const std::function<void(pid_t)>& while_running = {}, const std::string& program = LUDO_BINARY) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        if (before_exec) before_exec();
        ::alarm(120);
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--headless")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (while_running) while_running(pid);
    Outcome out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.err.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return out;
}

void unprivileged() {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    if (::chdir("/") != 0) ::_exit(91);   // the test's own folder may be one the user cannot enter
}

// The program, with its assets beside it, in `folder` (which a user who gave
// up root can enter): the checkout may lie where only root can go (root's
// home, a `mktemp -d` folder), and there the user could not run the build's
// own copy. Copies, not links: the folder's files are made the test's own
// again when it is removed.
std::string reachable_program(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path built = LUDO_BINARY;
    const fs::path bin = fs::path(folder) / "bin";
    fs::create_directories(bin / "assets");
    fs::copy_file(built, bin / built.filename());
    for (const auto& font : fs::directory_iterator(built.parent_path() / "assets"))
        fs::copy_file(font.path(), bin / "assets" / font.path().filename());
    for (const fs::path& p : {bin, bin / "assets"}) ::chmod(p.c_str(), 0755);
    return (bin / built.filename()).string();
}

std::optional<int> stored_int(const std::string& folder, const std::string& key) {
    auto rows = robust::sql_rows(folder + "/prefs.db", "SELECT int_value FROM prefs WHERE key = '" + key + "'");
    if (!rows || rows->empty()) return std::nullopt;
    return std::stoi(rows->front());
}

std::vector<std::string> stored_rows(const std::string& folder) {
    return robust::sql_rows(folder + "/GameHistory",
                            "SELECT LevelName || ',' || Result || ',' || TotalPoint FROM Gomoku ORDER BY Id")
        .value_or(std::vector<std::string>{});
}

std::string integrity(const std::string& file) {
    auto rows = robust::sql_rows(file, "PRAGMA integrity_check");
    return rows && !rows->empty() ? rows->front() : "unreadable";
}

// A data folder as an earlier run left it, made by the program itself.
void fill(const std::string& folder, const std::string& scratch) {
    robust::write_file(scratch + "/fill.txt", "pref total_point " + std::to_string(kBalance - 2 * kWin) + "\n" +
                                                  kWonMatch + kWonMatch);
    const Outcome r = ludo({"--data-dir", folder, "--color", "1", "--players", "2", "--level", "1", "--script",
                        scratch + "/fill.txt"});
    ASSERT_EQ(r.status, kDone) << r.err;
    ASSERT_EQ(stored_int(folder, pref_keys::total_point), kBalance);
    ASSERT_EQ(stored_rows(folder).size(), static_cast<std::size_t>(kBaseRows));
}

// Changes one byte of the key "total_point" inside the preference file's
// index, the table left as it is: the file passes quick_check and fails
// integrity_check.
void make_the_index_disagree(const std::string& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    int page = 0, page_size = 0;
    sqlite3_exec(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'prefs'",
                 [](void* p, int, char** v, char**) { *static_cast<int*>(p) = std::atoi(v[0]); return 0; }, &page, nullptr);
    sqlite3_exec(db, "PRAGMA page_size", [](void* p, int, char** v, char**) { *static_cast<int*>(p) = std::atoi(v[0]); return 0; },
                 &page_size, nullptr);
    sqlite3_close(db);
    ASSERT_GT(page, 1);
    std::string bytes = robust::read_file(file);
    const std::size_t start = static_cast<std::size_t>(page - 1) * page_size;
    const std::size_t at = bytes.find("total_point", start);
    ASSERT_LT(at, start + page_size) << "the key is not in the index page";
    bytes[at + 10] = 'u';   // "total_poinu": still after every other key, so the order holds
    robust::write_file(file, bytes);
    ASSERT_EQ(robust::quick_check(file), "ok");
    ASSERT_NE(integrity(file), "ok");
}

struct Fault {
    const char* name;
    // Sets the fault up in `root` (the data folder is root/data); returns the
    // data folder to name on the command line.
    std::function<std::string(const std::string& root)> set_up;
    std::vector<std::string> extra_args;   // after the data folder; "{root}" is replaced
    bool unprivileged = false;
    bool full_disk = false;                // no file may grow from the start
    int status;
    std::string message;                   // a line on stderr holds this
    bool files_usable = true;              // the folder's files can be checked afterwards
    // What the run should have stored: rows added, "none" when the folder was replaced.
    int rows_added;
    bool replaced_folder = false;
    std::function<void(const std::string& root)> after_run = {};   // undo the fault before the next start
    bool broken_sqlite = false;            // the loader finds a broken SQLite library first
};
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

std::string data_of(const std::string& root) { return root + "/data"; }

class StorageFault : public ::testing::TestWithParam<Fault> {};

TEST_P(StorageFault, SaysWhatWentWrongExitsAsDocumentedAndLeavesHealthyAgreeingFiles) {
    const Fault& f = GetParam();
    TempFolder dir;
    const std::string root = dir.path();
    ::chmod(root.c_str(), 0755);
    fill(data_of(root), root);
    robust::write_file(root + "/match.txt", kWonMatch);
    const std::string data = f.set_up(root);
    std::vector<std::string> args{"--data-dir", data, "--color", "1", "--players", "2", "--level", "1"};
    for (std::string a : f.extra_args) {
        if (auto at = a.find("{root}"); at != std::string::npos) a.replace(at, 6, root);
        args.push_back(a);
    }
    std::string program = LUDO_BINARY;
    std::function<void()> before;
    if (f.unprivileged) {
        ::chmod((root + "/match.txt").c_str(), 0644);
        program = reachable_program(root);
        before = unprivileged;
    }
    if (f.broken_sqlite) {
#if !LUDO_OPENS_SQLITE_ON_USE
        GTEST_SKIP() << "this build links SQLite: a broken library stops the program before it starts";
#endif
        std::filesystem::create_directories(root + "/lib");
        robust::write_file(root + "/lib/libsqlite3.so.0", "");
        before = [lib = root + "/lib"] { ::setenv("LD_LIBRARY_PATH", lib.c_str(), 1); };
    }
    if (f.full_disk) before = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
    };
    const Outcome r = ludo(args, before, {}, program);
    EXPECT_EQ(r.status, f.status) << r.err;
    EXPECT_NE(r.err.find(f.message), std::string::npos) << "stderr:\n" << r.err;

    if (f.after_run) f.after_run(root);
    if (!f.files_usable) return;
    const std::string folder = data_of(root);
    for (const char* file : {"/prefs.db", "/GameHistory"}) EXPECT_EQ(integrity(folder + file), "ok") << file;
    // Nothing committed before is lost.
    const int rows_before = f.replaced_folder ? 0 : kBaseRows;
    const auto rows = stored_rows(folder);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(rows_before + f.rows_added)) << r.err;
    EXPECT_EQ(stored_int(folder, pref_keys::level_2), 1);
    // One more start, on healthy storage: the balance counts each row once,
    // and a start after that changes nothing.
    for (int start = 0; start < 2; ++start) {
        const Outcome next = ludo({"--data-dir", folder, "--after", "0.2"});
        EXPECT_EQ(next.status, kDone) << next.err;
        EXPECT_EQ(stored_int(folder, pref_keys::total_point), kBalance + kWin * f.rows_added) << "start " << start;
        EXPECT_EQ(stored_rows(folder).size(), rows.size());
    }
}

std::string as_is(const std::string& root) { return data_of(root); }

INSTANTIATE_TEST_SUITE_P(
    Faults, StorageFault,
    ::testing::Values(
        Fault{.name = "data_folder_name_too_long",
              .set_up = [](const std::string& root) { return root + "/" + std::string(300, 'x'); },
              .extra_args = {"--after", "1"},
              .status = kNotSaved,
              .message = "File name too long",
              .files_usable = false,
              .rows_added = 0},
        Fault{.name = "data_folder_in_a_loop_of_links",
              .set_up = [](const std::string& root) {
                  ::symlink((root + "/loop").c_str(), (root + "/loop").c_str());
                  return root + "/loop/data";
              },
              .extra_args = {"--after", "1"},
              .status = kNotSaved,
              .message = "Too many levels of symbolic links",
              .files_usable = false,
              .rows_added = 0,
              .after_run = [](const std::string& root) { ::unlink((root + "/loop").c_str()); }},
        Fault{.name = "data_folder_behind_a_folder_that_cannot_be_entered",
              .set_up = [](const std::string& root) {
                  std::filesystem::create_directories(root + "/locked/data");
                  ::chmod((root + "/locked").c_str(), 0);
                  return root + "/locked/data";
              },
              .extra_args = {"--after", "1"},
              .unprivileged = true,
              .status = kNotSaved,
              .message = "Permission denied",
              .files_usable = false,
              .rows_added = 0},
        Fault{.name = "settings_file_is_a_folder",
              .set_up = [](const std::string& root) {
                  std::filesystem::create_directories(data_of(root) + "/settings.json");
                  return data_of(root);
              },
              .extra_args = {"--script", "{root}/match.txt"},
              .status = kDone,
              .message = "cannot be read (it is a folder",
              .rows_added = 1},
        Fault{.name = "settings_file_is_a_fifo",
              .set_up = [](const std::string& root) {
                  ::mkfifo((data_of(root) + "/settings.json").c_str(), 0644);
                  return data_of(root);
              },
              .extra_args = {"--script", "{root}/match.txt"},
              .status = kDone,
              .message = "cannot be read (it is not a regular file",
              .rows_added = 1},
        Fault{.name = "settings_file_of_two_megabytes",
              .set_up = [](const std::string& root) {
                  robust::write_file(data_of(root) + "/settings.json", "{\"bet_min\": 50" + std::string(2 << 20, ' ') + "}");
                  return data_of(root);
              },
              .extra_args = {"--script", "{root}/match.txt"},
              .status = kDone,
              .message = "it is larger than",
              .rows_added = 1},
        Fault{.name = "preference_index_that_disagrees_with_its_table",
              .set_up = [](const std::string& root) {
                  make_the_index_disagree(data_of(root) + "/prefs.db");
                  return data_of(root);
              },
              .extra_args = {"--script", "{root}/match.txt"},
              .status = kDone,
              .message = "integrity_check",
              .rows_added = 1},
        Fault{.name = "full_disk",
              .set_up = as_is,
              .extra_args = {"--script", "{root}/match.txt"},
              .full_disk = true,
              .status = kNotSaved,
              .message = "of the game's progress",
              .rows_added = 0},
        Fault{.name = "history_that_cannot_be_written",
              .set_up = [](const std::string& root) {
                  ::chmod(data_of(root).c_str(), 0777);
                  ::chmod((data_of(root) + "/prefs.db").c_str(), 0666);
                  ::chmod((data_of(root) + "/GameHistory").c_str(), 0444);
                  return data_of(root);
              },
              .extra_args = {"--script", "{root}/match.txt"},
              .unprivileged = true,
              .status = kNotSaved,
              .message = "could not be written to the history",
              .rows_added = 0,
              .after_run = [](const std::string& root) { ::chmod((data_of(root) + "/GameHistory").c_str(), 0644); }},
        // The row is written, the balance cannot be: the next start settles it.
        Fault{.name = "preferences_that_cannot_be_written",
              .set_up = [](const std::string& root) {
                  ::chmod(data_of(root).c_str(), 0777);
                  ::chmod((data_of(root) + "/GameHistory").c_str(), 0666);
                  ::chmod((data_of(root) + "/prefs.db").c_str(), 0444);
                  return data_of(root);
              },
              .extra_args = {"--script", "{root}/match.txt"},
              .unprivileged = true,
              .status = kNotSaved,
              .message = "of the game's progress",
              .rows_added = 1,
              .after_run = [](const std::string& root) { ::chmod((data_of(root) + "/prefs.db").c_str(), 0644); }},
        // The preferences live in memory for the run and the history cannot
        // be read or written; the files are left as they were.
        Fault{.name = "sqlite_library_that_cannot_be_opened",
              .set_up = as_is,
              .extra_args = {"--script", "{root}/match.txt"},
              .status = kNotSaved,
              .message = "Told the player: Progress cannot be saved on this device",
              .rows_added = 0,
              .broken_sqlite = true},
        Fault{.name = "screenshot_to_a_full_device",
              .set_up = as_is,
              .extra_args = {"--screenshot", "/dev/full"},
              .status = kOutputFailed,
              .message = "No space left on device",
              .rows_added = 0},
        Fault{.name = "dump_to_a_full_device",
              .set_up = as_is,
              .extra_args = {"--dump", "/dev/full"},
              .status = kOutputFailed,
              .message = "No space left on device",
              .rows_added = 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The data folder replaced while the game runs (moved away and made again,
// empty): the script stops at a dump into a FIFO, the folder is replaced while
// it waits, and the match is played into the new folder (the script waits at
// a second FIFO until the folder has been replaced: a headless match is
// played in milliseconds).
TEST(StorageFault, AFolderReplacedWhileTheGameRunsIsNoticedAtTheNextWriteAndGetsEveryValue) {
    TempFolder dir;
    const std::string root = dir.path(), data = data_of(root);
    fill(data, root);
    ::mkfifo((root + "/pause").c_str(), 0600);
    ::mkfifo((root + "/go").c_str(), 0600);
    robust::write_file(root + "/match.txt", "dump " + root + "/pause\ndump " + root + "/go\n" + kWonMatch);
    const Outcome r = ludo({"--data-dir", data, "--color", "1", "--players", "2", "--level", "1", "--script",
                        root + "/match.txt"},
                       {}, [&](pid_t) {
                           const std::string dumped = robust::read_file(root + "/pause");   // waits for the dump
                           EXPECT_NE(dumped.find("\"prefs\""), std::string::npos);
                           std::filesystem::rename(data, root + "/old");
                           std::filesystem::create_directories(data);
                           robust::read_file(root + "/go");   // lets the script go on
                       });
    EXPECT_EQ(r.status, kDone) << r.err;
    EXPECT_NE(r.err.find("removed or replaced"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Told the player: The game's data folder was replaced"), std::string::npos) << r.err;
    for (const char* file : {"/prefs.db", "/GameHistory"}) EXPECT_EQ(integrity(data + file), "ok") << file;
    EXPECT_EQ(stored_int(data, pref_keys::total_point), kBalance + kWin) << "every value of the run, and the match";
    EXPECT_EQ(stored_int(data, pref_keys::level_2), 1);
    EXPECT_EQ(stored_rows(data).size(), 1u);
    EXPECT_EQ(stored_int(root + "/old", pref_keys::total_point), kBalance) << "the old file is left as it was";
    const Outcome next = ludo({"--data-dir", data, "--after", "0.2"});
    EXPECT_EQ(next.status, kDone) << next.err;
    EXPECT_EQ(stored_int(data, pref_keys::total_point), kBalance + kWin) << "counted once";
}

// One game per data folder. Two copies playing on one folder would each
// store their own balance over the other's: while one runs (held at a dump
// into a FIFO, its files open), a second started on the folder says so in
// one line and ends with its own status before it writes anything, and the
// first's match is counted once. The lock goes with its holder, however that
// ends: after a normal end and after a SIGKILL the next start plays.
TEST(OneGamePerDataFolder, ASecondCopyIsRefusedAndTheFolderIsFreeWhenTheFirstEndsOrIsKilled) {
    TempFolder dir;
    const std::string root = dir.path(), data = data_of(root);
    fill(data, root);
    for (const char* fifo : {"/held", "/go"}) ::mkfifo((root + fifo).c_str(), 0600);
    robust::write_file(root + "/first.txt", "dump " + root + "/held\ndump " + root + "/go\n" + kWonMatch);
    robust::write_file(root + "/match.txt", kWonMatch);
    robust::write_file(root + "/hold.txt", "dump " + root + "/held\nwait 100000\n");
    const auto playing = [&](const std::string& script) {
        return std::vector<std::string>{"--data-dir", data, "--color", "1", "--players", "2", "--level", "1",
                                        "--script", root + "/" + script};
    };

    Outcome second;
    const Outcome first = ludo(playing("first.txt"), {}, [&](pid_t) {
        robust::read_file(root + "/held");   // the first holds the folder and waits at its second dump
        second = ludo(playing("match.txt"));
        robust::read_file(root + "/go");
    });
    EXPECT_EQ(second.status, kFolderInUse) << second.err;
    EXPECT_EQ(second.err, "ludo: the game is already open on the data folder " + data + " (another copy of it holds " +
                              data + "/ludo.lock); close that one first, or give this run a folder of its own with "
                              "--data-dir\n")
        << "one line, and nothing done before it";
    EXPECT_EQ(first.status, kDone) << first.err;
    EXPECT_EQ(stored_int(data, pref_keys::total_point), kBalance + kWin);
    EXPECT_EQ(stored_rows(data).size(), static_cast<std::size_t>(kBaseRows + 1));

    const Outcome after_an_end = ludo(playing("match.txt"));
    EXPECT_EQ(after_an_end.status, kDone) << after_an_end.err;
    EXPECT_EQ(stored_int(data, pref_keys::total_point), kBalance + 2 * kWin);

    const Outcome killed = ludo(playing("hold.txt"), {}, [&](pid_t holder) {
        robust::read_file(root + "/held");   // the holder waits in its long wait, the folder held
        ::kill(holder, SIGKILL);
    });
    EXPECT_EQ(killed.status, -SIGKILL);
    const Outcome after_a_kill = ludo(playing("match.txt"));
    EXPECT_EQ(after_a_kill.status, kDone) << after_a_kill.err;
    EXPECT_EQ(stored_int(data, pref_keys::total_point), kBalance + 3 * kWin);
    EXPECT_EQ(stored_rows(data).size(), static_cast<std::size_t>(kBaseRows + 3));
    for (const char* file : {"/prefs.db", "/GameHistory"}) EXPECT_EQ(integrity(data + file), "ok") << file;
}

// SIGTERM and SIGINT while a long run waits: it ends with the usual status of
// a stopped program, says so, and what it committed before is kept.
TEST(StopSignals, EndTheRunAtTheEndOfAFrameKeepingWhatWasCommitted) {
    for (const auto& [sig, code] : {std::pair{SIGTERM, kTerm}, std::pair{SIGINT, kInt}}) {
        const int signo = sig, status = code;
        SCOPED_TRACE(signo);
        TempFolder dir;
        const std::string root = dir.path(), data = data_of(root);
        ::mkfifo((root + "/pause").c_str(), 0600);
        robust::write_file(root + "/long.txt", "pref total_point 4321\ndump " + root + "/pause\nwait 100000\n");
        const Outcome r = ludo({"--data-dir", data, "--script", root + "/long.txt"}, {}, [&](pid_t pid) {
            robust::read_file(root + "/pause");   // the program is past its write, in the wait
            ::kill(pid, signo);
        });
        EXPECT_EQ(r.status, status) << r.err;
        EXPECT_NE(r.err.find(signo == SIGTERM ? "stopped by SIGTERM" : "stopped by SIGINT"), std::string::npos) << r.err;
        EXPECT_EQ(integrity(data + "/prefs.db"), "ok");
        EXPECT_EQ(stored_int(data, pref_keys::total_point), 4321);
    }
}

}  // namespace
