// The log file: every line with its kind, bounded in size, and the lines still
// captured for the tests while it is kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"

using namespace engine;

namespace {

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) / ("ludo-log-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        stop_keeping_log();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(LogFileTest, KeepsEveryLineWithItsKindAndTheCapturesStillHearThem) {
    const auto path = dir_ / "ludo.log";
    std::string why;
    ASSERT_TRUE(keep_log_in(path.string(), false, &why)) << why;
    LogCapture capture;
    log("turn:", 3, " six:", true);
    warn("cannot write ", "prefs.db");
    const std::string text = read(path);
    EXPECT_EQ(text.rfind("--- ", 0), 0u) << text;
    EXPECT_NE(text.find(" INFO  turn:3 six:True\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" WARN  cannot write prefs.db\n"), std::string::npos) << text;
    EXPECT_TRUE(capture.contains("turn:3 six:True"));
    EXPECT_TRUE(capture.contains("cannot write prefs.db"));
}

// However long the program runs, the file and the one before it stay under
// twice the limit, and the newest lines are in the file.
TEST_F(LogFileTest, StaysBoundedByMovingAFullFileAside) {
    const auto path = dir_ / "ludo.log";
    constexpr std::size_t limit = 4096;
    ASSERT_TRUE(keep_log_in(path.string(), false, nullptr, limit));
    for (int i = 0; i < 1000; ++i) log("line ", i, " of a long run");
    EXPECT_LT(std::filesystem::file_size(path), limit + 100);
    EXPECT_LT(std::filesystem::file_size(path.string() + ".1"), limit + 100);
    EXPECT_NE(read(path).find("line 999 of a long run\n"), std::string::npos);
    // A start finds the full file of the run before and begins a new one.
    ASSERT_TRUE(keep_log_in(path.string(), false, nullptr, 100));
    log("next run");
    EXPECT_EQ(read(path).find("line 999"), std::string::npos);
    EXPECT_NE(read(path.string() + ".1").find("line 999 of a long run\n"), std::string::npos);
}

TEST_F(LogFileTest, AFolderThatCannotTakeTheFileSaysWhy) {
    std::string why;
    EXPECT_FALSE(keep_log_in((dir_ / "missing" / "ludo.log").string(), false, &why));
    EXPECT_FALSE(why.empty());
    LogCapture capture;
    log("still captured");
    EXPECT_TRUE(capture.contains("still captured"));
}
