/*
 * Turns what start-up found out about the stored files into sentences, and shows them to the
 * player as timed notes. The static builder makes the list, which the constructor takes in; the
 * per-frame update then joins it into a single note once the Home scene is loaded. Later updates
 * watch the preferences and the history database for trouble during the run. Flags and a counter
 * keep a notice from being repeated every frame.
 */
#include "app/storage_notices.h"
#include "screen/program_settings.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "lang/language.h"
#include "records/database_manager.h"

std::vector<std::string> StorageNotices::messages_at_start(engine::Engine& engine, const std::string& history_set_aside,
                                                          int settled, const std::string& saved_match_set_aside) {
    std::vector<std::string> out;
    if (!engine.prefs().set_aside_path().empty()) {
        if (engine.prefs().kept_from_damaged() > 0)
            out.push_back(lang::tr("Your saved balance and levels were damaged; the file has been put aside and every "
                                   "value it still held has been kept."));
        else
            out.push_back(lang::tr("Your saved balance and levels were damaged and have been put aside; they start afresh."));
    }
    if (settled > 0)
        out.push_back(settled == 1 ? lang::tr("The result of your last match had not reached your balance; it has been added now.")
                                   : lang::tr("Results of your last matches had not reached your balance; they have been added now."));
    if (!history_set_aside.empty())
        out.push_back(lang::tr("Your match history was damaged and has been put aside; a new history begins."));
    if (!saved_match_set_aside.empty()) out.push_back(lang::tr(kSavedMatchSetAside));
    if (!program_settings(engine).problems.empty())
        out.push_back(lang::tr("Some settings could not be read; they keep their usual values."));
    return out;
}

// The failure count is taken here as a baseline, so only history writes that fail after
// construction count as trouble.
StorageNotices::StorageNotices(std::vector<std::string> at_start)
    : at_start_(std::move(at_start)), failed_writes_before_(DatabaseManager::getInstance().failed_writes()) {}

bool StorageNotices::cannot_save() const {
    return !engine().prefs().persistent() || DatabaseManager::getInstance().failed_writes() > failed_writes_before_;
}

void StorageNotices::update() {
    engine::Engine& e = engine();
    // Until Home is loaded, control falls through to the checks below, so a storage failure may be
    // told first; the flag then keeps it out of the start note.
    if (!start_shown_ && e.find_scene("Home")) {
        start_shown_ = true;
        std::vector<std::string> lines = at_start_;
        if (cannot_save() && !told_cannot_save_) {
            told_cannot_save_ = true;
            lines.push_back(kCannotSave);
        }
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
        if (!text.empty()) {
            engine::warn("Told the player: ", text);
            e.show_note(text, kSeconds);
        }
        // Leaves the later checks to the next frame, so they add no second note in this one.
        return;
    }
    if (!told_cannot_save_ && cannot_save()) {
        told_cannot_save_ = true;
        engine::warn("Told the player: ", kCannotSave);
        e.show_note(kCannotSave, kSeconds);
    }
    // Compares counts: going from 0 to 2 between frames gives one note and stores 2. While
    // preferences are not persistent nothing is stored, so the notice waits rather than being
    // lost.
    if (const int reopened = e.prefs().reopened(); reopened > reopened_told_ && e.prefs().persistent()) {
        reopened_told_ = reopened;
        engine::warn("Told the player: ", kReopened);
        e.show_note(lang::tr(kReopened), kSeconds);
    }
}

void StorageNotices::dump(nlohmann::json& out) const {
    out["start_shown"] = start_shown_;
    out["told_cannot_save"] = told_cannot_save_;
}
