/*
 * Takes a private copy of the live match for one search and decides whether that copy can be
 * searched. begin_search clears the flags, copies cells and pawns, stores the seats, then
 * cross-checks two views of each pawn: its own total and index, and its entry in a cell's list. A
 * mismatch is recorded by mark_broken rather than thrown, and the answer then comes from
 * first_legal_pawn, so the caller still gets a pawn and a die index.
 */
#include "ai/search_board.h"

#include <utility>

#include "ai/dice_sequences.h"

namespace ai {

namespace {

bool in_seat_range(int v) { return v >= 0 && v < 4; }

bool is_initial_index(int v) { return v == -1 || v == 12 || v == 25 || v == 38; }

// The common path cell of a pawn with total 1..51: (m + t) mod 52.
int cell_of(int initial_index, int total) {
    // For example, initial index 38 and total 20 give (38 + 20 + 52) mod 52 = 6, past the wrap
    // after cell 51.
    return (initial_index + total + SearchBoard::length) % SearchBoard::length;
}

std::string pawn_name(int seat_row, int pawn) {
    return "pawn (" + std::to_string(seat_row) + "," + std::to_string(pawn) + ")";
}

// Level 1's line for each entry of the cell that lacks a human pawn's entry.
std::string entry_line(const Entry& entry) {
    return "player type:" + std::to_string(entry[0]) + "Player id" + std::to_string(entry[1]);
}

}  // namespace

SearchBoard::SearchBoard(const LiveBoard& board, DiceRoller& dice, std::span<const int> dice_sequence,
                             std::string file_path, int level, bool print)
    : path_pieces(board),
      dice(dice),
      file_path(std::move(file_path)),
      print(print),
      dice_sequence_(dice_sequence),
      level_(level) {}

// ---- copy, remove, dice ------------------------------------------

void SearchBoard::copy() {
    // 1. The cells, entries in list order. Whatever the live board reports, no
    // more than the 52 cells and 16 entries a cell can hold are read.
    const int live_cells = path_pieces.cell_count();
    // A wrong count is recorded but the copying goes on, so each cell is either refilled or left
    // empty and keeps nothing from the previous search.
    if (live_cells != length) mark_broken("common path cells:" + std::to_string(live_cells));
    for (int i = 0; i < length; ++i) {
        Occupants& occupants = cells[i].occupants;
        occupants.clear();
        if (i >= live_cells) continue;
        const int live_size = path_pieces.cell_size(i);
        for (int j = 0; j < live_size; ++j) {
            if (occupants.full()) {
                mark_broken("cell " + std::to_string(i) + " holds " + std::to_string(live_size) + " pawns");
                break;
            }
            const LivePawn live = path_pieces.cell_pawn(i, j);
            const Entry entry = {live.player_type - 1, live.my_id};
            // Entries later index 4 by 4 arrays by seat row and pawn, so one out of range is
            // dropped as well as reported: player type 5 becomes row 4 and is refused.
            if (!in_seat_range(entry[0]) || !in_seat_range(entry[1])) {
                mark_broken("cell " + std::to_string(i) + " lists " + pawn_name(entry[0], entry[1]));
                continue;
            }
            occupants.push_back(entry);
        }
    }
    // 2. The pawns.
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            const LivePawn live = path_pieces.pawn(r, k);
            pawns[r][k] = Pawn(live.my_id, live.player_type, live.my_total_move, live.my_initial_index,
                                   live.my_current_position);
        }
    }
}

int SearchBoard::get_dice_value_all_in_home() { return draw_die_index(all_in_base_dice); }

// Results carry the face less one, so a six travels as index 5; first_legal_pawn and
// choose_root_move add the one back before testing moves.
int SearchBoard::draw_die_index(std::span<const int> sequence) { return dice.roll(sequence) - 1; }

// ---- find_best_move, steps 2-4 ---------------------------------------------------

bool SearchBoard::begin_search(int current_player, int opponent_player) {
    // This reset must come before copy(), which may itself mark the board broken; clearing the
    // flags afterwards would lose that finding.
    nodes_searched_ = 0;
    stopped_ = false;
    abandoned_ = false;
    broken_ = false;
    broken_reason_.clear();

    // 2.
    copy();
    human_player_out_of_home_ = 0;
    AI_player_out_of_home_ = 0;
    current_player_ = current_player;
    opponent_player_ = opponent_player;
    const bool seats_valid = current_player >= 1 && current_player <= 4 && opponent_player >= 1 &&
                             opponent_player <= 4 && current_player != opponent_player;
    // The seats become row indexes just below, so bad ones must leave here. Returning false does
    // not start a search: choose_root_move sees the broken flag first.
    if (!seats_valid) {
        mark_broken("seats " + std::to_string(current_player) + " against " + std::to_string(opponent_player));
        return false;
    }
    // 4.
    bool all_in_base = true;
    // These counts are the baseline for the whole search: finish_share charges a penalty for each
    // pawn by which a scored position falls short of them. A pawn already home at 57 still counts
    // as out of base.
    for (int k = 0; k < 4; ++k) {
        if (pawns[opponent_player - 1][k].my_total_move > 0) ++human_player_out_of_home_;
        if (pawns[current_player - 1][k].my_total_move > 0) ++AI_player_out_of_home_;
        if (pawns[current_player - 1][k].my_total_move >= 1) all_in_base = false;
    }
    check_invariants();
    return all_in_base;
}

