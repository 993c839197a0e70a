// The preference store keeps every value in a map for reads and writes each
// change through one long-lived SQLite connection before it touches the map.
//
// The file runs in WAL mode with synchronous=FULL: a commit appends to the WAL
// and syncs it once, and the commit is durable when sqlite3_step returns. The
// rollback journal would need synchronous=EXTRA (a directory sync after the
// journal is unlinked) to be as durable, with more syncs per write. Where WAL
// is refused (a file system without shared memory) the store falls back to
// the rollback journal with EXTRA.
//
// A file that is not there yet is made at the first write: a start with no
// saved values reads its defaults without touching the disk. Where its folder
// cannot be written at all, the store finds that out at once, as it would an
// existing file it cannot write.
//
// A file that is not a healthy database is renamed aside together with its
// -wal/-journal/-shm companions: a stale WAL left beside a fresh file would be
// replayed into it. When the file cannot be written the store runs from
// memory, seeded with whatever it could still read.
#include "engine/prefs.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/sqlite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <mutex>
#include <variant>

namespace engine {

namespace {

constexpr int busy_timeout_ms = 2000;

using Value = std::variant<int, std::string>;
using ValueMap = std::map<std::string, Value, std::less<>>;

bool exists(const std::string& path) { return path_state(path) == PathState::present; }

// SQLite is built with URI names enabled: a relative path such as "file:x"
// would be read as a URI, so relative paths are anchored with "./".
std::string plain_name(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    return "./" + path;
}

std::string uri_name(const std::string& path, const char* query) {
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out + "?" + query;
}

bool is_damage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

struct Outcome {
    int rc = SQLITE_OK;
    std::string text;     // first column of the first row, if any
    std::string message;  // sqlite3_errmsg when rc is not SQLITE_OK
};

Outcome query_text(sqlite3* db, const char* sql) {
    Outcome out;
    sqlite3_stmt* stmt = nullptr;
    out.rc = sqlite()->prepare_v2(db, sql, -1, &stmt, nullptr);
    if (out.rc == SQLITE_OK) {
        int step = sqlite()->step(stmt);
        if (step == SQLITE_ROW) {
            const unsigned char* t = sqlite()->column_text(stmt, 0);
            out.text = t ? reinterpret_cast<const char*>(t) : "";
        } else if (step != SQLITE_DONE) {
            out.rc = step;
        }
    }
    if (out.rc != SQLITE_OK) out.message = sqlite()->errmsg(db);
    sqlite()->finalize(stmt);
    return out;
}

Outcome load_values(sqlite3* db, ValueMap& values) {
    Outcome out;
    sqlite3_stmt* stmt = nullptr;
    out.rc = sqlite()->prepare_v2(db, "SELECT key, int_value, text_value FROM prefs", -1, &stmt, nullptr);
    ValueMap loaded;
    while (out.rc == SQLITE_OK) {
        int step = sqlite()->step(stmt);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            out.rc = step;
            break;
        }
        const unsigned char* key = sqlite()->column_text(stmt, 0);
        if (!key) continue;
        if (sqlite()->column_type(stmt, 1) == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite()->column_int64(stmt, 1);
            if (v >= INT32_MIN && v <= INT32_MAX) loaded[reinterpret_cast<const char*>(key)] = static_cast<int>(v);
        } else if (sqlite()->column_type(stmt, 2) == SQLITE_TEXT) {
            const char* text = reinterpret_cast<const char*>(sqlite()->column_text(stmt, 2));
            loaded[reinterpret_cast<const char*>(key)] = std::string(text, sqlite()->column_bytes(stmt, 2));
        }
    }
    if (out.rc != SQLITE_OK) {
        out.message = sqlite()->errmsg(db);
    } else {
        values = std::move(loaded);
    }
    sqlite()->finalize(stmt);
    return out;
}

enum class Health { good, damaged, unusable };

}  // namespace

struct PreferenceStore::Impl {
    std::string path;
    std::string set_aside_path;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    bool persistent = false;
    ValueMap values;
    std::set<std::string, std::less<>> dirty;   // keys whose value in memory is not yet in the file
    std::set<std::string, std::less<>> removed; // keys removed in memory and not yet from the file
    struct stat opened {};                      // the file as it was opened, to notice it replaced
    int failed_writes = 0;
    int reopened = 0;
    int salvaged = -1;
    bool made_at_first_write = false;           // the file is not there yet and is made by the first write
    mutable std::mutex mutex;

    ~Impl() { close(); }

    void close() {
        if (upsert) sqlite()->finalize(upsert);
        upsert = nullptr;
        if (db) sqlite()->close_v2(db);
        db = nullptr;
    }

