/*
 * Turns a JSON settings file into ProgramSettings, starting from the defaults and replacing them
 * key by key. load fetches the text and hands it to parse, which reads the fields, then checks the
 * bet limits and the advertisement mode. Bad content does not stop the program here: it is added
 * to `problems` and logged, and the affected settings fall back to their defaults.
 */
#include "screen/program_settings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"

using engine::warn;

namespace {
// Leaves `field` untouched unless the key holds the right type, so its default survives. A missing
// key is silent; a null, or a quoted "75" for a numeric field, is reported.
template <typename T>
void read(const nlohmann::json& j, const char* key, T& field, std::vector<std::string>& problems) {
    if (!j.contains(key)) return;
    const auto& v = j.at(key);
    if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string()) { field = v.get<std::string>(); return; }
    } else {
        if (v.is_number()) { field = v.get<T>(); return; }
    }
    problems.push_back(std::string("setting \"") + key + "\" has the wrong type; using the default");
}
}  // namespace

ProgramSettings ProgramSettings::load(const std::string& path) {
    ProgramSettings s;
    // Only a regular file of a sensible size is read: a folder, a FIFO or a
    // device in its place is named and the defaults kept.
    std::string text, why;
    bool absent = false;
    if (!engine::read_small_file(path, kMaxBytes, text, why, &absent)) {
        if (absent) return s;
        s.problems.push_back("settings file " + path + " cannot be read (" + why + "); using the defaults");
        warn(s.problems.back());
        return s;
    }
    return parse(text, path);
}

ProgramSettings ProgramSettings::parse(const std::string& text, const std::string& name) {
    ProgramSettings s;
    // With exceptions switched off, malformed text comes back as a discarded value, handled below
    // together with valid JSON that is not an object, such as a list.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        s.problems.push_back("settings file " + name + " is not a JSON object; using the defaults");
        warn(s.problems.back());
        return s;
    }
    read(j, "store_link", s.store_link, s.problems);
    read(j, "help_video_link", s.help_video_link, s.problems);
    read(j, "mail_address", s.mail_address, s.problems);
    read(j, "probe_url", s.probe_url, s.problems);
    read(j, "ads_fill", s.ads_fill, s.problems);
    read(j, "ads_app_id", s.ads_app_id, s.problems);
    read(j, "ad_unit_banner", s.ad_unit_banner, s.problems);
    read(j, "ad_unit_interstitial", s.ad_unit_interstitial, s.problems);
    read(j, "ad_unit_rewarded", s.ad_unit_rewarded, s.problems);
    read(j, "bet_min", s.bet_min, s.problems);
    read(j, "bet_max", s.bet_max, s.problems);
    read(j, "online_server", s.online_server, s.problems);
    read(j, "player_activity_class", s.player_activity_class, s.problems);
    // The bet limits are whole-dollar amounts a float holds exactly, the lower first.
    auto sane = [](double v) { return std::isfinite(v) && v >= 0 && v <= 1e7; };
    const ProgramSettings defaults;
    // The two limits stand or fall together: a file with just bet_min 2000 exceeds the default
    // bet_max of 1000, so both return to 50 and 1000.
    if (!sane(s.bet_min) || !sane(s.bet_max) || s.bet_min > s.bet_max) {
        s.problems.push_back("settings \"bet_min\" and \"bet_max\" must be amounts from 0 to 10000000, the lower "
                             "first; using the defaults");
        s.bet_min = defaults.bet_min;
        s.bet_max = defaults.bet_max;
    }
    if (s.ads_fill != "fill" && s.ads_fill != "no-fill" && s.ads_fill != "error") {
        s.problems.push_back("setting \"ads_fill\" must be fill, no-fill or error; using fill");
        s.ads_fill = "fill";
    }
    // Logged once here, after all the checks; the early return above warns for itself because it
    // skips this loop.
    for (const auto& p : s.problems) warn(p);
    return s;
}

ProgramSettings& program_settings(engine::Engine& engine) { return engine.service<ProgramSettings>(); }
