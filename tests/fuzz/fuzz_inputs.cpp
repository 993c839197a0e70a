#include "fuzz_inputs.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string_view>

#include "../robustness/robust_support.h"
#include "app/script_runner.h"
#include "screen/program_settings.h"

namespace fuzz {

namespace {

// One game for the whole run, made again when an input quit it.
Game& game() {
    static std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ludo-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        robust::write_file(pattern + "/settings.json", R"({"probe_url": "http://127.0.0.1:9/"})");
        return pattern;
    }();
    static std::unique_ptr<Game> g;
    if (!g || g->engine().quit_requested()) {
        engine::set_log_quiet(true);
        g.reset();
        g = std::make_unique<Game>(robust::headless_options(folder, 1));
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
    if (!std::isfinite(s.bet_min) || !std::isfinite(s.bet_max) || s.bet_min < 0 || s.bet_max > 1e7 ||
        s.bet_min > s.bet_max)
        return "unusable bet limits " + std::to_string(s.bet_min) + " - " + std::to_string(s.bet_max);
    if (s.ads_fill != "fill" && s.ads_fill != "no-fill" && s.ads_fill != "error") return "ads_fill " + s.ads_fill;
    for (const std::string& p : s.problems)
        if (p.empty()) return "a problem with no words";
    return "";
}

}  // namespace fuzz
