#pragma once
// The one door of the game to its history: the table Gomoku and its columns.
// Results are those of DatabaseManager: empty when the operation failed (and
// was logged).
#include <optional>
#include <string>
#include <vector>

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
