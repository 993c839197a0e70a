#pragma once
// The grid of pawn objects of a match scene: row = board position, column = my_id.
#include <array>

#include "engine/engine.h"

namespace board {

template <typename Pawn>
struct row_data {
    std::array<Pawn*, 4> parentPlayerPiece{};
};

template <typename Pawn>
class ArrayLayout : public engine::Component {
public:
    const char* type_name() const override { return "ArrayLayout"; }
    std::array<row_data<Pawn>, 4> parentPlayerPieces{};
};

}  // namespace board
