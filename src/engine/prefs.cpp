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
// A file that is not a healthy database is renamed aside together with its
// -wal/-journal/-shm companions: a stale WAL left beside a fresh file would be
// replayed into it. When the file cannot be written the store runs from
// memory, seeded with whatever it could still read.
#include "engine/prefs.h"

#include "engine/log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

namespace engine {

namespace {

constexpr int busy_timeout_ms = 2000;
constexpr const char* companions[] = {"-wal", "-journal", "-shm"};

using Value = std::variant<int, std::string>;
using ValueMap = std::map<std::string, Value, std::less<>>;

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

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

void sync_directory_of(const std::string& path) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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
    out.rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (out.rc == SQLITE_OK) {
        int step = sqlite3_step(stmt);
        if (step == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            out.text = t ? reinterpret_cast<const char*>(t) : "";
        } else if (step != SQLITE_DONE) {
            out.rc = step;
        }
    }
    if (out.rc != SQLITE_OK) out.message = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return out;
}

Outcome load_values(sqlite3* db, ValueMap& values) {
    Outcome out;
    sqlite3_stmt* stmt = nullptr;
    out.rc = sqlite3_prepare_v2(db, "SELECT key, int_value, text_value FROM prefs", -1, &stmt, nullptr);
    ValueMap loaded;
    while (out.rc == SQLITE_OK) {
        int step = sqlite3_step(stmt);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            out.rc = step;
            break;
        }
        const unsigned char* key = sqlite3_column_text(stmt, 0);
        if (!key) continue;
        if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
            if (v >= INT32_MIN && v <= INT32_MAX) loaded[reinterpret_cast<const char*>(key)] = static_cast<int>(v);
        } else if (sqlite3_column_type(stmt, 2) == SQLITE_TEXT) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            loaded[reinterpret_cast<const char*>(key)] = std::string(text, sqlite3_column_bytes(stmt, 2));
        }
    }
    if (out.rc != SQLITE_OK) {
        out.message = sqlite3_errmsg(db);
    } else {
        values = std::move(loaded);
    }
    sqlite3_finalize(stmt);
    return out;
}

enum class Health { good, damaged, unusable };

}  // namespace

struct PreferenceStore::Impl {
    std::string path;
    std::string set_aside;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    bool persistent = false;
    ValueMap values;
    mutable std::mutex mutex;

    ~Impl() { close(); }

    void close() {
        sqlite3_finalize(upsert);
        upsert = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
    }

    Health fail(int rc, const std::string& message, std::string& reason, bool damage_possible) {
        reason = message;
        close();
        return damage_possible && is_damage(rc) ? Health::damaged : Health::unusable;
    }

    Health open_file(std::string& reason) {
        const bool existed = exists(path);
        // SQLite deletes the WAL of an empty file; an empty file with a WAL
        // has lost its content, and the WAL is what is left of it.
        std::error_code ec;
        if (existed && std::filesystem::file_size(path, ec) == 0 && !ec &&
            std::filesystem::file_size(path + "-wal", ec) > 0 && !ec) {
            reason = "empty file beside a write-ahead log";
            return Health::damaged;
        }
        int rc = sqlite3_open_v2(plain_name(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            close();
            return existed ? Health::damaged : Health::unusable;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busy_timeout_ms);
        // Until the file has proved healthy, closing must not checkpoint: that
        // would write into a damaged file and delete its WAL.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        if (existed) {
            Outcome check = query_text(db, "PRAGMA quick_check");
            if (check.rc != SQLITE_OK) return fail(check.rc, check.message, reason, true);
            if (check.text != "ok") {
                reason = "quick_check: " + check.text;
                close();
                return Health::damaged;
            }
        }
        if (sqlite3_db_readonly(db, "main") == 1) {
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
        if (step.rc == SQLITE_OK) step = load_values(db, values);
        if (step.rc != SQLITE_OK) return fail(step.rc, step.message, reason, true);
        rc = sqlite3_prepare_v3(db,
                                "INSERT OR REPLACE INTO prefs(key, int_value, text_value) VALUES(?, ?, ?)",
                                -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db), reason, false);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        if (!existed) sync_directory_of(path);
        return Health::good;
    }

    // Moves the file and its companions to the first free "<path>.damaged-<n>".
    bool move_aside(std::string& error) {
        std::string target;
        for (int n = 1;; ++n) {
            target = path + ".damaged-" + std::to_string(n);
            bool taken = exists(target);
            for (const char* suffix : companions) taken = taken || exists(target + suffix);
            if (!taken) break;
        }
        if (std::rename(path.c_str(), target.c_str()) != 0) {
            error = std::strerror(errno);
            return false;
        }
        set_aside = target;
        for (const char* suffix : companions) {
            if (exists(path + suffix) && std::rename((path + suffix).c_str(), (target + suffix).c_str()) != 0) {
                error = std::string("could not move ") + path + suffix + ": " + std::strerror(errno);
                return false;
            }
        }
        sync_directory_of(path);
        return true;
    }

    // Best effort for a store that cannot be written: read what is there.
    void load_read_only() {
        if (!exists(path)) return;
        for (const char* query : {"mode=ro", "immutable=1"}) {
            sqlite3* ro = nullptr;
            int rc = sqlite3_open_v2(uri_name(path, query).c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                     nullptr);
            bool loaded = rc == SQLITE_OK && load_values(ro, values).rc == SQLITE_OK;
            sqlite3_close_v2(ro);
            if (loaded) return;
        }
    }

    void open() {
        std::string reason;
        Health health = open_file(reason);
        if (health == Health::damaged) {
            std::string error;
            if (!move_aside(error)) {
                log("preferences: ", path, " is not a healthy database (", reason, ") and could not be moved aside (",
                    error, "); keeping values in memory for this run");
                return;
            }
            log("preferences: ", path, " is not a healthy database (", reason, "); moved it to ", set_aside,
                " and started a fresh store");
            health = open_file(reason);
        }
        if (health == Health::good) {
            persistent = true;
            return;
        }
        log("preferences: cannot write ", path, " (", reason, "); keeping values in memory for this run");
        if (set_aside.empty()) load_read_only();
    }

    void store(const std::string& key, Value value) {
        std::lock_guard lock(mutex);
        std::string error;
        if (persistent && !write_row(key, value, error)) {
            log("preferences: could not store ", key, " in ", path, " (", error,
                "); keeping values in memory for this run");
            persistent = false;
            close();
        }
        values.insert_or_assign(key, std::move(value));
    }

    bool write_row(const std::string& key, const Value& value, std::string& error) {
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        bool ok = sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        if (const int* i = std::get_if<int>(&value)) {
            ok = ok && sqlite3_bind_int(upsert, 2, *i) == SQLITE_OK;
        } else {
            const std::string& text = std::get<std::string>(value);
            ok = ok && sqlite3_bind_text(upsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
                           SQLITE_OK;
        }
        ok = ok && sqlite3_step(upsert) == SQLITE_DONE;
        if (!ok) error = sqlite3_errmsg(db);
        sqlite3_reset(upsert);
        return ok;
    }
};

PreferenceStore::PreferenceStore(std::string path) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    impl_->open();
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

void PreferenceStore::set_int(const std::string& key, int value) { impl_->store(key, value); }

void PreferenceStore::set_text(const std::string& key, const std::string& value) { impl_->store(key, value); }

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

const std::string& PreferenceStore::set_aside_path() const { return impl_->set_aside; }

const std::string& PreferenceStore::path() const { return impl_->path; }

}  // namespace engine
