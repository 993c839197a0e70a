#pragma once
// SQLite's functions, as the preference store and the program's own
// databases call them: the one table of them, the library opened at the first
// call (engine/shared_library.h), so that a start that reads no stored file
// before its first frame loads the library (and resolves its symbols) after it.
#include <sqlite3.h>

namespace engine {

struct Sqlite {
    decltype(&sqlite3_open_v2) open_v2;
    decltype(&sqlite3_close_v2) close_v2;
    decltype(&sqlite3_extended_result_codes) extended_result_codes;
    decltype(&sqlite3_busy_timeout) busy_timeout;
    decltype(&sqlite3_db_config) db_config;
    decltype(&sqlite3_db_readonly) db_readonly;
    decltype(&sqlite3_errmsg) errmsg;
    decltype(&sqlite3_errstr) errstr;
    decltype(&sqlite3_exec) exec;
    decltype(&sqlite3_prepare_v2) prepare_v2;
    decltype(&sqlite3_prepare_v3) prepare_v3;
    decltype(&sqlite3_bind_text) bind_text;
    decltype(&sqlite3_bind_int) bind_int;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_reset) reset;
    decltype(&sqlite3_clear_bindings) clear_bindings;
    decltype(&sqlite3_finalize) finalize;
    decltype(&sqlite3_column_count) column_count;
    decltype(&sqlite3_column_type) column_type;
    decltype(&sqlite3_column_text) column_text;
    decltype(&sqlite3_column_bytes) column_bytes;
    decltype(&sqlite3_column_int64) column_int64;
    decltype(&sqlite3_last_insert_rowid) last_insert_rowid;
};

// The functions, the library opened once (from any thread); nullptr where it
// or one of them cannot be found, with a line in the log saying which. A
// caller holding a connection or a statement knows the table is there.
const Sqlite* sqlite();

// Why there is no connection where sqlite() is nullptr, for the callers' log lines.
inline constexpr const char* sqlite_missing = "the SQLite library could not be opened";

}  // namespace engine
