#pragma once
// Runs a headless script: one command a line (tap, tap_pawn, tap_at, back,
// type, wait, dice, place, pref, pref_text, scene, screenshot, dump, the
// online room's online_drop, online_offline, online_online and online_wait, # ...).
// A line that cannot be run stops the script with a message naming the line.
#include <cstddef>
#include <string>

class Game;

struct ScriptResult {
    bool ok = true;
    std::string error;   // "script.txt:7: no object named \"foo\""
    bool stopped = false;   // the game was asked to quit before the last line
};

// Scripts are read whole; a larger file is refused.
constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;

ScriptResult run_script_file(Game& game, const std::string& path);
// Bounds of a run of a script, for runs that must stay short and inside
// their folder (the fuzzing of the reader): virtual seconds all its waits may
// take together, and whether screenshot and dump may write files.
struct ScriptLimits {
    double total_wait_seconds = -1;   // < 0: no bound beyond a wait's own
    bool write_files = true;
};

ScriptResult run_script_text(Game& game, const std::string& text, const std::string& name,
                             const ScriptLimits& limits = {});

// Shared by the command line and the script: write a dump or a screenshot.
// Every write is checked; false with the reason in `error`.
bool write_dump(Game& game, const std::string& path, std::string* error = nullptr);
bool write_screenshot(Game& game, const std::string& path, std::string* error = nullptr);
