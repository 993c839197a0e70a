/*
 * Binds the generic table layer to one fixed table and its columns, keeping no state of its own.
 * Calls pass through to the DatabaseManager singleton, whose empty results are handed on. The full
 * reads, the result counts and the last key first make sure the table exists; the filtered count
 * and the paged read do not, so they come back empty if it is missing.
 */
#include "records/db_connector.h"

#include "engine/files.h"
#include "records/database_manager.h"

namespace {
const std::string table = "Gomoku";

// No filter means all rows, whereas a filter holding "" still keeps only rows whose Result is
// empty or NULL.
std::optional<DatabaseManager::PrefixOf> condition_of(const DBConnector::ResultFilter& result_prefix_of) {
    if (!result_prefix_of) return std::nullopt;
    return DatabaseManager::PrefixOf{"Result", *result_prefix_of};
}
}  // namespace

DBConnector& DBConnector::getInstance() {
    static DBConnector instance;
    return instance;
}

std::optional<std::string> DBConnector::create_table() {
    return DatabaseManager::getInstance().create_table(table, {"Id", "LevelName", "Result", "TotalPoint", "Date"});
}

std::optional<std::string> DBConnector::drop_table() { return DatabaseManager::getInstance().drop_table(table); }

// `values` must follow this column order; Id is left out so that SQLite assigns it.
std::optional<std::string> DBConnector::insert_data(const std::vector<std::string>& values) {
    return DatabaseManager::getInstance().insert_table_data(table, {"LevelName", "Result", "TotalPoint", "Date"},
                                                            values);
}

std::optional<std::vector<std::string>> DBConnector::get_data() {
    if (!create_table()) return std::nullopt;
    return DatabaseManager::getInstance().getAllRow(table);
}

std::optional<std::vector<std::string>> DBConnector::get_data_after(long long id) {
    if (!create_table()) return std::nullopt;
    return DatabaseManager::getInstance().getRowsAfter(table, "Id", id);
}

std::optional<DBConnector::ResultCounts> DBConnector::count_results() {
    if (!create_table()) return std::nullopt;
    const auto counts = DatabaseManager::getInstance().countEqualIgnoringCase(table, "Result", {"Win", "Lose"});
    if (!counts) return std::nullopt;
    // The layer returns the total first, then the words in the order given: all rows, "Win",
    // "Lose".
    return ResultCounts{(*counts)[0], (*counts)[1], (*counts)[2]};
}

std::optional<long long> DBConnector::count_rows(const ResultFilter& result_prefix_of) {
    return DatabaseManager::getInstance().countRows(table, condition_of(result_prefix_of));
}

std::optional<std::vector<std::string>> DBConnector::get_rows(const ResultFilter& result_prefix_of,
                                                              const DatabaseManager::Page& page) {
    return DatabaseManager::getInstance().getRowsPage(table, "Id", condition_of(result_prefix_of), page);
}

bool DBConnector::absent() const {
    return engine::path_state(DatabaseManager::getInstance().database_path()) == engine::PathState::absent;
}

std::optional<long long> DBConnector::last_id() {
    // Must come first, since create_table would open the database and so create the file.
    if (absent()) return 0;
    if (!create_table()) return std::nullopt;
    return DatabaseManager::getInstance().getLastKey(table, "Id");
}

long long DBConnector::inserted_id() const { return DatabaseManager::getInstance().last_inserted_id(); }