// The invariants of the rules (and the place of each pawn) that the
// search's move arithmetic relies on. The first one found broken is recorded.
void SearchBoard::check_invariants() {
    std::array<std::array<int, 4>, 4> entries{};  // per pawn, entries found on the cells
    // Holds the last cell on which a pawn was seen, so it is conclusive only when the count is
    // one; the chain below therefore tests the count before comparing cells.
    std::array<std::array<int, 4>, 4> entry_cell{};
    for (int i = 0; i < length; ++i) {
        for (const Entry& entry : cells[i].occupants) {
            ++entries[entry[0]][entry[1]];
            entry_cell[entry[0]][entry[1]] = i;
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            const Pawn& pawn = pawns[r][k];
            const auto name = [r, k] { return pawn_name(r, k); };
            const int t = pawn.my_total_move;
            // The tests run as one chain, so a pawn reports at most one fault and later tests can
            // lean on earlier ones.
            if (pawn.player_type != r + 1 || pawn.my_id != k) {
                mark_broken(name() + " is named (" + std::to_string(pawn.player_type) + "," +
                            std::to_string(pawn.my_id) + ")");
            } else if (!is_initial_index(pawn.my_initial_index)) {
                mark_broken(name() + " initial index " + std::to_string(pawn.my_initial_index));
            } else if (t < 0 || t > total_length) {
                mark_broken(name() + " total " + std::to_string(t));
            } else if (t == 0 && pawn.my_current_index != pawn.my_initial_index) {
                mark_broken(name() + " in base at index " + std::to_string(pawn.my_current_index));
            } else if (t >= 1 && t <= 51 && pawn.my_current_index != cell_of(pawn.my_initial_index, t)) {
                mark_broken(name() + " total " + std::to_string(t) + " at cell " +
                            std::to_string(pawn.my_current_index));
            } else if (t >= 1 && t <= 51 && entries[r][k] != 1) {
                // The index has already matched cell_of at this point, so it lies in 0..51 and can
                // address a cell.
                if (entries[r][k] == 0 && r + 1 == opponent_player_ && log_cell_of_missing_human_entry) {
                    for (const Entry& entry : cells[pawn.my_current_index].occupants)
                        log_sink(entry_line(entry));
                }
                mark_broken(name() + " has " + std::to_string(entries[r][k]) + " entries, one expected on cell " +
                            std::to_string(pawn.my_current_index));
            } else if (t >= 1 && t <= 51 && entry_cell[r][k] != pawn.my_current_index) {
                mark_broken(name() + " entry missing from cell " + std::to_string(pawn.my_current_index));
            } else if ((t == 0 || t >= 52) && entries[r][k] != 0) {
                // Pawns in base or from total 52 up stand on no common path cell. A stray entry
                // would change the occupant count on which the inner capture rule depends.
                mark_broken(name() + " total " + std::to_string(t) + " has an entry on cell " +
                            std::to_string(entry_cell[r][k]));
            }
        }
    }
}

// Later faults keep the first reason. Setting abandoned_ makes node_must_unwind return true
// without raising stopped(), which is kept for requested stops.
void SearchBoard::mark_broken(const std::string& why) {
    if (!broken_) broken_reason_ = why;
    broken_ = true;
    abandoned_ = true;
}

void SearchBoard::mark_missing_entry(int seat, int pawn, int cell) {
    mark_broken(pawn_name(seat - 1, pawn) + " entry missing from cell " + std::to_string(cell));
}

// With totals 0, 55, 10, 0 and die index 3 the face is 4: pawn 0 needs a six, pawn 1 would
// overshoot 57, so pawn 2 is chosen. Pawn 0 is also the answer when none can move or the seat
// itself is invalid.
std::array<int, 2> SearchBoard::first_legal_pawn(int die_index) {
    int chosen = 0;
    if (current_player_ >= 1 && current_player_ <= 4) {
        for (int k = 0; k < 4; ++k) {
            if (has_move(pawns[current_player_ - 1][k].my_total_move, die_index + 1)) {
                chosen = k;
                break;
            }
        }
    }
    log_sink("search board broken (" + broken_reason_ + "): first legal pawn " + std::to_string(chosen));
    return {chosen, die_index};
}

// Four pawns in base are interchangeable, so pawn 0 stands for them whatever the die, even when
// the face is no six and nothing can move.
std::array<int, 2> SearchBoard::all_in_base_result(int die_index) {
    if (broken_) return first_legal_pawn(die_index);
    return {0, die_index};
}

}  // namespace ai
