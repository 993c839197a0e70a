/*
 * Fixes the table and column names of the match history and passes each request on to
 * DatabaseManager, which does the SQL. The reading calls create the table first, so a new history
 * reads as empty and not as an error; inserting relies on the table being there already.
 */
#include "records/db_connector.h"

#include "engine/files.h"
#include "records/database_manager.h"

namespace {
const std::string table = "Gomoku";
}  // namespace

DBConnector& DBConnector::getInstance() {
    static DBConnector instance;
    return instance;
}

std::optional<std::string> DBConnector::create_table() {
    return DatabaseManager::getInstance().create_table(table, {"Id", "LevelName", "Result", "TotalPoint", "Date"});
}

std::optional<std::string> DBConnector::drop_table() { return DatabaseManager::getInstance().drop_table(table); }

// The values come in the order of the columns named here; Id is left out because SQLite assigns
// it.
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

bool DBConnector::absent() const {
    return engine::path_state(DatabaseManager::getInstance().database_path()) == engine::PathState::absent;
}

std::optional<long long> DBConnector::last_id() {
    // Asked before create_table, which would bring the file into being: looking up the last id of
    // a history that does not exist yet gives 0 and leaves the disk untouched.
    if (absent()) return 0;
    if (!create_table()) return std::nullopt;
    return DatabaseManager::getInstance().getLastKey(table, "Id");
}

long long DBConnector::inserted_id() const { return DatabaseManager::getInstance().last_inserted_id(); }
