#pragma once
// The generic table layer of the game history: it builds SQL text from a table
// name and column names, and every operation opens its own connection, runs
// one statement and closes the connection again. Nothing outlives a call.
//
// Results: every operation returns an empty std::optional when it could not
// complete (the file cannot be opened, a statement fails, a name is not a plain
// identifier, the value count does not match); the failure has then been
// logged with the statement and SQLite's message. No exception leaves the
// layer. Values are bound as SQL parameters, never pasted into the text.
//
// Single-threaded use (the main thread), as the game's callers are.
#include <optional>
#include <string>
#include <vector>

class DatabaseManager {
public:
    // A condition on the rows a read counts or returns: the value of `column`,
    // as text and ignoring the case of ASCII letters, is a beginning of `text`
    // (an empty or absent value is the beginning of every text).
    struct PrefixOf {
        std::string column;
        std::string text;
    };
    // Where a page of rows lies in key order: past the row of key `beyond`
    // (none: from the table's first row, or its last when `backward`), toward
    // larger keys or smaller ones, after skipping `skip` rows.
    struct Page {
        std::optional<long long> beyond;
        bool backward = false;
        long long skip = 0;
        long long limit = 0;
    };

    static constexpr const char* file_name = "GameHistory";
    static constexpr const char* connection_prefix = "URI=file:";

    static DatabaseManager& getInstance();

    // Where the history file lives: chosen at start (the data folder of the
    // run) before the first operation; tests point it at a temporary folder.
    // Until it is called the folder is the working directory.
    static void set_data_folder(std::string folder);

    // "Table Created"; the first column is the integer key, the others TEXT.
    std::optional<std::string> create_table(const std::string& table, const std::vector<std::string>& columns);
    // "Table Dropped".
    std::optional<std::string> drop_table(const std::string& table);
    // "Data Inserted"; `values` pairs with `columns`.
    std::optional<std::string> insert_table_data(const std::string& table, const std::vector<std::string>& columns,
                                                 const std::vector<std::string>& values);
    // Every row as its column texts joined with ",", in the order SQLite returns them.
    std::optional<std::vector<std::string>> getAllRow(const std::string& table);
    // The rows whose integer key column is above `after`, in key order.
    std::optional<std::vector<std::string>> getRowsAfter(const std::string& table, const std::string& key, long long after);
    // The number of rows, then for each of `words` how many rows have it in
    // `column`, ignoring the case of ASCII letters.
    std::optional<std::vector<long long>> countEqualIgnoringCase(const std::string& table, const std::string& column,
                                                                 const std::vector<std::string>& words);
    // The number of rows that meet `condition` (every row without one).
    std::optional<long long> countRows(const std::string& table, const std::optional<PrefixOf>& condition);
    // Up to `page.limit` rows that meet `condition`, as getAllRow writes them,
    // where `page` says; whichever way it reads, they come back in key order.
    std::optional<std::vector<std::string>> getRowsPage(const std::string& table, const std::string& key,
                                                        const std::optional<PrefixOf>& condition, const Page& page);
    // The largest key of the table, 0 when it has no rows.
    std::optional<long long> getLastKey(const std::string& table, const std::string& key);
    // The key SQLite gave the row of the last successful insert_table_data.
    long long last_inserted_id() const { return last_inserted_id_; }

    const std::string& connection_string() const { return connection; }
    std::string database_path() const;

    // Called once as a run starts, before the first operation: a history file
    // that fails SQLite's integrity check is renamed to "<file>.damaged-<n>" together with its
    // journal, never written into, and the line is logged; the history starts
    // afresh. Returns where the file went, "" when it was healthy or absent
    // (a file that only cannot be opened, for want of permission, is left as it is).
    std::string set_aside_if_damaged();
    // How many writes (inserts, table creations) have failed in this run.
    int failed_writes() const { return failed_writes_; }

    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

private:
    DatabaseManager();
    std::optional<std::vector<std::string>> rows_of(const std::string& table, const std::string& sql,
                                                    const std::vector<std::string>& values);

    std::string connection;  // "URI=file:" + the history file's path
    int failed_writes_ = 0;
    long long last_inserted_id_ = 0;
};
