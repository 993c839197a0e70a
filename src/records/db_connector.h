#pragma once
// The one door of the game to its history: the table Gomoku and its columns.
// Results are those of DatabaseManager: empty when the operation failed (and
// was logged).
#include <optional>
#include <string>
#include <vector>

#include "records/database_manager.h"

class DBConnector {
public:
    static DBConnector& getInstance();

    std::optional<std::string> create_table();
    std::optional<std::string> drop_table();
    // `values`: LevelName, Result, TotalPoint, Date, in that order.
    std::optional<std::string> insert_data(const std::vector<std::string>& values);
    // Makes sure the table exists, then returns every history row
    // ("Id,LevelName,Result,TotalPoint,Date").
    std::optional<std::vector<std::string>> get_data();
    // How many rows there are, and how many of them say "Win" and "Lose" in
    // any letter case: the figures the statistics screen shows.
    struct ResultCounts {
        long long rows = 0, wins = 0, losses = 0;
    };
    // Makes sure the table exists, then counts (no row is read into memory).
    std::optional<ResultCounts> count_results();
    // Which rows a read takes: every row, or those whose Result is a
    // beginning of the text, ignoring letter case (an empty Result begins every text).
    using ResultFilter = std::optional<std::string>;
    std::optional<long long> count_rows(const ResultFilter& result_prefix_of);
    // A page of the rows the filter takes, as history rows in Id order.
    std::optional<std::vector<std::string>> get_rows(const ResultFilter& result_prefix_of,
                                                     const DatabaseManager::Page& page);
    // Makes sure the table exists, then returns the rows after `id`, in Id order.
    std::optional<std::vector<std::string>> get_data_after(long long id);
    // The Id of the last row, 0 for an empty table (made if absent) or when the
    // history file is not there (it is not made for the question).
    std::optional<long long> last_id();
    // The history file is not there: no row was ever written in this data folder.
    bool absent() const;
    // The Id of the row the last successful insert_data wrote.
    long long inserted_id() const;

    DBConnector(const DBConnector&) = delete;
    DBConnector& operator=(const DBConnector&) = delete;

private:
    DBConnector() = default;
};
