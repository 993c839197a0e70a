#pragma once
// The per-app preference store: ints and texts under a key, kept in a SQLite
// file in the data folder. Every write is committed (and synced) before it
// returns, so a committed value survives a crash or power loss. A file that
// fails SQLite's integrity check is renamed aside (never overwritten in
// place), a line is logged, and a fresh store is started with every value the
// damaged file still gives up in full.
//
// A write that cannot reach the file keeps the value in memory and says so
// (false); the next write tries the file again and then writes every value
// not yet in it, in one transaction, so the file always holds what the run
// held at one moment. A file removed or replaced while the game runs (its
// folder deleted and made again) is noticed at the next write: the store
// opens the file at its path again and writes every value of the run into it.
#include <memory>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // True when the value is committed to the file.
    bool set_int(const std::string& key, int value);
    bool set_text(const std::string& key, const std::string& value);
    // Several ints in one transaction, with the keys `removed` taken out in
    // it too: all of it reaches the file or none.
    bool set_ints(const std::vector<std::pair<std::string, int>>& values, const std::vector<std::string>& removed = {});
    bool has(const std::string& key) const;
    void remove(const std::string& key);   // committed as a write is

    // All keys with their values, ints as numbers and texts as strings, for dumps.
    struct Entry { std::string key; std::optional<int> int_value; std::optional<std::string> text_value; };
    std::vector<Entry> entries() const;

    bool persistent() const;               // false when writes cannot reach the disk
    int failed_writes() const;             // writes of this run that did not reach the file
    int reopened() const;                  // times the file was found replaced and opened again
    const std::string& set_aside_path() const;  // where a damaged file was moved, "" if none
    int kept_from_damaged() const;         // values kept from that file (-1 when none was set aside)
    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
