#pragma once
// A computer seat of an online match: the game's own search at the seat's
// level (ai/levels.h), as the match against the computer runs it, choosing
// a pawn for a face the room has already rolled from its seed.
#include <array>
#include <memory>
#include <vector>

#include "ai/dice_roller.h"
#include "ai/live_board.h"
#include "ai/search_board.h"
#include "rules/match_rules.h"

namespace online {

class ComputerSeats {
public:
    ComputerSeats();
    // The pawn seat `m.turn` moves with `face` at `level` (1..3): the search's
    // choice, or, where it names no pawn the rules allow, the time-out's move.
    int choose(const rules::Match& m, int face, int level);

private:
    // The match as the search copies it: each common cell's pawns in arrival order.
    class Board final : public ai::LiveBoard {
    public:
        void show(const rules::Match& m);
        int cell_count() const override { return rules::kCommonCells; }
        int cell_size(int cell) const override { return static_cast<int>(cells_[static_cast<std::size_t>(cell)].size()); }
        ai::LivePawn cell_pawn(int cell, int k) const override {
            return cells_[static_cast<std::size_t>(cell)][static_cast<std::size_t>(k)];
        }
        ai::LivePawn pawn(int seat_row, int k) const override {
            return pawns_[static_cast<std::size_t>(seat_row)][static_cast<std::size_t>(k)];
        }

    private:
        std::array<std::vector<ai::LivePawn>, rules::kCommonCells> cells_;
        std::array<std::array<ai::LivePawn, 4>, 4> pawns_{};
    };

    Board board_;
    ai::DiceRoller dice_{1};
    std::vector<std::unique_ptr<ai::SearchBoard>> searches_;
};

}  // namespace online
