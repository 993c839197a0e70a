#pragma once
// The parts of a turn that both matches play alike, each with its own
// controller and pawn classes: which pawn may move, the hand-over to the next
// seat, the move a roll makes by itself, the forced move at a time-out, the
// turn timer with its bar, and the turn indicator. The templates work on the
// controller's fields and operations of the names they use (player_turn,
// dice_value, destination, parentPlayer2, objects (the match board), turn_timer, cover(),
// board_position_of(), give_turn_end_move() and so on), which both
// controllers name alike.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "rules/match_rules.h"
#include "rules/pawn_moves.h"

namespace board {

// The rules of a pawn's walk and the moves a roll makes by itself are the
// rules library's.
using rules::automatic_move;
using rules::can_move_with;
using rules::forced_move;
using rules::SeatPawns;

// Whether pawn `k` of `seat` may walk `face`, by the move the controller has
// noted for it (destination -1: still in base).
template <typename Controller>
bool pawn_can_move(const Controller& gm, int seat, int k, int face) {
    const int d = gm.destination[static_cast<std::size_t>(seat - 1)][static_cast<std::size_t>(k)];
    return rules::can_move_with(d == -1 ? 0 : d, face, gm.total_length);
}

template <typename Controller>
bool any_pawn_can_move(const Controller& gm, int seat, int face) {
    for (int k = 0; k < 4; ++k)
        if (pawn_can_move(gm, seat, k, face)) return true;
    return false;
}

// A pawn of the seat on turn that may walk the roll just shown bounces. The
// controller asks every frame, for every pawn (parentPlayer, by row); a pawn
// is told in its first frame shown and then only when its bounce changes, and
// only while it is shown.
template <typename Controller>
void mark_movable_pawns(const Controller& gm) {
    const int roll = gm.dice_value;
    const int t = gm.player_turn;
    const bool roll_shown = gm.move_id == t;
    for (const auto& row : gm.parentPlayer)
        for (auto* pawn : row) {
            if (!pawn || !pawn->anim) continue;
            const bool movable = roll_shown && pawn->player_type == t && pawn->can_move_with(roll);
            if (pawn->bounce.would_change(movable) && pawn->active_and_enabled()) pawn->bounce.set(*pawn->anim, movable);
        }
}

// The turn goes to `next_player`, passing over the seats that are out (win >= 0)
// as the rules library passes them; `current_player`'s cover goes back on, the
// dice containers of the seats passed over are hidden. The seat that takes
// the turn counts its sixes afresh (a seat that finished on a six hands on no
// count of its own).
template <typename Controller>
void pass_turn(Controller& gm, int current_player, int next_player) {
    gm.player_turn = next_player;
    gm.num_of_six = 0;
    gm.current_disable = gm.cover(current_player);
    auto out = [&gm](int seat) { return gm.win[static_cast<std::size_t>(seat - 1)] >= 0; };
    const int taking = rules::seat_taking_turn(next_player, out);
    if (!out(next_player)) return;
    gm.player_turn = taking;
    // (Only when every seat is out does the turn stop on one that is out too.)
    int k = next_player;
    do {
        engine::hide(gm.objects.container[static_cast<std::size_t>(k - 1)]);
        k = rules::next_seat(k);
    } while (k != taking);
    if (out(taking)) engine::hide(gm.objects.container[static_cast<std::size_t>(taking - 1)]);
    gm.current_enable = gm.cover(taking);
    gm.move_dice_to(taking);
}

// A roll of `face` is shown for the seat on turn: a six counts toward three in
// a row, the seat may move (move_id), and the hand-over to the next id in turn
// order is made ready (its cover to lift, the dice beside it).
template <typename Controller>
void roll_shown(Controller& gm, int face) {
    gm.num_of_six = rules::count_sixes(gm.num_of_six, face);
    const int t = gm.player_turn;
    gm.move_id = t;
    gm.current_disable = gm.cover(t);
    gm.current_enable = gm.cover(rules::next_seat(t));
    gm.move_dice_to(rules::next_seat(t));
}

// `total` names the pawn class's field of cells walked.
template <typename PawnPtr, typename Pawn>
SeatPawns seat_pawns(const std::array<PawnPtr, 4>& seat, int Pawn::*total) {
    SeatPawns out;
    for (std::size_t k = 0; k < 4; ++k) {
        out.totals[k] = seat[k]->*total;
        if constexpr (requires(const Pawn& p) { p.walking_back; }) out.walking_back[k] = seat[k]->walking_back;
    }
    return out;
}

// The turn indicator's flag of the seat at a board position: "1" to "4"
// ("0" for a seat without one).
inline std::string_view turn_flag(int board_position) {
    static constexpr std::array<std::string_view, 5> flags = {"0", "1", "2", "3", "4"};
    if (board_position >= -1 && board_position < 4) return flags[static_cast<std::size_t>(board_position + 1)];
    static thread_local std::string other;
    other = std::to_string(board_position + 1);
    return other;
}

// The turn indicator points at the seat on turn while it may roll and goes
// out once it has rolled.
template <typename Controller>
void show_turn(const Controller& gm) {
    const int t = gm.player_turn;
    if (!gm.objects.turn_indicator || t < 1) return;
    auto& a = gm.objects.turn_indicator->animator();
    if (gm.rolling_dice) {
        for (int id = 1; id <= 4; ++id) a.set_bool(turn_flag(gm.board_position_of(id)), id == t);
    } else {
        a.set_bool(turn_flag(gm.board_position_of(t)), false);
    }
}

template <typename Controller>
void clear_turn_indicator(const Controller& gm) {
    if (!gm.objects.turn_indicator) return;
    for (int id = 1; id <= 4; ++id) gm.objects.turn_indicator->animator().set_bool(turn_flag(gm.board_position_of(id)), false);
}

// A new turn's timer: every bar empty, the running timer stopped, `timer` started.
template <typename Controller>
void restart_turn_timer(Controller& gm, int current_player, engine::Sequence timer) {
    engine::log("swap Turn:", current_player);
    for (engine::Object* bar : gm.objects.progress_bar)
        if (bar) bar->set_fill(0);
    if (gm.turn_timer) gm.stop_sequence(gm.turn_timer);
    gm.turn_timer = gm.start_sequence(std::move(timer));
}

// The bar of `current_player`'s seat fills over the turn's time in steps of
// 0.1 s (a resumed turn goes on from its step); it ends at the time-out. The
// timers of both matches await it as their child. A step only changes what
// the bar shows: where nothing is drawn (simulate) no frame is run for it, and
// the next frame that comes takes the steps whose time has passed; the
// time-out has a frame of its own.
template <typename Controller>
engine::Sequence fill_turn_bar(Controller& gm, int current_player) {
    constexpr engine::Nanos kStep = engine::seconds_to_nanos(0.1);
    engine::Object* bar = gm.objects.progress_bar[static_cast<std::size_t>(std::max(0, gm.board_position_of(current_player)))];
    float& elapsed = gm.turn_elapsed;
    elapsed = std::exchange(gm.resume_turn_elapsed, 0.0f);
    const engine::Clock& clock = gm.engine().clock();
    const engine::Nanos started = clock.now();
    int steps = 0;    // taken
    int waited = 0;   // waited for: the body's time is started + waited * kStep
    while (elapsed <= gm.player_turn_time) {
        if (bar) bar->set_fill(elapsed / gm.player_turn_time);
        // The steps to the time-out as the turn's time is now: counted when
        // few are left; else fewer than there are (the sum of the steps drifts
        // from a tenth's multiples by far less than a step), which asks for a
        // frame a little early.
        const float time_left = gm.player_turn_time - elapsed;
        int to_time_out = static_cast<int>(time_left / 0.1f) - 2;
        if (time_left <= 1.0f) {
            to_time_out = 0;
            for (float e = elapsed; e <= gm.player_turn_time; e += 0.1f) ++to_time_out;
        }
        co_await engine::wait_real_shown((steps + 1 - waited) * kStep, (steps + to_time_out - waited) * kStep);
        waited = steps + 1;
        const engine::Nanos now = clock.now();
        do {
            elapsed += 0.1f;
            ++steps;
        } while (elapsed <= gm.player_turn_time && started + (steps + 1) * kStep <= now);
    }
}

template <typename Controller>
void empty_turn_bar(Controller& gm, int current_player) {
    engine::Object* bar = gm.objects.progress_bar[static_cast<std::size_t>(std::max(0, gm.board_position_of(current_player)))];
    if (bar) bar->set_fill(0);
}

// Where the turn stands when its time is up.
struct TurnAtTimeOut {
    bool move_under_way = false;    // a walk (or a captured pawn's walk back) is played out: its end restarts the timer
    bool roll_shown = false;        // the roll is still being shown
    bool rolled_not_moved = false;  // the player rolled and has not chosen a pawn
    bool may_roll = false;          // the player has not rolled
};

// What a time-out does for the player on turn: a roll still shown ends in the
// forced move (turn_end marks it); a roll not followed by a tap moves the first
// movable pawn now; a player who has not rolled has the dice rolled for them
// (`roll`), and the roll ends in the forced move. Anything else (a move under
// way, a lost turn being passed on) ends in a new turn, which restarts the timer.
template <typename Controller, typename Roll>
void time_out(Controller& gm, const TurnAtTimeOut& at, Roll&& roll) {
    if (at.move_under_way) {
        engine::log("turn time out while a move is under way");
    } else if (at.roll_shown) {
        gm.turn_end = true;
    } else if (at.rolled_not_moved) {
        // The mark is used up here, so the next roll (after a six) is the player's own choice again.
        gm.turn_end = false;
        gm.give_turn_end_move();
    } else if (at.may_roll) {
        gm.turn_end = true;
        roll();
    } else {
        gm.turn_end = false;
        engine::log("turn time out while the turn is passed on");
    }
}

// The turn's state in a dump, alike in both matches (each adds its own fields).
template <typename Controller>
void dump_turn(const Controller& gm, nlohmann::json& out) {
    out["total_join"] = gm.total_join;
    out["index_controller"] = gm.index_controller;
    out["win"] = {static_cast<int>(gm.win[0]), static_cast<int>(gm.win[1]), static_cast<int>(gm.win[2]),
                  static_cast<int>(gm.win[3])};
    out["player_position"] = gm.player_position;
    out["first_turn"] = gm.first_turn;
    out["player_turn"] = static_cast<int>(gm.player_turn);
    out["dice_value"] = static_cast<int>(gm.dice_value);
    out["num_of_six"] = gm.num_of_six;
    out["rolling_dice"] = gm.rolling_dice;
    out["rolling_complete"] = gm.rolling_complete;
    out["move_id"] = gm.move_id;
    out["destination"] = gm.destination;
    out["turn_end"] = gm.turn_end;
    out["menu_open"] = gm.menu_open;
    out["sound_on"] = gm.sound_on;
}

}  // namespace board