    Health fail(int rc, const std::string& message, std::string& reason, bool damage_possible) {
        reason = message;
        close();
        return damage_possible && is_damage(rc) ? Health::damaged : Health::unusable;
    }

    // `into`: where the file's values go (a reopening keeps the run's own).
    Health open_file(std::string& reason, ValueMap& into) {
        if (!sqlite()) {
            reason = sqlite_missing;
            return Health::unusable;
        }
        std::string why;
        const PathState state = path_state(path, &why);
        if (state == PathState::unknown) {
            reason = why;
            return Health::unusable;
        }
        const bool existed = state == PathState::present;
        // SQLite deletes the WAL of an empty file; an empty file with a WAL
        // has lost its content, and the WAL is what is left of it.
        std::error_code ec;
        if (existed && std::filesystem::file_size(path, ec) == 0 && !ec &&
            std::filesystem::file_size(path + "-wal", ec) > 0 && !ec) {
            reason = "empty file beside a write-ahead log";
            return Health::damaged;
        }
        int rc = sqlite()->open_v2(plain_name(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            reason = db ? sqlite()->errmsg(db) : sqlite()->errstr(rc);
            close();
            return existed ? Health::damaged : Health::unusable;
        }
        sqlite()->extended_result_codes(db, 1);
        sqlite()->busy_timeout(db, busy_timeout_ms);
        // Until the file has proved healthy, closing must not checkpoint: that
        // would write into a damaged file and delete its WAL.
        sqlite()->db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        if (existed) {
            // integrity_check, not quick_check: an index that disagrees with
            // its table passes the quick one. The file is a handful of rows,
            // so the full check costs well under a millisecond.
            Outcome check = query_text(db, "PRAGMA integrity_check");
            if (check.rc != SQLITE_OK) return fail(check.rc, check.message, reason, true);
            if (check.text != "ok") {
                reason = "integrity_check: " + check.text;
                close();
                return Health::damaged;
            }
        }
        if (sqlite()->db_readonly(db, "main") == 1) {
            reason = "the file is read-only";
            close();
            return Health::unusable;
        }
        Outcome mode = query_text(db, "PRAGMA journal_mode=WAL");
        if (mode.rc != SQLITE_OK) return fail(mode.rc, mode.message, reason, true);
        const char* sync = mode.text == "wal" ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=EXTRA";
        Outcome step = query_text(db, sync);
        if (step.rc == SQLITE_OK) {
            step = query_text(db,
                              "CREATE TABLE IF NOT EXISTS prefs("
                              "key TEXT PRIMARY KEY, int_value INTEGER, text_value TEXT)");
        }
        if (step.rc == SQLITE_OK) step = load_values(db, into);
        if (step.rc != SQLITE_OK) return fail(step.rc, step.message, reason, true);
        rc = sqlite()->prepare_v3(db,
                                "INSERT OR REPLACE INTO prefs(key, int_value, text_value) VALUES(?, ?, ?)",
                                -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite()->errmsg(db), reason, false);
        sqlite()->db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        if (!existed) sync_folder_of(path);
        if (::stat(path.c_str(), &opened) != 0) opened = {};
        return Health::good;
    }

    // Moves the file and its companions to the first free "<path>.damaged-<n>".
    bool move_aside(std::string& error) {
        auto target = set_aside(path, {"-wal", "-journal", "-shm"}, error);
        if (!target) return false;
        set_aside_path = *target;
        return true;
    }

    // Reads what a file holds without writing to it: a store that cannot be
    // written, or a damaged file whose rows can all still be read (an index
    // that disagrees with its table, say). All rows or none.
    // `untouched`: only the immutable open, which reads the main file and never
    // a companion (even a read-only open may delete a WAL beside an empty file).
    static bool load_read_only(const std::string& file, ValueMap& into, bool untouched = false) {
        if (!sqlite() || !exists(file)) return false;
        for (const char* query : {"mode=ro", "immutable=1"}) {
            if (untouched && query[0] == 'm') continue;
            sqlite3* ro = nullptr;
            int rc = sqlite()->open_v2(uri_name(file, query).c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                     nullptr);
            bool loaded = rc == SQLITE_OK && load_values(ro, into).rc == SQLITE_OK;
            sqlite()->close_v2(ro);
            if (loaded) return true;
        }
        return false;
    }

    // The file's folder, when it exists and this process may make files in it.
    bool folder_writable() const {
        std::string folder = std::filesystem::path(path).parent_path().string();
        if (folder.empty()) folder = ".";
        return ::access(folder.c_str(), W_OK | X_OK) == 0;
    }

    void open_at_start() {
        if (path_state(path) == PathState::absent && folder_writable()) {
            made_at_first_write = true;
            persistent = true;
            return;
        }
        open();
    }

    // The first write of a store whose file was not there at the start: the
    // file is made (or, if another run made it meanwhile, opened as at a start)
    // and every value of this run goes into it with the write.
    bool make_file() {
        made_at_first_write = false;
        persistent = false;
        ValueMap run;
        run.swap(values);
        const auto run_dirty = dirty;
        const auto run_removed = removed;
        open();
        run.merge(values);   // the file's values where the run has none
        values.swap(run);
        dirty.insert(run_dirty.begin(), run_dirty.end());
        for (const std::string& key : run_removed) {
            values.erase(key);
            removed.insert(key);
        }
        return persistent;
    }

    void open() {
        std::string reason;
        Health health = open_file(reason, values);
        if (health == Health::damaged) {
            std::string error;
            if (!move_aside(error)) {
                warn("preferences: ", path, " is not a healthy database (", reason, ") and could not be moved aside (",
                    error, "); keeping values in memory for this run");
                return;
            }
            warn("preferences: ", path, " is not a healthy database (", reason, "); moved it to ", set_aside_path,
                " and started a fresh store");
            health = open_file(reason, values);
            // What the damaged file still gives up in full is kept: written into the
            // fresh store, the damaged copy left as it is.
            ValueMap kept;
            if (health == Health::good && load_read_only(set_aside_path, kept, true) && !kept.empty()) {
                values = std::move(kept);
                for (const auto& [key, value] : values) dirty.insert(key);
                std::string error;
                if (write_dirty(error)) {
                    salvaged = static_cast<int>(values.size());
                    log("preferences: kept the ", salvaged, " values that ", set_aside_path, " still holds");
                } else {
                    warn("preferences: could not write the values kept from ", set_aside_path, " (", error, ")");
                    ++failed_writes;
                    persistent = false;
                    close();
                    return;
                }
            } else if (health == Health::good) {
                salvaged = 0;
            }
        }
        if (health == Health::good) {
            persistent = true;
            return;
        }
        warn("preferences: cannot write ", path, " (", reason, "); keeping values in memory for this run");
        if (set_aside_path.empty()) load_read_only(path, values);
    }

    // The file is not the one that was opened: the folder was removed or
    // replaced while the game ran.
    bool replaced() const {
        struct stat now {};
        return ::stat(path.c_str(), &now) != 0 || now.st_ino != opened.st_ino || now.st_dev != opened.st_dev;
    }

    // Opens the file again and marks every value of the run to be written
    // into it: after a failed write (space may have come back) or when the
    // file was replaced. The commit that follows says whether they were.
    bool reopen(bool was_replaced) {
        close();
        persistent = false;
        std::string reason;
        ValueMap on_disk;
        if (open_file(reason, on_disk) != Health::good) {
            close();
            return false;
        }
        for (const auto& [key, value] : values) dirty.insert(key);
        persistent = true;
        if (was_replaced) ++reopened;
        return true;
    }

    bool store(const std::vector<std::pair<std::string_view, Value>>& changes, const std::vector<std::string>& removals = {}) {
        std::lock_guard lock(mutex);
        for (const auto& [key, value] : changes) {
            values.insert_or_assign(std::string(key), value);
            dirty.insert(std::string(key));
            removed.erase(std::string(key));
        }
        for (const std::string& key : removals) {
            if (values.erase(key) == 0) continue;
            dirty.erase(key);
            removed.insert(key);
        }
        return commit(changes.begin()->first);
    }

    bool erase(const std::string& key) {
        std::lock_guard lock(mutex);
        if (!values.contains(key)) return true;
        values.erase(key);
        dirty.erase(key);
        removed.insert(key);
        return commit(key);
    }

    // Writes what changed (mutex held), reopening the file first when it was
    // replaced or the last write failed.
    bool commit(std::string_view what) {
        if (made_at_first_write && !make_file()) {
            ++failed_writes;
            return false;
        }
        const bool was_persistent = persistent;
        const char* reopened_because = nullptr;
        if (persistent && replaced()) {
            reopened_because = "the file was removed or replaced while the game ran";
            if (!reopen(true)) {
                warn("preferences: ", path, " was removed or replaced and cannot be opened again; keeping values in "
                    "memory");
                ++failed_writes;
                return false;
            }
        } else if (!persistent) {
            // Try again: the disk may have room again, the folder may be back.
            reopened_because = "the store can be written again";
            if (!reopen(false)) {
                ++failed_writes;
                return false;
            }
        }
        if (!persistent) return false;
        std::string error;
        if (write_dirty(error)) {
            if (reopened_because)
                warn("preferences: ", reopened_because, "; reopened ", path, " and wrote every value of this run into it");
            return true;
        }
        warn("preferences: could not store ", what, " in ", path, " (", error, "); keeping values in memory",
            reopened_because && was_persistent ? " (" + std::string(reopened_because) + ")" : std::string(),
            was_persistent ? " and trying again at the next write" : "");
        ++failed_writes;
        persistent = false;
        close();
        return false;
    }

    // Every key not yet in the file, in one transaction.
    bool write_dirty(std::string& error) {
        if (sqlite()->exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = sqlite()->errmsg(db);
            return false;
        }
        for (const std::string& key : dirty) {
            if (!write_row(key, values.at(key), error)) {
                sqlite()->exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return false;
            }
        }
        for (const std::string& key : removed) {
            if (!delete_row(key, error)) {
                sqlite()->exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return false;
            }
        }
        if (sqlite()->exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = sqlite()->errmsg(db);
            sqlite()->exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        dirty.clear();
        removed.clear();
        return true;
    }

    bool delete_row(const std::string& key, std::string& error) {
        sqlite3_stmt* stmt = nullptr;
        const bool ok = sqlite()->prepare_v2(db, "DELETE FROM prefs WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK &&
                        sqlite()->bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
                        sqlite()->step(stmt) == SQLITE_DONE;
        if (!ok) error = sqlite()->errmsg(db);
        sqlite()->finalize(stmt);
        return ok;
    }

    bool write_row(const std::string& key, const Value& value, std::string& error) {
        sqlite()->reset(upsert);
        sqlite()->clear_bindings(upsert);
        bool ok = sqlite()->bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        if (const int* i = std::get_if<int>(&value)) {
            ok = ok && sqlite()->bind_int(upsert, 2, *i) == SQLITE_OK;
        } else {
            const std::string& text = std::get<std::string>(value);
            ok = ok && sqlite()->bind_text(upsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
                           SQLITE_OK;
        }
        ok = ok && sqlite()->step(upsert) == SQLITE_DONE;
        if (!ok) error = sqlite()->errmsg(db);
        sqlite()->reset(upsert);
        return ok;
    }
};

PreferenceStore::PreferenceStore(std::string path) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    impl_->open_at_start();
}

PreferenceStore::~PreferenceStore() = default;

int PreferenceStore::get_int(const std::string& key, int fallback) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

std::optional<std::string> PreferenceStore::get_text(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::nullopt;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

// The change is made in place: a braced list of it would be one more copy,
// and GCC 12 under ASan takes its moves for reads of an unset string.
bool PreferenceStore::set_int(const std::string& key, int value) {
    std::vector<std::pair<std::string_view, Value>> changes;
    changes.emplace_back(key, value);
    return impl_->store(changes);
}

bool PreferenceStore::set_text(const std::string& key, const std::string& value) {
    std::vector<std::pair<std::string_view, Value>> changes;
    changes.emplace_back(key, value);
    return impl_->store(changes);
}

bool PreferenceStore::set_ints(const std::vector<std::pair<std::string, int>>& values,
                               const std::vector<std::string>& removed) {
    std::vector<std::pair<std::string_view, Value>> changes;
    for (const auto& [key, value] : values) changes.emplace_back(key, value);
    return impl_->store(changes, removed);
}

void PreferenceStore::remove(const std::string& key) { impl_->erase(key); }

bool PreferenceStore::has(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->values.contains(key);
}

std::vector<PreferenceStore::Entry> PreferenceStore::entries() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<Entry> out;
    out.reserve(impl_->values.size());
    for (const auto& [key, value] : impl_->values) {
        Entry e{key, std::nullopt, std::nullopt};
        if (const int* i = std::get_if<int>(&value)) {
            e.int_value = *i;
        } else {
            e.text_value = std::get<std::string>(value);
        }
        out.push_back(std::move(e));
    }
    return out;
}

bool PreferenceStore::persistent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->persistent;
}

int PreferenceStore::failed_writes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->failed_writes;
}

int PreferenceStore::reopened() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->reopened;
}

int PreferenceStore::kept_from_damaged() const { return impl_->salvaged; }

const std::string& PreferenceStore::set_aside_path() const { return impl_->set_aside_path; }

const std::string& PreferenceStore::path() const { return impl_->path; }

}  // namespace engine
