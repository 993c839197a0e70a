/*
 * Exercises the match history table through the DBConnector singleton and checks many results
 * against the SQLite file itself, read by a separate query helper or the sqlite3 shell. The
 * fixture points DatabaseManager at a temporary folder before each test body, so the shared
 * connector works on a new GameHistory file. The failure cases form a parameter table: arrange
 * breaks the store, act runs one operation, and the test looks for the exact SQL text and SQLite
 * message in the log. The last test runs a reader thread against the connector's inserts to check
 * that they wait for locks.
 */
#include "engine/log.h"
#include "records/database_manager.h"
#include "records/db_connector.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using engine::LogCapture;
using Row = std::vector<std::string>;

namespace {

// The failure cases search the log for this text, so it has to match the SQL the store issues
// character for character, spacing included.
const std::string create_statement =
    "CREATE TABLE IF NOT EXISTS Gomoku(Id INTEGER PRIMARY KEY AUTOINCREMENT,LevelName TEXT,Result TEXT,"
    "TotalPoint TEXT,Date TEXT)";
// The two spaces after VALUES are part of the expected log text; tidying them here would make the
// insert failure cases stop matching.
const std::string insert_statement = "INSERT INTO Gomoku (LevelName,Result,TotalPoint,Date) VALUES  (?,?,?,?)";

// Puts the separator before each element but the first: {"a", "b"} with "," gives "a,b", and an
// empty row gives an empty string.
std::string joined(const Row& values, const std::string& between) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? between : "") + values[i];
    return out;
}

class HistoryStoreTest : public ::testing::Test {
protected:
    // The folder setting is static and the connector is a singleton, so both outlive a test;
    // without this call a test would go on working in an earlier test's folder.
    void SetUp() override { DatabaseManager::set_data_folder(dir.path()); }

    // Creates the table before every insert, which relies on IF NOT EXISTS making the repeated
    // calls harmless. A failed ASSERT leaves only this helper, so the calling test records the
    // failure but carries on.
    void write_match(const Row& values) {
        ASSERT_EQ(history.create_table(), "Table Created");
        ASSERT_EQ(history.insert_data(values), "Data Inserted");
    }

    TempFolder dir;
    // Must stay below dir, because members are initialised in declaration order and this one calls
    // dir.file().
    std::string file = dir.file("GameHistory");
    DBConnector& history = DBConnector::getInstance();
};

TEST_F(HistoryStoreTest, AFreshGetDataCreatesTheTableAndReturnsNoRows) {
    EXPECT_EQ(DatabaseManager::getInstance().connection_string(), "URI=file:" + file);
    auto rows = history.get_data();
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());
    // An engaged but empty result means no rows, while nullopt means failure. Looking in
    // sqlite_master shows that the table now exists, not just that its absence was reported as no
    // rows.
    EXPECT_EQ(records_test::query(file, "SELECT name FROM sqlite_master WHERE name = 'Gomoku'"), Row{"Gomoku"});
}

TEST_F(HistoryStoreTest, RowsComeBackInIdOrderWithIdsFromOne) {
    const std::vector<Row> matches = {{"Level-1", "Win", "100", "03-01-2027 02:05:09"},
                                      {"Level-2", "Lose", "0", "17-12-2026 04:52:28"},
                                      {"Level-3", "Win", "300", "31-12-2026 12:00:00"}};
    for (const Row& m : matches) write_match(m);

    Row expected;
    // The index starts at 0 and ids at 1, so i = 0 gives "1,Level-1,Win,100,...". The literal
    // check below pins that format independently of joined().
    for (std::size_t i = 0; i < matches.size(); ++i) expected.push_back(std::to_string(i + 1) + "," + joined(matches[i], ","));
    EXPECT_EQ(expected.front(), "1,Level-1,Win,100,03-01-2027 02:05:09");
    EXPECT_EQ(history.get_data(), expected);
    EXPECT_EQ(history.get_data(), expected) << "a second get_data changed the table";
}

