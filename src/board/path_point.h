#pragma once
// A cell of the board: a point where pawns stand, with the list of the pawns
// on it in order of arrival. Each match has its own cell type (holding its own
// pawn type); both are this template.
#include <algorithm>
#include <vector>

#include "engine/engine.h"

namespace board {

template <typename Pawn>
class Cell : public engine::Component {
public:
    std::vector<Pawn*> pieces;

    void add(Pawn* p) { pieces.push_back(p); }
    void remove(Pawn* p) {
        auto it = std::find(pieces.begin(), pieces.end(), p);
        if (it != pieces.end()) pieces.erase(it);
    }
    int count() const { return static_cast<int>(pieces.size()); }
    Pawn* at(int k) const { return pieces[static_cast<std::size_t>(k)]; }
    engine::Vec2 world_xy() const { return object().world_position(); }
    float local_depth() const { return object().depth; }
    float world_depth() const { return object().world_depth(); }
};

// The scene's one path holder: the common path and the four home columns
// (by board position: red_path_points is board position 0's, whatever its colour).
template <typename CellT>
class PathHolder : public engine::Component {
public:
    std::vector<CellT*> common_path_points;   // 52
    std::vector<CellT*> red_path_points;      // 6 each, index 5 is home
    std::vector<CellT*> green_path_points;
    std::vector<CellT*> yellow_path_points;
    std::vector<CellT*> blue_path_points;

    std::vector<CellT*>* home_column(int board_position) {
        switch (board_position) {
            case 0: return &red_path_points;
            case 1: return &green_path_points;
            case 2: return &yellow_path_points;
            case 3: return &blue_path_points;
            default: return nullptr;
        }
    }
};

}  // namespace board
