/*
 * Fills one static table with SQLite's function pointers at the first call of sqlite() and hands
 * out the same pointer from then on. The table is all or nothing: callers get it complete or get
 * nullptr, so one check covers every function in it.
 */
#include "engine/sqlite.h"

#include "engine/shared_library.h"

namespace engine {

namespace {

[[maybe_unused]] SharedLibrary& sqlite_library() {  // unused where the library is linked
    // SharedLibrary keeps only the pointer to this name, so it has to be a string that lives as
    // long as the program, as a literal does.
    static SharedLibrary library("libsqlite3.so.0");
    return library;
}

}  // namespace

const Sqlite* sqlite() {
    // The static's initialiser runs once even with several threads calling. A failure is
    // remembered as well: later calls return nullptr without trying again.
    static const Sqlite* const opened = []() -> const Sqlite* {
        // Filled by position, so the order must match the fields of Sqlite. Some neighbours share
        // a type, such as reset and clear_bindings, and swapping those would still compile.
        static const Sqlite s{
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_open_v2),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_close_v2),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_extended_result_codes),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_busy_timeout),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_db_config),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_db_readonly),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_errmsg),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_errstr),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_exec),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_prepare_v2),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_prepare_v3),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_bind_text),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_bind_int),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_step),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_reset),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_clear_bindings),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_finalize),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_column_count),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_column_type),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_column_text),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_column_bytes),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_column_int64),
            ENGINE_LIBRARY_FUNCTION(sqlite_library, sqlite3_last_insert_rowid),
        };
        // A function added to the table has to be added here too, or its null pointer would reach
        // the callers.
        const bool complete = s.open_v2 && s.close_v2 && s.extended_result_codes && s.busy_timeout && s.db_config &&
                              s.db_readonly && s.errmsg && s.errstr && s.exec && s.prepare_v2 && s.prepare_v3 &&
                              s.bind_text && s.bind_int && s.step && s.reset && s.clear_bindings && s.finalize &&
                              s.column_count && s.column_type && s.column_text && s.column_bytes && s.column_int64 &&
                              s.last_insert_rowid;
        return complete ? &s : nullptr;
    }();
    return opened;
}

}  // namespace engine
