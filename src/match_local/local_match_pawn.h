#pragma once
// The pawn of the local pass-and-play match. It plays by the same rules as the
// pawn of the match against the computer (walk cell by cell, capture a lone
// opposing pawn off the safe cells, send it back with a backward walk, enter
// the home column, record the arrival home), with these differences: every
// move waits in a queue until the previous move has been played out
// completely (the controller's `turn_complete2` is the token); at the end of
// a move the pawn starts the next turn through the controller's own
// operations; a captured pawn's total is reset only at the end of its walk
// back; crowds of six to eight on a common cell are drawn closer together;
// and a seat's finish is shown at once while the match goes on until a
// single seat is left.
#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "board/board_layout.h"
#include "board/path_point.h"
#include "board/pawn_bounce.h"
#include "engine/engine.h"

class LocalMatchPawn;
class LocalMatchCell : public board::Cell<LocalMatchPawn> {
public:
    const char* type_name() const override { return "PathPoint"; }
};
class LocalMatchPaths : public board::PathHolder<LocalMatchCell> {
public:
    const char* type_name() const override { return "Parent_Path_Object"; }
};

class LocalMatchPawn : public engine::Component {
public:
    // The pawn's name in dumps, by its colour (its row on the board: red,
    // green, yellow, blue).
    static constexpr std::array<const char*, 4> dump_names = {
        "RedPlayerPieces_For_4Player", "GreenPlayerPieces_For_4Player", "YellowPlayerPieces_For_4Player",
        "BluePlayerPieces_For_4Player"};
    using Cells = std::vector<LocalMatchCell*>;
    using Pawn = LocalMatchPawn;

    // A movement sequence waiting for its turn, with the name of its kind.
    struct Queued {
        engine::Sequence sequence;
        std::string kind;
    };

    int length = board::kCommonCells;
    LocalMatchPaths* paths = nullptr;
    int my_current_position = -1;
    int my_initial_index = -1;
    int my_total_move2 = 0;
    engine::Vec2 init_position;
    float init_depth = board::kCellDepth;
    engine::Animator* anim = nullptr;
    int player_type = 1;
    float position_change = 0.08f;
    int common_path_length = 51;
    int total_length = 57;
    bool first_move_in_different_path = true;
    int my_id = 0;
    int colour = 0;   // its row on the board: 0 red, 1 green, 2 yellow, 3 blue
    bool eat = false;
    board::Bounce bounce;   // it may walk the roll shown (board::mark_movable_pawns)
    bool walking_back = false;   // captured, on its way back to base (its total is reset when it is there)
    std::deque<Queued> enumerators;

    const char* type_name() const override { return dump_names[static_cast<std::size_t>(colour & 3)]; }
    LocalMatchPaths* path_holder() const { return paths; }

    void on_mouse_down();   // the tap handler

    void awake() override;
    void start() override;
    void on_pointer_down() override;   // the tap handler of the pawn the press is meant for

    void move_forward(int current_index, int num_of_steps, int current_player, int next_player, bool AI, int dice_value);
    engine::Sequence walk_common_path(int current_index, int num_of_steps, int current_player, int next_player, bool AI,
                                      int dice_value);
    engine::Sequence walk_home_column(int current_index, int num_of_steps, Cells* path, int current_player,
                                      int next_player, bool AI, int dice_value);
    engine::Sequence wait(engine::Sequence enumerator, std::string kind);
    engine::Sequence send_home(int from, int to, LocalMatchPawn* obj, int dice_value, bool turn_comes_back,
                               int current_player, int next_player, bool AI);
    void set_next_player_turn(int dice_value, int current_player, int next_player, bool AI);
    void set_turn(int dice_value, int current_player, int next_player, bool AI);
    bool win_check(int current_player);

    bool can_move_with(int roll) const;
    void place_at(engine::Vec2 xy, float depth);
    void put_on_base_spot();
    void leave_cell(LocalMatchCell* cell);
    void draw_crowd(LocalMatchCell* cell, bool home_column);
    std::string controller_text() const;

protected:
    // The tests of a tap, and the move they allow (steps 1 to 7).
    bool tap_test_passes() const;
    void prepare_and_move();

private:
    void empty_timer_bar(int player_id);
    // From the start of a move until its walk is over: a pawn takes one move at
    // a time, even when a forced move after a time-out names it again.
    bool move_under_way_ = false;
    std::string colour_sprite() const;
};
