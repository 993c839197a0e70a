#pragma once
// The objects both match scenes share: the board picture and its cells, the
// pawns on their base spots, the four player panels with their dice
// containers, covers and timer bars, the rolling dice, the turn indicator and
// the top strip. The match builders add their own components on top.
#include <array>
#include <vector>

#include "engine/engine.h"

namespace board {

struct MatchBoard {
    engine::Object* board = nullptr;
    engine::Object* pieces = nullptr;                           // carries the ArrayLayout
    std::array<engine::Object*, 4> player_pieces{};             // pawn group by board position
    std::array<std::array<engine::Object*, 4>, 4> pawns{};      // [board position][my_id]
    std::vector<engine::Object*> common_cells;                  // 52
    std::array<std::vector<engine::Object*>, 4> home_cells;     // 6 per board position
    engine::Object* path_holder = nullptr;
    std::array<engine::Object*, 4> container{};                 // by player id - 1
    std::array<engine::Object*, 4> container_position{};        // by board position
    std::array<engine::Object*, 4> disable{};                   // by player id - 1
    engine::Object* dice = nullptr;
    std::array<engine::Object*, 4> user_profile{};              // by board position
    std::array<engine::Object*, 4> profile_pic{};
    std::array<engine::Object*, 4> user_names{};
    std::array<engine::Object*, 4> profile_image{};
    std::array<engine::Object*, 4> progress_bar{};
    engine::Object* turn_indicator = nullptr;
    engine::Object* stake_text = nullptr;
    engine::Object* top_strip = nullptr;
    engine::Object* home_anim = nullptr;
};

MatchBoard build_match_board(engine::Scene& scene);

// Screen position (pixels) of the centre of the player panel at a board position.
engine::Vec2 panel_centre_px(int board_position);

}  // namespace board
