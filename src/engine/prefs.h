#pragma once
// The per-app preference store: ints and texts under a key, kept in a SQLite
// file in the data folder. Every write is committed (and synced) before it
// returns, so a committed value survives a crash or power loss. A file that
// SQLite cannot read as a healthy database is renamed aside (never
// overwritten in place), a line is logged, and a fresh store is started.
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

class PreferenceStore {
public:
    // Opens (or creates) the store at `path`. Never throws: when the file cannot
    // be opened or written, the store keeps values in memory for this run and
    // `persistent()` is false.
    explicit PreferenceStore(std::string path);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int get_int(const std::string& key, int fallback) const;
    std::optional<std::string> get_text(const std::string& key) const;
    void set_int(const std::string& key, int value);
    void set_text(const std::string& key, const std::string& value);
    bool has(const std::string& key) const;

    // All keys with their values, ints as numbers and texts as strings, for dumps.
    struct Entry { std::string key; std::optional<int> int_value; std::optional<std::string> text_value; };
    std::vector<Entry> entries() const;

    bool persistent() const;               // false when writes cannot reach the disk
    const std::string& set_aside_path() const;  // where a damaged file was moved, "" if none
    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
