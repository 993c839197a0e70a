/*
 * Does its file work with plain POSIX calls, so that errno can tell one outcome from another.
 * Setting a file aside builds on the examination of paths: it probes numbered names until one is
 * free with all its suffixes, renames the main file, then its companions, and syncs the folder
 * last. Reading and writing loop over partial transfers and try again when a signal interrupts
 * them. The lock lives in an open descriptor, so it lasts until that is closed. The functions
 * share no state.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {
// More names than any folder of a running game holds: a loop that finds every
// one taken stops here instead of trying for ever.
constexpr int kMaxSetAsideNames = 10000;
}  // namespace

PathState path_state(const std::string& path, std::string* why) {
    struct stat st {};
    // lstat looks at a link itself, so a link whose target is gone still counts as present and its
    // name is not taken for a free one.
    if (::lstat(path.c_str(), &st) == 0) return PathState::present;
    if (errno == ENOENT) return PathState::absent;
    if (why) *why = std::strerror(errno);
    return PathState::unknown;
}

bool sync_folder_of(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent path; its folder is the current one.
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::optional<std::string> set_aside(const std::string& path, std::initializer_list<const char*> suffixes,
                                     std::string& error) {
    std::string why;
    // An absent path passes here and fails at the rename below, with the system's reason.
    if (path_state(path, &why) == PathState::unknown) {
        error = "cannot examine " + path + ": " + why;
        return std::nullopt;
    }
    std::string target;
    for (int n = 1;; ++n) {
        if (n > kMaxSetAsideNames) {
            error = "every name up to " + path + ".damaged-" + std::to_string(kMaxSetAsideNames) + " is taken";
            return std::nullopt;
        }
        target = path + ".damaged-" + std::to_string(n);
        // A name is free only when it and each suffixed form of it are absent. With the suffix
        // "-wal" and a leftover x.damaged-1-wal, n goes on to 2 although x.damaged-1 itself is
        // absent.
        PathState state = path_state(target, &why);
        for (const char* suffix : suffixes) {
            if (state != PathState::absent) break;
            state = path_state(target + suffix, &why);
        }
        if (state == PathState::unknown) {
            error = "cannot examine " + target + ": " + why;
            return std::nullopt;
        }
        if (state == PathState::absent) break;
    }
    // rename replaces an existing target without a word, hence the search for a free name. When
    // this first rename fails, nothing has moved yet.
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    for (const char* suffix : suffixes) {
        const std::string from = path + suffix;
        // A companion that cannot be examined is not skipped: its rename is tried, so that the
        // failure is reported.
        if (path_state(from) == PathState::absent) continue;
        if (std::rename(from.c_str(), (target + suffix).c_str()) != 0 && error.empty())
            error = "could not move " + from + ": " + std::strerror(errno);
    }
    // Synced even when a companion stayed behind, since the main file has its new name by now.
    sync_folder_of(path);
    if (!error.empty()) return std::nullopt;
    return target;
}

bool read_small_file(const std::string& path, std::size_t max_bytes, std::string& out, std::string& error,
                     bool* absent) {
    if (absent) *absent = false;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (absent && errno == ENOENT) *absent = true;
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Examined through the open descriptor, so the file checked is the one that is read, even if
    // the path is given to another meanwhile.
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        error = "it is a folder, not a file";
        ok = false;
    } else if (!S_ISREG(st.st_mode)) {
        error = "it is not a regular file";
        ok = false;
    } else if (static_cast<std::size_t>(st.st_size) > max_bytes) {
        error = "it is larger than " + std::to_string(max_bytes) + " bytes";
        ok = false;
    }
    std::string text;
    if (ok) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        // The file may grow while it is read: read up to the limit, never past it.
        for (;;) {
            // A full buffer does not prove the end of the file. With 100 bytes and a limit of
            // 10000, the first read fills the buffer, it grows to 4196, and the next read returns
            // 0 and ends the loop. With a limit of 100 it stops without that read.
            if (got == text.size()) {
                if (text.size() >= max_bytes) break;
                text.resize(std::min(max_bytes, text.size() + 4096));
            }
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    // The caller's string changes only on success.
    if (ok) out = std::move(text);
    return ok;
}

bool write_whole_file(const std::string& path, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure; otherwise the loop could spin without progress.
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing could be written";
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The descriptor is closed in any case, but an earlier write error keeps its place in the
    // message.
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

FolderLock::FolderLock(const std::string& folder, std::string_view file_name)
    : path_((folder.empty() ? std::string(".") : folder) + "/" + std::string(file_name)) {
    // Read-only is enough for flock, and opens a lock file another user made
    // in a folder both may use.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    int rc;
    do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::held;
        return;
    }
    // flock belongs to the open file, not to the process: a second FolderLock on the same folder
    // in this process ends here too.
    if (errno == EWOULDBLOCK) {
        state_ = State::taken;
    } else {
        error_ = std::strerror(errno);
    }
    ::close(fd_);
    // Keeps the destructor from closing this number again, which may belong to another file by
    // then.
    fd_ = -1;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
