#pragma once
// What the player is told about the game's own files: a damaged preference or
// history file that was set aside at start, a settings file that could not be
// read in full, and progress that cannot be saved. The start-up messages are
// shown once, on the home screen; that progress cannot be saved is said once
// in the run, when it first shows (at start, or when a write fails later).
// Lives in the overlay, so no scene change ends it.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "lang/language.h"

class StorageNotices : public engine::Component {
public:
    static constexpr const char* kCannotSave =
        "Progress cannot be saved on this device (its storage cannot be written). The game plays on.";
    static constexpr double kSeconds = 6.0;

    explicit StorageNotices(std::vector<std::string> at_start);
    const char* type_name() const override { return "StorageNotices"; }
    void update() override;
    void dump(nlohmann::json& out) const override;

    // The messages of a run's start, for the files as the engine found them.
    // `settled`: match results the balance took over from the history at this start.
    static std::vector<std::string> messages_at_start(engine::Engine& engine, const std::string& history_set_aside,
                                                      int settled = 0, const std::string& saved_match_set_aside = "");
    static constexpr const char* kReopened =
        N_("The game's data folder was replaced while it ran; your balance and levels have been saved into it again.");
    static constexpr const char* kSavedMatchSetAside =
        N_("Your unfinished match could not be read and has been put aside; a new match can begin.");

private:
    bool cannot_save() const;

    std::vector<std::string> at_start_;
    bool start_shown_ = false;
    bool told_cannot_save_ = false;
    int failed_writes_before_ = 0;   // of the history, before this run
    int reopened_told_ = 0;          // reopenings of the preference file already told
};
