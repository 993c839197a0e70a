/*
 * Reads and writes whole files, runs SQL on a SQLite file, runs shell commands and counts this
 * process's descriptors through Linux's /proc. The helpers share no state, and each gives up what
 * it opened before it returns. query, quick_check and shell report failure in their result
 * (nullopt, a text in parentheses, status -1), so the caller has to look at it.
 */
#pragma once
// Helpers of the records tests: a temporary folder of the test's own and a
// few direct looks into SQLite files, past the code under test.
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace records_test {

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Rows of `sql` on a connection of the test's own, columns joined with "|";
// nullopt when SQLite fails.
inline std::optional<std::vector<std::string>> query(const std::string& db_path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::optional<std::vector<std::string>> rows;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            std::vector<std::string> out;
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    if (i > 0) row += "|";
                    // A NULL column adds nothing between its separators, so 1, NULL, 2 reads as
                    // "1||2".
                    if (auto* t = sqlite3_column_text(stmt, i)) {
                        row.append(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt, i));
                    }
                }
                out.push_back(row);
            }
            // Rows read before an error are dropped; an empty list means the statement ran to its
            // end and gave none.
            if (rc == SQLITE_DONE) rows = std::move(out);
        }
        sqlite3_finalize(stmt);
    }
    // A failed open can still leave a handle to release, so this stands outside the branch.
    sqlite3_close_v2(db);
    return rows;
}

inline std::string quick_check(const std::string& db_path) {
    auto rows = query(db_path, "PRAGMA quick_check");
    if (!rows) return "(SQLite failed)";
    return rows->empty() ? "(no answer)" : rows->front();
}

struct ShellResult {
    int status = -1;
    std::string output;
};

inline ShellResult shell(const std::string& command) {
    ShellResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) result.output.append(buf, n);
    // This is a wait status, not the bare exit code: on Linux, exit 3 arrives as 768.
    result.status = ::pclose(pipe);
    return result;
}

// How many descriptors of this process are open on `path`.
inline int open_descriptors_on(const std::string& path) {
    std::error_code ec;
    const auto target = std::filesystem::weakly_canonical(path, ec);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link_ec;
        // The kernel's links hold resolved paths, hence the canonical target above.
        if (std::filesystem::read_symlink(entry.path(), link_ec) == target) ++count;
    }
    return count;
}

}  // namespace records_test