TEST_F(HistoryStoreTest, ValuesWithQuotesAndCommasAreStoredUnchanged) {
    // Each value would alter the statement or its formatting if it were pasted into the SQL text,
    // so they come back whole only if the four columns are bound as parameters.
    const Row hostile = {"O'Brien", "a,b", "'); DROP TABLE Gomoku; --", "\"x\" %s ''", "Level-1','Win','1','d')--"};
    for (const std::string& v : hostile) write_match({v, v, v, v});
    write_match({"Level-1", "Win", "100", "03-01-2027 02:05:09"});

    Row expected;
    for (const std::string& v : hostile) expected.push_back(joined({v, v, v, v}, "|"));
    expected.push_back("Level-1|Win|100|03-01-2027 02:05:09");
    EXPECT_EQ(records_test::query(file, "SELECT LevelName, Result, TotalPoint, Date FROM Gomoku ORDER BY Id"), expected);
    // Five hostile rows come first, so the last row must have id 6.
    EXPECT_EQ(history.get_data()->back(), std::to_string(hostile.size() + 1) + ",Level-1,Win,100,03-01-2027 02:05:09");
}

TEST_F(HistoryStoreTest, TheCommandLineShellReadsTheFile) {
    write_match({"Level-1", "Win", "100", "03-01-2027 02:05:09"});
    write_match({"Level-2", "Lose", "0", "17-12-2026 04:52:28"});

    auto schema = records_test::shell("sqlite3 '" + file + "' '.schema Gomoku'");
    EXPECT_EQ(schema.status, 0);
    // SQLite stores the schema text without IF NOT EXISTS, which is why this differs from
    // create_statement.
    EXPECT_EQ(schema.output,
              "CREATE TABLE Gomoku(Id INTEGER PRIMARY KEY AUTOINCREMENT,LevelName TEXT,Result TEXT,TotalPoint TEXT,"
              "Date TEXT);\n");
    auto rows = records_test::shell("sqlite3 '" + file + "' 'SELECT * FROM Gomoku'");
    EXPECT_EQ(rows.status, 0);
    EXPECT_EQ(rows.output, "1|Level-1|Win|100|03-01-2027 02:05:09\n2|Level-2|Lose|0|17-12-2026 04:52:28\n");
}

TEST_F(HistoryStoreTest, DropTableRemovesTheTableAndLogsTheReader) {
    write_match({"Level-1", "Win", "100", "03-01-2027 02:05:09"});
    LogCapture log;
    EXPECT_EQ(history.drop_table(), "Table Dropped");
    EXPECT_TRUE(log.contains("data reader:DROP TABLE IF EXISTS Gomoku"));
    EXPECT_EQ(records_test::query(file, "SELECT name FROM sqlite_master WHERE name = 'Gomoku'"), Row{});
    // Reading after the drop creates the table again, so the result is an engaged empty list
    // rather than nullopt.
    EXPECT_EQ(history.get_data(), Row{});
}

