// Each operation is one pass of open, prepare, bind, step, finalize, close,
// with the handles in RAII holders so that every path out (an error, an
// exception while building a row) releases the connection.
//
// The file keeps SQLite's rollback journal; synchronous=EXTRA also syncs the
// folder after the journal is removed, so a committed row survives a power
// loss. The busy timeout lets a write wait out another process reading.
#include "records/database_manager.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/sqlite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// In milliseconds, so a call meets a lock for up to five seconds before it fails as busy; the
// setting belongs to a connection, so each new one needs it again.
constexpr int busy_timeout_ms = 5000;

// The function-local static is built on first use, and the returned reference is what
// set_data_folder assigns through and the constructor reads.
std::string& data_folder() {
    static std::string folder = ".";
    return folder;
}

// A folder of "." gives "URI=file:./GameHistory"; database_path() takes the prefix off again
// before SQLite sees the name.
std::string connection_for(const std::string& folder) {
    return std::string(DatabaseManager::connection_prefix) + folder + "/" + DatabaseManager::file_name;
}

// Table and column names cannot be bound, so only plain identifiers are let
// into the statement text.
bool is_identifier(const std::string& name) {
    // The cast matters because isdigit and isalnum are undefined for negative char values. "Id"
    // and "_x1" pass, "" and "2nd" do not; an SQL keyword passes here and is left for SQLite to
    // reject.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '_') return false;
    }
    return true;
}

// Stops at the first bad name. `columns` may be empty, which is how callers check a table name
// alone.
bool all_identifiers(const std::string& table, const std::vector<std::string>& columns) {
    if (!is_identifier(table)) {
        engine::warn("DatabaseManager: refused table name \"", table, "\"");
        return false;
    }
    for (const std::string& c : columns) {
        if (!is_identifier(c)) {
            engine::warn("DatabaseManager: refused column name \"", c, "\" of ", table);
            return false;
        }
    }
    return true;
}

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += between;
        out += parts[i];
    }
    return out;
}

// Runs only for a non-null handle, which exists only once engine::sqlite() has been found
// non-null.
struct CloseDb {
    void operator()(sqlite3* db) const { engine::sqlite()->close_v2(db); }
};
struct FinalizeStmt {
    void operator()(sqlite3_stmt* stmt) const { engine::sqlite()->finalize(stmt); }
};
using Connection = std::unique_ptr<sqlite3, CloseDb>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

// Returns false so that an error path can log and leave in a single return statement.
bool failed(const std::string& sql, const std::string& message) {
    engine::warn("DatabaseManager: ", sql, " failed: ", message);
    return false;
}

