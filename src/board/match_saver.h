#pragma once
// The saver of a match scene. Each frame it asks its match whether it stands
// at a quiet point, and if so saves it: once when a turn has been handed
// over, and while the seat on turn waits for a person, every ten seconds of
// the turn timer, and when the game is hidden or closed (so that the time
// left is kept without a write a second). A match that ends, or is left for
// another screen, leaves no save; one that the program closes in the middle,
// however it is closed, keeps it.
//
// A resumed match is rebuilt here too: the match scene is built and set up as
// any new one, and the saver, which starts after its controller, hands the
// save to the controller before the first frame of play.
#include <optional>
#include <string>

#include "board/saved_match.h"
#include "engine/engine.h"

namespace board {

// What a match controller offers its saver.
class SavableMatch {
public:
    virtual ~SavableMatch() = default;
    // The turn has been handed over and no roll, walk, walk back or search is under way.
    virtual bool at_quiet_point() const = 0;
    // The seat on turn is played by a person (its timer's seconds are saved as they pass).
    virtual bool person_on_turn() const = 0;
    virtual bool match_over() const = 0;
    // The turn timer now running (a new one starts with each turn) and its seconds gone.
    virtual engine::SequenceId running_turn_timer() const = 0;
    virtual float turn_seconds_gone() const = 0;
    // The controller's part of a save, and the rebuild from one (false with the reason).
    virtual void snapshot(SavedMatch& out) const = 0;
    virtual bool restore(const SavedMatch& saved, std::string& error) = 0;
};

class MatchSaver : public engine::Component {
public:
    // The save that Resume chose, rebuilt by the next match scene that starts.
    static inline std::optional<SavedMatch> pending;
    // Off for runs whose matches nobody resumes (the simulator): no save is
    // written, and none is removed.
    static inline bool saving = true;

    MatchSaver(SavableMatch& match, std::string scene) : match_(match), scene_(std::move(scene)) {}
    const char* type_name() const override { return "MatchSaver"; }
    void start() override;
    void update() override;
    void on_destroy() override;
    void on_application_pause(bool paused) override;
    void on_application_quit() override;
    void dump(nlohmann::json& out) const override;

    // Writes the save now (the match must stand at a quiet point).
    void save();
    int turn() const { return turn_; }

private:
    SavableMatch& match_;
    std::string scene_;
    int turn_ = 0;                    // hand-overs since the match began
    engine::SequenceId timer_ = 0;    // the turn timer of the last hand-over seen
    // A person's running turn is saved at most this often (seconds of the turn timer).
    static constexpr int kTurnSecondsBetweenSaves = 10;
    void save_if_time_moved();

    int saved_second_ = -1;           // the timer's whole second at the last save
    int saves_ = 0;
    bool ended_ = false;
    bool quiet_ = false;              // the match stood at a quiet point at the last update
};

}  // namespace board
