#include "board/match_saver.h"

#include <cmath>

#include "engine/log.h"

namespace board {

namespace {

engine::Object* seat_object(engine::Scene& scene, const char* what, int position) {
    return scene.find(std::string(what) + std::to_string(position));
}

}  // namespace

void MatchSaver::start() {
    if (!pending || pending->scene != scene_) return;
    const SavedMatch saved = std::move(*pending);
    pending.reset();
    std::string error;
    if (!match_.restore(saved, error)) {
        engine::warn("saved match: could not rebuild it (", error, "); a new match begins");
        return;
    }
    for (int j = 0; j < 4; ++j) {
        if (auto* name = seat_object(scene(), "user_names_", j)) name->set_text(saved.names[j]);
        if (auto* avatar = seat_object(scene(), "profile_pic_", j); avatar && !saved.avatars[j].empty())
            avatar->set_sprite(saved.avatars[j]);
    }
    turn_ = saved.turn;
    timer_ = match_.running_turn_timer();
    saved_second_ = static_cast<int>(std::floor(match_.turn_seconds_gone()));
    engine::log("saved match: resumed at turn ", turn_);
}

void MatchSaver::update() {
    // Once the program is asked to quit, the controller's quit handling stops
    // its match; that is not the match's end, and the save stays.
    if (ended_ || !saving || engine().quit_requested()) return;
    if (match_.match_over()) {
        ended_ = true;
        SavedMatchStore(engine().prefs()).remove();
        return;
    }
    quiet_ = match_.at_quiet_point();
    if (!quiet_) return;
    const engine::SequenceId timer = match_.running_turn_timer();
    const int second = static_cast<int>(std::floor(match_.turn_seconds_gone()));
    if (timer != timer_) {
        timer_ = timer;
        ++turn_;
    } else if (!match_.person_on_turn() || second < saved_second_ + kTurnSecondsBetweenSaves) {
        return;
    }
    saved_second_ = second;
    save();
}

// Hidden or closed at a quiet point, the seconds gone since the last save are kept.
void MatchSaver::save_if_time_moved() {
    if (ended_ || !saving || !quiet_) return;
    const int second = static_cast<int>(std::floor(match_.turn_seconds_gone()));
    if (second == saved_second_) return;
    saved_second_ = second;
    save();
}

void MatchSaver::on_application_pause(bool paused) {
    if (paused && match_.at_quiet_point()) save_if_time_moved();
}

// The controller, earlier in the scene, has already stopped its match for the
// quit; nothing has moved since the last update, which saw whether it was quiet.
void MatchSaver::on_application_quit() { save_if_time_moved(); }

void MatchSaver::save() {
    SavedMatch m;
    m.scene = scene_;
    match_.snapshot(m);
    m.turn = turn_;
    // A seat whose object is missing keeps its default entry.
    for (int j = 0; j < 4; ++j) {
        if (auto* name = seat_object(scene(), "user_names_", j); name && name->text()) m.names[j] = name->text()->text;
        if (auto* avatar = seat_object(scene(), "profile_pic_", j); avatar && avatar->sprite())
            m.avatars[j] = avatar->sprite()->image;
    }
    SavedMatchStore(engine().prefs()).save(m);
    ++saves_;
}

// Left for another screen (the exit panel, the game-over panel's buttons), the
// match is over for good; closed with the program, it waits to be resumed.
void MatchSaver::on_destroy() {
    if (ended_ || !saving || engine().quit_requested() || engine().closing()) return;
    SavedMatchStore(engine().prefs()).remove();
}

void MatchSaver::dump(nlohmann::json& out) const {
    out["turn"] = turn_;
    out["saves"] = saves_;
    out["ended"] = ended_;
}

}  // namespace board
