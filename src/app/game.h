#pragma once
// The game as a whole: the engine, the run's services, and every scene
// registered by name. Both the windowed program and the headless driver
// start here.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/desktop_ads.h"
#include "ai/dice_roller.h"
#include "engine/engine.h"
#include "lang/language.h"
#include "match_ai/computer_match.h"
#include "screen/game_screen.h"

// Exit status of a headless run in which a write of the game's own files
// (preferences, history) failed: the progress of the run was not all saved.
constexpr int kExitNotSaved = 4;
// Exit status of a run that did not start because another copy of the game
// holds its data folder.
constexpr int kExitFolderInUse = 5;

struct GameOptions {
    engine::EngineConfig engine = game_engine_config();
    bool dev = false;              // development run: no advertisements
    std::uint64_t seed = 0;
    bool seeded = false;
    std::optional<lang::Language> language;   // --language: for this run only
    std::string first_scene;   // the scene opened first, when not the home screen's
};

// The language a run speaks: the one asked for on the command line; else the
// stored choice; else English in a headless run (its dumps stay repeatable);
// else, at the first start, the first of the system's preferred locales the
// game speaks (or English), which is then stored.
struct LanguageChoice { lang::Language language; bool store; };
LanguageChoice choose_language(std::optional<lang::Language> asked, const std::optional<std::string>& stored, bool headless,
                               const std::function<std::vector<std::string>()>& system_locales);

class Game {
public:
    explicit Game(GameOptions options);
    ~Game();

    engine::Engine& engine() { return *engine_; }
    ai::DiceRoller& dice() { return dice_; }
    const std::vector<int>& sound_sources() const { return sounds_; }
    // The run's advertisements (the game's own, on the desktop), made on first use.
    ads::AdsSdk& ads() {
        if (!ads_) ads_ = std::make_unique<ads::DesktopAds>(*engine_);
        return *ads_;
    }

    // The scene a run opens on when none is named.
    std::string first_scene() const;
    // Loads a scene at once (not at the end of a frame) and runs its first frame.
    void open(const std::string& scene);

    // Writes of the preference store and the history that failed in this run.
    int failed_writes() const;

private:
    void set_language();
    void install_device_bridge();
    void register_scenes();
    void add_dump_extensions();

    GameOptions options_;
    std::unique_ptr<engine::Engine> engine_;
    ai::DiceRoller dice_;
    std::vector<int> sounds_;
    std::unique_ptr<ads::DesktopAds> ads_;   // declared after engine_, so it goes first
    int history_failed_before_ = 0;
};
