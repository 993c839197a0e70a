#pragma once
// What just happened in a match, shown for a moment where the player looks,
// alike in both matches: a capture flashes on its cell and a callout names
// whose pawn goes home; a lost turn says why beside the seat's panel ("Third
// six: turn lost", "No move"); a seat that has finished wears its place on a
// medal where its dice stood, and its panel is veiled; a person's win ends in
// confetti over the game-over panel. The controllers call capture(),
// lost_turn() and celebrate(); the places are read from `place_at` each frame.
#include <array>
#include <functional>
#include <string>

#include "engine/engine.h"

namespace board {

class MatchMoments : public engine::Component {
public:
    static constexpr double kCalloutSeconds = 1.8;
    static constexpr double kFlashSeconds = 0.7;
    static constexpr double kCelebrationSeconds = 3.0;

    const char* type_name() const override { return "MatchMoments"; }

    // A pawn captured on the cell at `cell` (world position); `whose` names
    // the seat it belongs to, as its panel does.
    void capture(engine::Vec2 cell, const std::string& whose);
    // The seat at `board_position` loses its turn: a third six in a row, or no move.
    void lost_turn(int board_position, bool third_six);
    // Confetti over the screen, as soon as no advertisement covers it.
    void celebrate();

    // The finishing place (1, 2, 3) of the seat at a board position, 0 while it plays.
    std::function<int(int board_position)> place_at;

    void update() override;
    void dump(nlohmann::json& out) const override;

    engine::Object* callout = nullptr;
    engine::Object* callout_text = nullptr;
    engine::Object* flash = nullptr;
    engine::Object* confetti = nullptr;
    std::array<engine::Object*, 4> medal{};           // by board position
    std::array<engine::Object*, 4> medal_text{};
    std::array<engine::Object*, 4> finished_veil{};

private:
    // The callout with `text`, centred at a point of the screen (pixels).
    void say(const std::string& text, engine::Vec2 screen_px);
    engine::Sequence hide_after(engine::Object* o, double seconds);
    bool covered_by_overlay() const;

    engine::SequenceId callout_hide_ = 0, flash_hide_ = 0, confetti_hide_ = 0;
    std::array<int, 4> shown_place_{};
    bool celebration_due_ = false;
};

// The objects of the moments and their component, on an object of its own.
MatchMoments& build_match_moments(engine::Scene& s);

// A finishing place as the language writes it short: "1st", "2nd", "3rd", "4th".
std::string place_word(int place);
// The medal picture of a place: gold, silver, bronze, then slate.
std::string medal_picture(int place);

}  // namespace board
