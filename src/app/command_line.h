#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lang/language.h"

struct CommandLine {
    enum class Mode { Window, Headless, Simulate, Help, Version } mode = Mode::Window;
    std::string data_dir;
    std::optional<std::uint64_t> seed;
    std::string scene;
    std::string room;   // --room CODE: opens Play Online and joins that room
    std::optional<int> color, players, level;
    std::string script, screenshot, dump;
    double after = 0;
    bool dev = false;
    bool verbose = false;   // every line of the log on the terminal too
    std::optional<lang::Language> language;   // for this run; else the stored choice
    int window_width = 540, window_height = 960;
    bool window_given = false;   // headless: the picture is drawn at that size
    // simulate
    int matches = 1;
    std::string human = "first";
    bool json = false;
};

// Parses the arguments after the program name. On a bad command line returns
// nothing and puts one line that says what is wrong into `error`.
std::optional<CommandLine> parse_command_line(int argc, char** argv, std::string& error);
const char* usage_text();

// The level of the computer opponent that the simulated human policy `name`
// ("level2") plays as; 0 when the name is not one of a level (first, random).
int human_policy_level(std::string_view name);
