// The game's files when something is wrong with them: a damaged preference or
// history file found at start is set aside (never written into) with a log
// line and a message on the home screen, once, and the game starts; a data
// folder that cannot be written, a history file that cannot be written and a
// full disk leave the game playing, tell the player once that progress
// cannot be saved, and lose nothing that was saved before.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "app/script_runner.h"
#include "app/storage_notices.h"
#include "engine/log.h"
#include "records/database_manager.h"
#include "records/db_connector.h"
#include "records/pref_keys.h"
#include "robust_support.h"

namespace {


constexpr int kBalance = 1500;
const std::vector<std::string> kRows = {"Level-1,Win,100,01-02-2027 03:04:05", "Level-2,Lose,1400,02-02-2027 03:04:05"};

// A data folder as an earlier run left it: a balance, level 2 unlocked, two history rows.
void fill(const std::string& folder) {
    Game game(headless_game_options(folder, 1));
    game.engine().prefs().set_int(pref_keys::total_point, kBalance);
    game.engine().prefs().set_int(pref_keys::level_2, 1);
    DBConnector& db = DBConnector::getInstance();
    ASSERT_TRUE(db.create_table());
    for (const std::string& row : kRows) {
        std::vector<std::string> v;
        std::istringstream in(row);
        for (std::string part; std::getline(in, part, ',');) v.push_back(part);
        ASSERT_TRUE(db.insert_data(v));
    }
    // As a match end leaves it: the balance counts every row.
    game.engine().prefs().set_int(pref_keys::history_counted, static_cast<int>(kRows.size()));
}

std::optional<int> stored_int(const std::string& prefs_file, const std::string& key) {
    auto rows = robust::sql_rows(prefs_file, "SELECT int_value FROM prefs WHERE key = '" + key + "'");
    if (!rows || rows->empty()) return std::nullopt;
    return std::stoi(rows->front());
}

std::vector<std::string> stored_rows(const std::string& history_file) {
    return robust::sql_rows(history_file, "SELECT LevelName || ',' || Result || ',' || TotalPoint || ',' || Date FROM Gomoku")
        .value_or(std::vector<std::string>{});
}

void play_a_won_match(Game& game) {
    ComputerMatch::my_player_id = 1;
    ComputerMatch::number_of_player = 2;
    ComputerMatch::level = 1;
    game.open("2Player_AI");
    const ScriptResult r = run_script_text(game, robust::kWinningRoll, "win");
    ASSERT_TRUE(r.ok) << r.error;
}

// ---------------------------------------------------------------------------
// Damaged files at start.

struct Damage {
    const char* name;
    const char* file;                         // "prefs.db" or "GameHistory"
    void (*spoil)(const std::string& path);
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

void overwrite_with_garbage(const std::string& path) { robust::write_file(path, robust::garbage(8192)); }
void cut_in_half(const std::string& path) {
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}
void zero_the_second_page(const std::string& path) {
    std::string bytes = robust::read_file(path);
    if (bytes.size() >= 8192) std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\0');
    robust::write_file(path, bytes);
}
void scramble_the_header(const std::string& path) {
    std::string bytes = robust::read_file(path);
    for (std::size_t i = 0; i < 100 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
    robust::write_file(path, bytes);
}

class DamagedAtStart : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedAtStart, IsSetAsideWithALogLineAndOneMessageAndTheGameStarts) {
    const Damage d = GetParam();
    TempFolder dir;
    fill(dir.path());
    const std::string damaged = dir.file(d.file);
    d.spoil(damaged);
    const std::string bytes = robust::read_file(damaged);
    const bool prefs = std::string(d.file) == "prefs.db";

    robust::QuietLog quiet;
    engine::LogCapture log;
    Game game(headless_game_options(dir.path(), 2));
    engine::Engine& e = game.engine();
    game.open("Home");

    // Set aside whole, and said so in the log.
    const std::string aside = damaged + ".damaged-1";
    ASSERT_TRUE(std::filesystem::exists(aside));
    EXPECT_EQ(robust::read_file(aside), bytes) << "the damaged file was written into";
    bool logged = false;
    for (const std::string& line : log.lines()) logged = logged || line.find("moved it to " + aside) != std::string::npos;
    EXPECT_TRUE(logged);
    // The player reads it on the home screen.
    const std::string expected = prefs ? "Your saved balance and levels were damaged" : "Your match history was damaged";
    EXPECT_NE(e.note().find(expected), std::string::npos) << e.note();
    EXPECT_EQ(e.note().find(StorageNotices::kCannotSave), std::string::npos) << e.note();
    // The other file kept everything; the damaged one starts afresh.
    EXPECT_EQ(robust::text_of(e, "total_point_text"), prefs ? "1000 $" : "1500 $");
    EXPECT_EQ(DBConnector::getInstance().get_data().value_or(std::vector<std::string>{}).size(), prefs ? kRows.size() : 0u);

