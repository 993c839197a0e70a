#pragma once
// Pawns put straight onto a place of the board, as if they had walked there,
// and the board read into and rebuilt from a saved match. Written once over
// the controller and pawn types of both matches; `total` names the pawn's
// field of steps since leaving base.
#include <algorithm>
#include <string>

#include "board/board_layout.h"
#include "board/saved_match.h"

namespace board {

// The cell a pawn stands on, or nullptr (in base).
template <typename Holder, typename Pawn>
auto* cell_holding(Holder& holder, const Pawn* pawn) {
    using CellPtr = std::remove_reference_t<decltype(holder.common_path_points.front())>;
    auto holds = [&](CellPtr c) { return std::find(c->pieces.begin(), c->pieces.end(), pawn) != c->pieces.end(); };
    for (CellPtr c : holder.common_path_points)
        if (holds(c)) return c;
    for (int p = 0; p < 4; ++p)
        for (CellPtr c : *holder.home_column(p))
            if (holds(c)) return c;
    return CellPtr{nullptr};
}

// Puts the pawn of `player` (id) and `k` at `total`: its place, the end of
// its cell's list, its `destination` entry (-1 for 0) and its home-column flag.
template <typename Controller, typename Pawn>
bool place_pawn(Controller& gm, Pawn* pawn, int Pawn::*total_of, int player, int k, int total, std::string& error) {
    if (!pawn) { error = "no pawn " + std::to_string(player) + " " + std::to_string(k); return false; }
    auto* holder = pawn->path_holder();
    const int position = gm.board_position_of(player);
    if (!holder || position < 0) { error = "the match has no board yet"; return false; }
    if (auto* before = cell_holding(*holder, pawn)) pawn->leave_cell(before);
    const int m = kInitialIndex[position];
    pawn->*total_of = total;
    gm.destination[player - 1][k] = total == 0 ? -1 : total;
    pawn->first_move_in_different_path = total <= 51;
    pawn->anim->set_bool("idle2", false);
    if (total == 0) {
        pawn->my_current_position = m;
        pawn->put_on_base_spot();
        return true;
    }
    const bool home = total > 51;
    pawn->my_current_position = home ? total - 52 : (m + total + kCommonCells) % kCommonCells;
    auto* cell = home ? (*holder->home_column(position))[pawn->my_current_position]
                      : holder->common_path_points[pawn->my_current_position];
    cell->add(pawn);
    pawn->place_at(cell->world_xy(), cell->local_depth());
    pawn->draw_crowd(cell, home);
    return true;
}

// The board's part of a save: every pawn's total and each cell's pawns in order.
template <typename Controller, typename Pawn>
void snapshot_board(const Controller& gm, int Pawn::*total_of, SavedMatch& out) {
    out.cells.clear();
    const Pawn* any = gm.parentPlayer2[gm.my_player_id - 1][0];
    for (int p = 1; p <= 4; ++p)
        for (int k = 0; k < 4; ++k)
            if (const Pawn* pawn = gm.parentPlayer2[p - 1][k]) {
                out.totals[p - 1][k] = pawn->*total_of;
                const engine::Vec2 w = pawn->object().world_position();
                out.looks[p - 1][k] = {w.x, w.y, pawn->object().depth, pawn->anim && pawn->anim->get_bool("idle2") ? 1.0f : 0.0f};
            }
    if (!any || !any->path_holder()) return;
    auto note = [&](const std::string& name, const auto* cell) {
        if (cell->pieces.empty()) return;
        auto& pawns = out.cells.emplace_back(name, std::vector<std::array<int, 2>>{}).second;
        for (const auto* pawn : cell->pieces) pawns.push_back({pawn->player_type, pawn->my_id});
    };
    auto& holder = *any->path_holder();
    for (std::size_t i = 0; i < holder.common_path_points.size(); ++i) note("c" + std::to_string(i), holder.common_path_points[i]);
    for (int position = 0; position < 4; ++position) {
        const auto& column = *holder.home_column(position);
        for (std::size_t i = 0; i < column.size(); ++i)
            note("h" + std::to_string(position) + "_" + std::to_string(i), column[i]);
    }
}

// Rebuilds the board of a save: every pawn back to base, then each cell's
// pawns placed in their saved order, so the crowds and who stands first
// (which a capture reads) come back as they were.
template <typename Controller, typename Pawn>
bool restore_board(Controller& gm, int Pawn::*total_of, const SavedMatch& saved, std::string& error) {
    for (int p = 1; p <= 4; ++p)
        for (int k = 0; k < 4; ++k)
            if (!place_pawn(gm, gm.parentPlayer2[p - 1][k], total_of, p, k, 0, error)) return false;
    for (const auto& [name, pawns] : saved.cells)
        for (const auto& [p, k] : pawns)
            if (!place_pawn(gm, gm.parentPlayer2[p - 1][k], total_of, p, k, saved.totals[p - 1][k], error)) return false;
    for (int p = 1; p <= 4; ++p)
        for (int k = 0; k < 4; ++k) {
            const auto& look = saved.looks[p - 1][k];
            Pawn* pawn = gm.parentPlayer2[p - 1][k];
            pawn->place_at({look[0], look[1]}, look[2]);
            pawn->anim->set_bool("idle2", look[3] != 0);
        }
    return true;
}

}  // namespace board
