#pragma once
// A first match teaches itself, alike in both matches: until the player has
// rolled once, the dice they may tap pulses with a pointing hand beside it;
// until they have moved once, each glowing pawn carries the same hand. Each
// step, once done by the player's own tap, is kept in the preference store
// (under the keys handed in), so the hint does not come back.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace board {

class FirstMatchHints : public engine::Component {
public:
    FirstMatchHints(std::string rolled_key, std::string moved_key)
        : rolled_key_(std::move(rolled_key)), moved_key_(std::move(moved_key)) {}
    const char* type_name() const override { return "FirstMatchHints"; }

    // The dice container a person may tap to roll now (nullptr: none).
    std::function<engine::Object*()> dice_to_roll;
    // The pawns of the seat on turn when a person plays it (empty otherwise).
    std::function<std::array<engine::Object*, 4>()> person_pawns;
    engine::Object* dice = nullptr;   // the rolling dice: "animate" once a roll has begun

    void start() override;
    void update() override;
    void dump(nlohmann::json& out) const override;

    engine::Object* dice_glow = nullptr;
    engine::Object* dice_hand = nullptr;
    std::array<engine::Object*, 4> pawn_hand{};

private:
    void learnt(const std::string& key, bool& flag);

    std::string rolled_key_, moved_key_;
    bool rolled_ = false, moved_ = false;
    bool dice_hinted_ = false, pawns_hinted_ = false;   // in the frame before
    std::array<engine::Object*, 4> hinted_pawns_{};
    int roll_tap_frames_ = 0, move_tap_frames_ = 0;   // frames left in which a tap's roll or move may begin
};

// The hint's objects and its component, on an object of its own.
FirstMatchHints& build_first_match_hints(engine::Scene& s, const std::string& rolled_key, const std::string& moved_key);

}  // namespace board
