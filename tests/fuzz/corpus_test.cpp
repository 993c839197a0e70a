// Every input of the fuzzing corpus (tests/fuzz/corpus), once, in the normal
// suite: the inputs that once found faults and the seeds of each reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_inputs.h"
#include "online_message_input.h"

namespace {

void run_corpus(const char* reader, std::string (*input)(const std::uint8_t*, std::size_t)) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(LUDO_CORPUS_DIR) + "/" + reader)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        EXPECT_EQ(input(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "") << entry.path();
        ++files;
    }
    EXPECT_GT(files, 10) << "the corpus of the " << reader << " reader is missing";
}

TEST(FuzzCorpus, EveryScriptInputKeepsTheGameSound) { run_corpus("script", fuzz::script_input); }

TEST(FuzzCorpus, EverySettingsInputGivesUsableSettings) { run_corpus("settings", fuzz::settings_input); }

TEST(FuzzCorpus, EverySavedMatchInputIsRefusedOrResumesSoundly) { run_corpus("saved_match", fuzz::saved_match_input); }

TEST(FuzzCorpus, EveryOnlineMessageInputIsAnsweredSoundly) { run_corpus("online_message", fuzz::online_message_input); }

}  // namespace