// Runs `sql` on a connection of its own, binding `values` to its parameters
// in order and handing every result row to `on_row`.
bool run(const std::string& path, const std::string& sql, const std::vector<std::string>& values,
         const std::function<void(sqlite3_stmt*)>& on_row, long long* inserted = nullptr) {
    if (!engine::sqlite()) return failed(sql, engine::sqlite_missing);
    try {
        // SQLite here reads names starting "file:" as URIs; "./" keeps a relative path a path.
        const std::string name = !path.empty() && path.front() != '/' ? "./" + path : path;
        sqlite3* raw_db = nullptr;
        int rc = engine::sqlite()->open_v2(name.c_str(), &raw_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // The handle is taken over before rc is looked at, because SQLite usually hands one back
        // even when opening fails and it still has to be closed. Without a handle there is no
        // errmsg, so the text then comes from the code.
        Connection db(raw_db);
        if (rc != SQLITE_OK) return failed(sql, db ? engine::sqlite()->errmsg(db.get()) : engine::sqlite()->errstr(rc));
        engine::sqlite()->busy_timeout(db.get(), busy_timeout_ms);
        if (engine::sqlite()->exec(db.get(), "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return failed(sql, engine::sqlite()->errmsg(db.get()));
        }

        sqlite3_stmt* raw_stmt = nullptr;
        rc = engine::sqlite()->prepare_v2(db.get(), sql.c_str(), static_cast<int>(sql.size()), &raw_stmt, nullptr);
        // Declared after `db` and so destroyed before it: the statement is finalized before its
        // connection closes, on every return and on an exception.
        Statement stmt(raw_stmt);
        if (rc != SQLITE_OK) return failed(sql, engine::sqlite()->errmsg(db.get()));
        // SQLite numbers parameters from 1, hence i + 1. More values than "?" marks fails the
        // bind; SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        for (std::size_t i = 0; i < values.size(); ++i) {
            rc = engine::sqlite()->bind_text(stmt.get(), static_cast<int>(i + 1), values[i].data(),
                                   static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK) return failed(sql, engine::sqlite()->errmsg(db.get()));
        }
        // Statements without result rows go straight to SQLITE_DONE. An error can also come after
        // some rows were handed over, so a caller must drop what it gathered when this function
        // returns false.
        while ((rc = engine::sqlite()->step(stmt.get())) == SQLITE_ROW) {
            if (on_row) on_row(stmt.get());
        }
        if (rc != SQLITE_DONE) return failed(sql, engine::sqlite()->errmsg(db.get()));
        // The row id is remembered per connection, so it has to be read before `db` closes at the
        // end of this scope.
        if (inserted) *inserted = engine::sqlite()->last_insert_rowid(db.get());
        return true;
    } catch (const std::exception& e) {
        return failed(sql, e.what());
    }
}

// Whether the file at `path` is damaged, and why: SQLite calls it not a
// database or corrupt, or its integrity check (which reads every page of
// every table) does not come back "ok". Other failures (no permission, a
// locked file) are not damage.
bool damaged(const std::string& path, std::string& why) {
    if (!engine::sqlite()) return false;
    const std::string name = !path.empty() && path.front() != '/' ? "./" + path : path;
    sqlite3* raw_db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so checking never brings a file into being.
    int rc = engine::sqlite()->open_v2(name.c_str(), &raw_db, SQLITE_OPEN_READWRITE, nullptr);
    Connection db(raw_db);
    if (rc != SQLITE_OK) return false;
    engine::sqlite()->extended_result_codes(db.get(), 1);
    engine::sqlite()->busy_timeout(db.get(), busy_timeout_ms);
    sqlite3_stmt* raw_stmt = nullptr;
    // The full check: it also finds an index that disagrees with its table.
    // On a history of 10,000 rows it costs a few milliseconds (scripts/bench).
    rc = engine::sqlite()->prepare_v2(db.get(), "PRAGMA integrity_check", -1, &raw_stmt, nullptr);
    Statement stmt(raw_stmt);
    // One step is enough: a sound file yields the single row "ok", while a damaged one yields a
    // problem in its first row or an error code.
    if (rc == SQLITE_OK) rc = engine::sqlite()->step(stmt.get());
    if (rc == SQLITE_ROW) {
        const unsigned char* text = engine::sqlite()->column_text(stmt.get(), 0);
        const std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
        if (verdict == "ok") return false;
        why = "integrity_check: " + verdict;
        return true;
    }
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff is 11, SQLITE_CORRUPT. `why` is filled even when the answer is false, so it means
    // something only after true.
    const int primary = rc & 0xff;
    why = engine::sqlite()->errmsg(db.get());
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

// The order of the tests matters: a file that is not present is never opened, and damaged() has
// closed its connection before the move begins. The empty string also covers a damaged file that
// could not be moved, which only the log tells apart.
std::string DatabaseManager::set_aside_if_damaged() {
    const std::string path = database_path();
    std::string why;
    if (engine::path_state(path) != engine::PathState::present || !damaged(path, why)) return "";
    std::string error;
    // The companion files are named too, since SQLite would take a journal left beside a new file
    // of the same name as belonging to it.
    const auto moved = engine::set_aside(path, {"-journal", "-wal", "-shm"}, error);
    if (!moved) {
        engine::warn("DatabaseManager: the history file ", path, " is damaged (", why, ") and could not be moved aside: ",
                    error);
        return "";
    }
    const std::string& target = *moved;
    engine::warn("DatabaseManager: the history file ", path, " is damaged (", why, "); moved it to ", target,
                " and started a new history");
    return target;
}

DatabaseManager::DatabaseManager() : connection(connection_for(data_folder())) {}

DatabaseManager& DatabaseManager::getInstance() {
    static DatabaseManager instance;
    return instance;
}

// The folder is stored first, so if this call is what constructs the instance, the constructor
// already sees it; for an instance that exists, the second line brings its connection up to date.
void DatabaseManager::set_data_folder(std::string folder) {
    data_folder() = std::move(folder);
    getInstance().connection = connection_for(data_folder());
}

std::string DatabaseManager::database_path() const {
    const std::string prefix = connection_prefix;
    return connection.starts_with(prefix) ? connection.substr(prefix.size()) : connection;
}

std::optional<std::string> DatabaseManager::create_table(const std::string& table,
                                                         const std::vector<std::string>& columns) {
    if (!all_identifiers(table, columns)) return std::nullopt;
    // With a single column, front() and back() below would be the same name, declared twice.
    if (columns.size() < 2) {
        engine::warn("DatabaseManager: create_table ", table, " needs at least two columns");
        return std::nullopt;
    }
    // {"Id", "Result", "Date"} gives "(Id INTEGER PRIMARY KEY AUTOINCREMENT,Result TEXT,Date
    // TEXT)": the loop covers the middle columns and the last is added without a comma.
    // AUTOINCREMENT keeps keys of deleted rows from being given out again. A table that already
    // exists is left as it is, even if its columns differ.
    std::string sql = "CREATE TABLE IF NOT EXISTS " + table + "(" + columns.front() + " INTEGER PRIMARY KEY AUTOINCREMENT,";
    for (std::size_t i = 1; i + 1 < columns.size(); ++i) sql += columns[i] + " TEXT,";
    sql += columns.back() + " TEXT)";
    if (!run(database_path(), sql, {}, nullptr)) {
        // Counts only statements that failed to run; names or column counts refused above do not
        // reach it.
        ++failed_writes_;
        return std::nullopt;
    }
    return "Table Created";
}

// A table that does not exist counts as dropped too, because of IF EXISTS.
std::optional<std::string> DatabaseManager::drop_table(const std::string& table) {
    if (!all_identifiers(table, {})) return std::nullopt;
    const std::string sql = "DROP TABLE IF EXISTS " + table;
    if (!run(database_path(), sql, {}, nullptr)) return std::nullopt;
    engine::log("data reader:", sql);
    return "Table Dropped";
}

std::optional<std::string> DatabaseManager::insert_table_data(const std::string& table,
                                                              const std::vector<std::string>& columns,
                                                              const std::vector<std::string>& values) {
    if (!all_identifiers(table, columns)) return std::nullopt;
    if (columns.empty() || columns.size() != values.size()) {
        engine::warn("DatabaseManager: insert into ", table, " has ", values.size(), " values for ", columns.size(),
                    " columns");
        return std::nullopt;
    }
    // One "?" for each value, so two columns give "(?,?)" and run() binds the values in that same
    // order.
    const std::vector<std::string> marks(values.size(), "?");
    const std::string sql =
        "INSERT INTO " + table + " (" + joined(columns, ",") + ")" + " VALUES " + " (" + joined(marks, ",") + ")";
    long long id = 0;
    if (!run(database_path(), sql, values, nullptr, &id)) {
        ++failed_writes_;
        return std::nullopt;
    }
    // Set only after success, so a failed insert leaves the key of the earlier one in place.
    last_inserted_id_ = id;
    return "Data Inserted";
}

// The name is pasted in before it is checked, but rows_of checks it before any statement runs.
std::optional<std::vector<std::string>> DatabaseManager::getAllRow(const std::string& table) {
    return rows_of(table, "SELECT * FROM " + table, {});
}

std::optional<std::vector<std::string>> DatabaseManager::getRowsAfter(const std::string& table, const std::string& key,
                                                                      long long after) {
    if (!all_identifiers(table, {key})) return std::nullopt;
    // The bound value is text, yet against an integer key column SQLite converts it and compares
    // numbers, so after 9 comes 10.
    return rows_of(table, "SELECT * FROM " + table + " WHERE " + key + " > ? ORDER BY " + key, {std::to_string(after)});
}

std::optional<long long> DatabaseManager::getLastKey(const std::string& table, const std::string& key) {
    if (!all_identifiers(table, {key})) return std::nullopt;
    long long last = 0;
    auto read = [&last](sqlite3_stmt* stmt) { last = engine::sqlite()->column_int64(stmt, 0); };
    // max() over no rows is NULL, which coalesce turns into 0; the query therefore gives one row
    // even for an empty table.
    if (!run(database_path(), "SELECT coalesce(max(" + key + "), 0) FROM " + table, {}, read)) return std::nullopt;
    return last;
}

std::optional<std::vector<long long>> DatabaseManager::countEqualIgnoringCase(const std::string& table,
                                                                             const std::string& column,
                                                                             const std::vector<std::string>& words) {
    if (!all_identifiers(table, {column})) return std::nullopt;
    std::string sql = "SELECT count(*)";
    // Each word adds a filtered count with its own "?", so all the counts come from one pass over
    // the table and follow the order of `words`.
    for (std::size_t i = 0; i < words.size(); ++i) sql += ", count(*) FILTER (WHERE " + column + " = ? COLLATE NOCASE)";
    sql += " FROM " + table;
    std::vector<long long> counts;
    auto read = [&counts](sqlite3_stmt* stmt) {
        for (int i = 0; i < engine::sqlite()->column_count(stmt); ++i) counts.push_back(engine::sqlite()->column_int64(stmt, i));
    };
    if (!run(database_path(), sql, words, read)) return std::nullopt;
    // Guarantees callers words.size() + 1 entries, so they may index the result without checking
    // its size.
    if (counts.size() != words.size() + 1) return std::nullopt;
    return counts;
}

namespace {

// The SQL of a PrefixOf, its text the one parameter. A value is compared as
// text, as a history row shows it; NULL as the empty text.
std::string prefix_condition(const std::string& column) {
    const std::string value = "CAST(coalesce(" + column + ", '') AS TEXT)";
    // Cuts the text to the value's length and compares: for the text "winner", the value "Win"
    // meets "win" and matches, while "Winners" meets "winner" and does not. An empty value meets
    // an empty cut and matches. Unlike LIKE, this gives "%" and "_" no special meaning.
    return "substr(?, 1, length(" + value + ")) = " + value + " COLLATE NOCASE";
}

}  // namespace

std::optional<long long> DatabaseManager::countRows(const std::string& table, const std::optional<PrefixOf>& condition) {
    if (!all_identifiers(table, condition ? std::vector<std::string>{condition->column} : std::vector<std::string>{}))
        return std::nullopt;
    std::string sql = "SELECT count(*) FROM " + table;
    std::vector<std::string> values;
    if (condition) {
        sql += " WHERE " + prefix_condition(condition->column);
        values.push_back(condition->text);
    }
    long long count = 0;
    auto read = [&count](sqlite3_stmt* stmt) { count = engine::sqlite()->column_int64(stmt, 0); };
    if (!run(database_path(), sql, values, read)) return std::nullopt;
    return count;
}

std::optional<std::vector<std::string>> DatabaseManager::getRowsPage(const std::string& table, const std::string& key,
                                                                     const std::optional<PrefixOf>& condition,
                                                                     const Page& page) {
    std::vector<std::string> names{key};
    if (condition) names.push_back(condition->column);
    if (!all_identifiers(table, names)) return std::nullopt;
    // `where` and `values` grow in step, because the marks are bound by position: the key bound,
    // the condition's text, then limit and offset.
    std::vector<std::string> where, values;
    if (page.beyond) {
        where.push_back(key + (page.backward ? " < ?" : " > ?"));
        values.push_back(std::to_string(*page.beyond));
    }
    if (condition) {
        where.push_back(prefix_condition(condition->column));
        values.push_back(condition->text);
    }
    std::string sql = "SELECT * FROM " + table;
    if (!where.empty()) sql += " WHERE " + joined(where, " AND ");
    // Reading backward needs DESC so that LIMIT keeps the rows nearest `beyond`. With keys 1 to
    // 10, beyond 8, skip 1 and limit 3, it passes over 7 and reads 6, 5, 4; the reverse below
    // returns 4, 5, 6.
    sql += " ORDER BY " + key + (page.backward ? " DESC" : "") + " LIMIT ? OFFSET ?";
    // SQLite takes a negative LIMIT as no limit at all, so the clamp makes such a page empty
    // instead of the whole table.
    values.push_back(std::to_string(std::max(0LL, page.limit)));
    values.push_back(std::to_string(std::max(0LL, page.skip)));
    auto rows = rows_of(table, sql, values);
    if (rows && page.backward) std::reverse(rows->begin(), rows->end());
    return rows;
}

std::optional<std::vector<std::string>> DatabaseManager::rows_of(const std::string& table, const std::string& sql,
                                                                 const std::vector<std::string>& values) {
    if (!all_identifiers(table, {})) return std::nullopt;
    std::vector<std::string> rows;
    auto add_row = [&rows](sqlite3_stmt* stmt) {
        std::string row;
        const int count = engine::sqlite()->column_count(stmt);
        for (int i = 0; i < count; ++i) {
            if (i > 0) row += ",";
            const unsigned char* text = engine::sqlite()->column_text(stmt, i);
            // NULL adds nothing but keeps its comma, so (3, "Win", NULL) becomes "3,Win,".
            // column_bytes is asked after column_text, so it gives the length of that text.
            if (text) row.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(engine::sqlite()->column_bytes(stmt, i)));
        }
        rows.push_back(std::move(row));
    };
    if (!run(database_path(), sql, values, add_row)) return std::nullopt;
    return rows;
}
