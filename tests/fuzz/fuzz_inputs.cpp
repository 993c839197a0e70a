/*
 * Feeds raw bytes to the script, settings and saved match readers and judges what comes of them.
 * Each entry point returns an empty string when the input was handled soundly, a refusal included,
 * and otherwise words for what went wrong. Scripts and taken saves run in one Game that is kept
 * from input to input, so both open "Home" before they run anything; settings are only parsed and
 * need no game.
 */
#include "fuzz_inputs.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string_view>

#include "../robustness/robust_support.h"
#include "app/script_runner.h"
#include "board/saved_match.h"
#include "board/seating.h"
#include "screen/program_settings.h"

namespace fuzz {

namespace {

// One game for the whole run, made again when an input quit it.
Game& game() {
    static std::string folder = [] {
        // mkdtemp writes the folder's final name over the X's in place, so it needs this writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "ludo-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        robust::write_file(pattern + "/settings.json", R"({"probe_url": "http://127.0.0.1:9/"})");
        return pattern;
    }();
    static std::unique_ptr<Game> g;
    if (!g || g->engine().quit_requested()) {
        engine::set_log_quiet(true);
        // Let go first: assigning alone would build the new game while the old one still lived.
        g.reset();
        g = std::make_unique<Game>(headless_game_options(folder, 1));
    }
    return *g;
}

// "fuzz:N: " and something after it.
bool names_a_line(std::string_view error) {
    constexpr std::string_view kFile = "fuzz:";
    if (error.substr(0, kFile.size()) != kFile) return false;
    std::size_t i = kFile.size();
    const std::size_t digits = i;
    while (i < error.size() && error[i] >= '0' && error[i] <= '9') ++i;
    // "fuzz:12: bad" passes: the digits start at 5, i stops at 7, and text follows the ": ".
    // "fuzz:: bad" has no digits and "fuzz:12: " has nothing after, so both fail.
    return i > digits && error.substr(i, 2) == ": " && error.size() > i + 2;
}

}  // namespace

std::string script_input(const std::uint8_t* data, std::size_t size) {
    Game& g = game();
    g.open("Home");
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ScriptResult r = run_script_text(g, text, "fuzz", ScriptLimits{2.0, false});
    if (!r.ok && !names_a_line(r.error)) return "a refusal that names no line: " + r.error;
    if (r.ok && !r.error.empty()) return "an error beside success: " + r.error;
    return robust::frame_problem(g);
}

std::string settings_input(const std::uint8_t* data, std::size_t size) {
    ProgramSettings s;
    try {
        s = ProgramSettings::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    } catch (const std::exception& e) {
        return std::string("parse threw: ") + e.what();
    }
    // NaN compares false with everything and would slip through the range tests, hence isfinite.
    // Equal limits pass.
    if (!std::isfinite(s.bet_min) || !std::isfinite(s.bet_max) || s.bet_min < 0 || s.bet_max > 1e7 ||
        s.bet_min > s.bet_max)
        return "unusable bet limits " + std::to_string(s.bet_min) + " - " + std::to_string(s.bet_max);
    if (s.ads_fill != "fill" && s.ads_fill != "no-fill" && s.ads_fill != "error") return "ads_fill " + s.ads_fill;
    for (const std::string& p : s.problems)
        if (p.empty()) return "a problem with no words";
    return "";
}

std::string saved_match_input(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<board::SavedMatch> saved;
    std::string why;
    try {
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        // With exceptions off, text that is not JSON comes back discarded, which counts as a sound
        // refusal.
        if (j.is_discarded()) return "";
        saved = board::SavedMatch::from_json(j, &why);
    } catch (const std::exception& e) {
        return std::string("reading threw: ") + e.what();
    }
    if (!saved) return why.empty() ? "a save refused with no reason" : "";
    // Taken: it writes back as itself, and it is a position a match can reach.
    const nlohmann::json written = saved->to_json();
    const auto again = board::SavedMatch::from_json(written, &why);
    // Compared as JSON with the first writing, not with the input, whose spacing may differ.
    if (!again || again->to_json() != written) return "a taken save does not read back as itself: " + why;
    const std::vector<int> seats = board::joining_players(saved->my_player_id, saved->number_of_player);
    int playing = 0;
    // win is indexed by player id less one, and -1 marks a seat still playing. Seats 1 and 3 with
    // only win[0] at -1 give 1, too few for a match.
    for (int id : seats) playing += saved->win[id - 1] == -1;
    if (playing < 2 || saved->win[saved->player_turn - 1] != -1) return "a taken save whose match is over";
    // Resumed in the running game, it plays on soundly.
    Game& g = game();
    g.open("Home");
    g.engine().prefs().set_text(board::SavedMatchStore::kKey, written.dump());
    const ScriptResult r = run_script_text(g, "resume\nwait 2\n", "fuzz", ScriptLimits{2.0, false});
    if (!r.ok) return "a taken save did not resume: " + r.error;
    return robust::frame_problem(g);
}

}  // namespace fuzz
