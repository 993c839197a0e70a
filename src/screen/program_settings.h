#pragma once
// Settings of the program: links, the probe page, advertisement ids, bet
// limits. Defaults live here; `settings.json` in the data folder overrides any
// of them. A key with a value of the wrong type keeps its default and is named
// in `problems`, so the game can tell the player once.
#include <cstddef>
#include <string>
#include <vector>

namespace engine { class Engine; }

struct ProgramSettings {
#if defined(__EMSCRIPTEN__)
    std::string store_link;   // in the browser none unless named: Share gives the page's address, ads open nothing
#else
    std::string store_link = "https://play.google.com/store/apps/details?id=com.example.ludo";
#endif
    std::string help_video_link = "https://www.youtube.com/results?search_query=how+to+play+ludo";
    std::string mail_address = "support@example.com";
#if defined(__EMSCRIPTEN__)
    std::string probe_url = "probe";   // in the browser: the page's own server (a page may fetch no other)
#else
    std::string probe_url = "https://www.google.com/generate_204";
#endif
    std::string ads_fill = "fill";                       // "fill", "no-fill" or "error"
    std::string ads_app_id = "test-app~0000000000";
    std::string ad_unit_banner = "test-banner/0000000000";
    std::string ad_unit_interstitial = "test-interstitial/0000000000";
    std::string ad_unit_rewarded = "test-rewarded/0000000000";
    double bet_min = 50;
    double bet_max = 1000;
    // The room server of online play. In the browser a path (or nothing) names
    // the page's own host: ws(s)://location.host/online.
#if defined(__EMSCRIPTEN__)
    std::string online_server = "/online";
#else
    std::string online_server = "ws://127.0.0.1:8765/";
#endif
    std::string player_activity_class = "com.oruk.imagepickerlibrary.CustomPlayerActivity";

    std::vector<std::string> problems;                   // what could not be read, for the player

    static constexpr std::size_t kMaxBytes = 1024 * 1024;   // a larger file is refused

    // Reads `path` when it exists; a missing file gives the defaults silently.
    static ProgramSettings load(const std::string& path);
    // The settings a file's text gives; `name` is how problems name the file.
    static ProgramSettings parse(const std::string& text, const std::string& name);
};

// The settings of the running program, kept with its engine (the defaults
// until the program loads its file into them).
ProgramSettings& program_settings(engine::Engine& engine);
