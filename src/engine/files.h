#pragma once
// Small file helpers that know nothing of the game: where a path stands, a
// damaged file set aside with its companions, a folder synced, a small
// regular file read without blocking, a whole file written with every step
// checked, a folder locked for one process. None throws; a failure comes back
// with the system's reason.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Absent: nothing is there. Present: something is (a file, a folder, a link).
// Unknown: the path cannot be examined (a name too long, a loop of links, a
// folder on the way that cannot be entered); `why` says which.
enum class PathState { absent, present, unknown };
PathState path_state(const std::string& path, std::string* why = nullptr);

// Renames `path`, then every "<path><suffix>" that exists, to the first free
// "<path>.damaged-<n>" (with the same suffixes), and syncs the folder. Returns
// the new name of `path`; nullopt with `error` when it could not be moved, or
// when a companion could not follow (a fresh file must then not be started
// beside it: a stale write-ahead log would be replayed into it).
std::optional<std::string> set_aside(const std::string& path, std::initializer_list<const char*> suffixes,
                                     std::string& error);

// fsync of the folder that holds `path`, so that a rename or a new file in it
// survives a power loss. False when the folder cannot be opened or synced.
bool sync_folder_of(const std::string& path);

// Reads the whole of a regular file of at most `max_bytes` into `out`. A
// folder, a FIFO, a device or a larger file is refused with the reason in
// `error`; opening never blocks. `absent` is set when there is no such file.
bool read_small_file(const std::string& path, std::size_t max_bytes, std::string& out, std::string& error,
                     bool* absent = nullptr);

// Creates or truncates `path` and writes all of `bytes`, checking each write
// and the close (a full disk often shows only there).
bool write_whole_file(const std::string& path, std::string_view bytes, std::string& error);

// An exclusive lock on a folder, held while the object lives: flock() on a
// lock file in it (made when missing, never removed; programs the process
// starts do not inherit it). The system drops the lock when the process
// ends, however it ends, so a lock left by a killed process stops no one.
// Taking it never waits.
class FolderLock {
public:
    enum class State {
        held,     // this process holds the folder
        taken,    // another process holds it
        failed,   // the lock file could not be made or locked; `error` says why
    };
    FolderLock(const std::string& folder, std::string_view file_name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    const std::string& path() const { return path_; }     // the lock file
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    State state_ = State::failed;
    std::string path_;
    std::string error_;
};

}  // namespace engine