    // The game plays: a match to its end writes into healthy files.
    play_a_won_match(game);
    EXPECT_TRUE(ComputerMatch::gm->menu->active_in_hierarchy());
    EXPECT_EQ(e.prefs().get_int(pref_keys::total_point, 0), (prefs ? 1000 : kBalance) + 100);
    EXPECT_EQ(robust::quick_check(dir.file("prefs.db")), "ok");
    EXPECT_EQ(robust::quick_check(dir.file("GameHistory")), "ok");
    EXPECT_EQ(stored_rows(dir.file("GameHistory")).size(), (prefs ? kRows.size() : 0u) + 1);

    // Once: the next visit of the home screen, in this run, says nothing more.
    e.run_for(StorageNotices::kSeconds + 1);
    game.open("Home");
    e.run_for(1);
    EXPECT_EQ(log.count("Told the player: " + e.note()), 1u);
    EXPECT_FALSE(std::filesystem::exists(damaged + ".damaged-2"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedAtStart,
    ::testing::Values(Damage{"prefs_garbage", "prefs.db", overwrite_with_garbage},
                      Damage{"prefs_cut_in_half", "prefs.db", cut_in_half},
                      Damage{"prefs_header_scrambled", "prefs.db", scramble_the_header},
                      Damage{"history_garbage", "GameHistory", overwrite_with_garbage},
                      Damage{"history_cut_in_half", "GameHistory", cut_in_half},
                      Damage{"history_second_page_zeroed", "GameHistory", zero_the_second_page},
                      Damage{"history_header_scrambled", "GameHistory", scramble_the_header}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedAtStart, HealthyFilesAndAJournalLeftByACrashAreNotSetAside) {
    TempFolder dir;
    fill(dir.path());
    // A write interrupted before its commit leaves a hot journal beside the history.
    robust::write_file(dir.file("GameHistory-journal"), "");
    robust::QuietLog quiet;
    Game game(headless_game_options(dir.path(), 3));
    game.open("Home");
    EXPECT_EQ(game.engine().note(), "");
    EXPECT_EQ(robust::text_of(game.engine(), "total_point_text"), "1500 $");
    EXPECT_EQ(DBConnector::getInstance().get_data().value_or(std::vector<std::string>{}).size(), kRows.size());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path();
}

// ---------------------------------------------------------------------------
// Storage that cannot be written.

// What a run on storage that cannot be written shows: the home screen's
// balance and note, the statistics, a match to its end, and the home screen
// again. Printed as facts for the parent.
void play_on_storage_that_refuses(const std::string& folder, std::ostream& out, const std::function<void()>& after_start) {
    engine::set_log_quiet(true);
    engine::LogCapture log;
    Game game(headless_game_options(folder, 4));
    engine::Engine& e = game.engine();
    game.open("Home");
    after_start();
    e.run_for(0.5);
    const std::string told = std::string("Told the player: ") + StorageNotices::kCannotSave;
    out << "home_balance=" << robust::text_of(e, "total_point_text") << "\n";
    out << "home_note=" << e.note() << "\n";
    out << "told_at_home=" << log.count(told) << "\n";
    out << "level2=" << e.prefs().get_int(pref_keys::level_2, 0) << "\n";
    out << "rows=" << DBConnector::getInstance().get_data().value_or(std::vector<std::string>{}).size() << "\n";
    play_a_won_match(game);
    auto* gm = ComputerMatch::gm;
    out << "match_over=" << (gm && gm->menu->active_in_hierarchy()) << "\n";
    out << "match_balance=" << robust::text_of(e, "current_balance_text") << "\n";
    out << "match_note=" << e.note() << "\n";
    e.run_for(StorageNotices::kSeconds + 1);
    game.open("Home");
    e.run_for(1);
    out << "again_balance=" << robust::text_of(e, "total_point_text") << "\n";
    play_a_won_match(game);
    out << "second_match_over=" << (ComputerMatch::gm && ComputerMatch::gm->menu->active_in_hierarchy())
        << "\n";
    out << "told=" << log.count(told) << "\n";
    out << "told_anything=" << [&] {
        std::size_t n = 0;
        for (const std::string& line : log.lines()) n += line.rfind("Told the player: ", 0) == 0;
        return n;
    }() << "\n";
}

// The files of `folder` still hold what fill() put there, and are healthy.
void expect_nothing_lost(const std::string& folder) {
    EXPECT_EQ(robust::quick_check(folder + "/prefs.db"), "ok");
    EXPECT_EQ(robust::quick_check(folder + "/GameHistory"), "ok");
    EXPECT_GE(stored_int(folder + "/prefs.db", pref_keys::total_point).value_or(0), kBalance);
    EXPECT_EQ(stored_int(folder + "/prefs.db", pref_keys::level_2), 1);
    const auto rows = stored_rows(folder + "/GameHistory");
    ASSERT_GE(rows.size(), kRows.size());
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 2), kRows);
}

TEST(CannotWrite, AReadOnlyDataFolderPlaysOnSaysSoOnceAndLosesNothing) {
    TempFolder dir;
    const std::string data = dir.file("data");
    std::filesystem::create_directories(data);
    fill(data);
    ::chmod(dir.path().c_str(), 0755);
    robust::make_read_only(data);
    const auto child = robust::in_child([&](std::ostream& out) { play_on_storage_that_refuses(data, out, [] {}); }, true);
    ASSERT_EQ(child.status, 0) << child.out;
    auto f = robust::facts(child.out);
    EXPECT_EQ(f["home_balance"], "1500 $") << child.out;
    EXPECT_EQ(f["home_note"], StorageNotices::kCannotSave);
    EXPECT_EQ(f["level2"], "1");
    EXPECT_EQ(f["rows"], "2") << "the statistics must still show the saved matches";
    EXPECT_EQ(f["told_at_home"], "1");
    EXPECT_EQ(f["match_over"], "1");
    EXPECT_EQ(f["match_balance"], "1500") << "the match's row cannot be stored, so neither is its balance";
    EXPECT_EQ(f["again_balance"], "1500 $");
    EXPECT_EQ(f["second_match_over"], "1");
    EXPECT_EQ(f["told"], "1") << "said once only";
    EXPECT_EQ(f["told_anything"], "1");
    expect_nothing_lost(data);
    EXPECT_EQ(stored_int(data + "/prefs.db", pref_keys::total_point), kBalance);
    EXPECT_EQ(stored_rows(data + "/GameHistory").size(), kRows.size());
}

TEST(CannotWrite, AReadOnlyHistoryFileKeepsItsRowsAndTheBalanceAgreesWithThem) {
    TempFolder dir;
    const std::string data = dir.file("data");
    std::filesystem::create_directories(data);
    fill(data);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(data.c_str(), 0777);
    ::chmod((data + "/prefs.db").c_str(), 0666);
    ::chmod((data + "/GameHistory").c_str(), 0444);
    const auto child = robust::in_child([&](std::ostream& out) { play_on_storage_that_refuses(data, out, [] {}); }, true);
    ASSERT_EQ(child.status, 0) << child.out;
    auto f = robust::facts(child.out);
    EXPECT_EQ(f["home_balance"], "1500 $") << child.out;
    EXPECT_EQ(f["home_note"], "") << "nothing has failed yet";
    EXPECT_EQ(f["told_at_home"], "0");
    EXPECT_EQ(f["rows"], "2");
    EXPECT_EQ(f["match_over"], "1");
    EXPECT_EQ(f["match_note"], StorageNotices::kCannotSave) << "the row of the match could not be written";
    EXPECT_EQ(f["second_match_over"], "1");
    EXPECT_EQ(f["told"], "1") << "said once only";
    EXPECT_EQ(f["told_anything"], "1");
    expect_nothing_lost(data);
    EXPECT_EQ(stored_int(data + "/prefs.db", pref_keys::total_point), kBalance)
        << "two won matches whose rows could not be stored leave the balance as it was";
    EXPECT_EQ(stored_rows(data + "/GameHistory").size(), kRows.size());
}

TEST(CannotWrite, AFullDiskAtTheMatchEndPlaysOnSaysSoOnceAndLosesNothing) {
    TempFolder dir;
    fill(dir.path());
    const auto child = robust::in_child([&](std::ostream& out) {
        play_on_storage_that_refuses(dir.path(), out, [] {
            // From here on no file may grow by a byte: the disk is full.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &none);
        });
    });
    ASSERT_EQ(child.status, 0) << child.out;
    auto f = robust::facts(child.out);
    EXPECT_EQ(f["home_balance"], "1500 $") << child.out;
    EXPECT_EQ(f["told_at_home"], "0");
    EXPECT_EQ(f["rows"], "2");
    EXPECT_EQ(f["match_over"], "1");
    EXPECT_EQ(f["match_balance"], "1500") << "neither the row nor the balance could be stored";
    EXPECT_EQ(f["match_note"], StorageNotices::kCannotSave);
    EXPECT_EQ(f["again_balance"], "1500 $");
    EXPECT_EQ(f["second_match_over"], "1");
    EXPECT_EQ(f["told"], "1") << "said once only";
    EXPECT_EQ(f["told_anything"], "1");
    expect_nothing_lost(dir.path());
    EXPECT_EQ(stored_rows(dir.file("GameHistory")).size(), kRows.size());
}

}  // namespace