// Each case breaks the store in its own way; the operation must fail, say
// which statement failed and why, and leave no connection open.
struct Failure {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    void (*arrange)(const std::string& folder, const std::string& file);
    std::optional<std::string> (*act)(DBConnector&);
    std::string logged;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Failure.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

// No database can be created below a regular file, so opening fails before any SQL runs.
void folder_is_a_file(const std::string& folder, const std::string&) {
    records_test::write_bytes(folder + "/plain", "x");
    DatabaseManager::set_data_folder(folder + "/plain");
}

// The file is a valid database, but a view holds the table's name, so the insert statement itself
// is what fails.
void table_is_a_view(const std::string&, const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE VIEW Gomoku AS SELECT 1 AS Id, 'a' AS LevelName", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The bytes lack SQLite's header, which is noticed when a statement first reads the file.
void file_is_not_a_database(const std::string&, const std::string& file) {
    records_test::write_bytes(file, std::string(4096, 'Z'));
}

std::optional<std::string> insert_row(DBConnector& c) {
    return c.insert_data({"Level-1", "Win", "100", "03-01-2027 02:05:09"});
}
std::optional<std::string> create(DBConnector& c) { return c.create_table(); }
// Folds the rows into one string to fit act's signature. An empty table gives an engaged empty
// string, so it cannot pass for a failure.
std::optional<std::string> read_rows(DBConnector& c) {
    auto rows = c.get_data();
    return rows ? std::optional<std::string>(joined(*rows, ";")) : std::nullopt;
}

class HistoryFailureTest : public HistoryStoreTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(HistoryFailureTest, ReturnsNothingAndLogsStatementAndMessage) {
    const Failure& f = GetParam();
    f.arrange(dir.path(), file);
    // Taken after arrange, so the comparison at the end shows that the operation left the broken
    // file as it found it.
    const std::string before = records_test::read_bytes(file);
    LogCapture log;
    EXPECT_EQ(f.act(history), std::nullopt);
    EXPECT_TRUE(log.contains(f.logged)) << (log.lines().empty() ? "(nothing logged)" : log.lines().back());
    EXPECT_EQ(records_test::open_descriptors_on(file), 0);
    EXPECT_EQ(records_test::read_bytes(file), before);
}

// The read cases expect the CREATE statement in the log because get_data creates the table before
// it selects, so that is the statement that fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryFailureTest,
    ::testing::Values(
        Failure{"create_in_a_folder_that_is_a_file", folder_is_a_file, create,
                "DatabaseManager: " + create_statement + " failed: unable to open database file"},
        Failure{"read_in_a_folder_that_is_a_file", folder_is_a_file, read_rows,
                "DatabaseManager: " + create_statement + " failed: unable to open database file"},
        Failure{"insert_into_a_view", table_is_a_view, insert_row,
                "DatabaseManager: " + insert_statement + " failed: cannot modify Gomoku because it is a view"},
        Failure{"read_a_file_that_is_not_a_database", file_is_not_a_database, read_rows,
                "DatabaseManager: " + create_statement + " failed: file is not a database"},
        Failure{"insert_into_a_file_that_is_not_a_database", file_is_not_a_database, insert_row,
                "DatabaseManager: " + insert_statement + " failed: file is not a database"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryStoreTest, MalformedRequestsAreRefusedWithoutTouchingTheTable) {
    write_match({"Level-1", "Win", "100", "03-01-2027 02:05:09"});
    auto& db = DatabaseManager::getInstance();
    LogCapture log;
    EXPECT_EQ(history.insert_data({"Level-1", "Win"}), std::nullopt);
    EXPECT_EQ(db.create_table("Gomoku", {"Id"}), std::nullopt);
    EXPECT_EQ(db.getAllRow("Gomoku; DROP TABLE Gomoku"), std::nullopt);
    EXPECT_EQ(db.insert_table_data("Gomoku", {"Result) VALUES ('x');--"}, {"y"}), std::nullopt);
    // One line for each of the four refused calls.
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(history.get_data(), Row{"1,Level-1,Win,100,03-01-2027 02:05:09"});
}

// Another connection reading in a loop takes shared locks that a write must
// wait out; without a busy timeout some of these inserts fail.
TEST_F(HistoryStoreTest, WritesWaitOutAnotherConnectionReading) {
    write_match({"Level-1", "Win", "0", "03-01-2027 02:05:09"});
    // Enough rows that every read holds its lock for a while.
    ASSERT_TRUE(records_test::query(file, "INSERT INTO Gomoku (LevelName, Result, TotalPoint, Date) "
                                          "SELECT LevelName, Result, TotalPoint, Date FROM Gomoku, "
                                          "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                          "SELECT i FROM n)"));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop) {
            if (records_test::query(file, "SELECT * FROM Gomoku")) ++reads;
        }
    });
    // Counted rather than asserted in the loop: leaving the test before join() would destroy a
    // running thread object and terminate the process.
    int failures = 0;
    for (int i = 1; i <= 60; ++i) {
        failures += history.insert_data({"Level-1", "Win", std::to_string(i), "03-01-2027 02:05:09"}) ? 0 : 1;
    }
    stop = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    // Without a completed read, the inserts could have passed with nothing competing for the lock.
    EXPECT_GT(reads.load(), 0);
    // One row joined with 3000 numbers adds 3000 rows, and the loop adds 60: 1 + 3000 + 60 = 3061.
    EXPECT_EQ(history.get_data()->size(), 3061u);
}

}  // namespace
