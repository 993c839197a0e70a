#pragma once
// The pawn of the match against the computer. Once a move has been chosen
// (a tap, an automatic move of the human, or a computer seat's start_move),
// the pawn walks its roll cell by cell as a timed sequence, captures a lone
// opposing pawn where it lands off the safe cells (sending it back to base
// with a backward walk), enters its home column, records its arrival home,
// checks whether its seat has finished, draws the pawns that share its cell
// side by side, and hands the match back to the controller.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "board/board_layout.h"
#include "board/path_point.h"
#include "board/pawn_bounce.h"
#include "engine/engine.h"

class ComputerMatchPawn;
class ComputerMatchCell : public board::Cell<ComputerMatchPawn> {
public:
    const char* type_name() const override { return "PathPoint_2Player_AI"; }
};
class ComputerMatchPaths : public board::PathHolder<ComputerMatchCell> {
public:
    const char* type_name() const override { return "Parent_Path_Object_2Player_AI"; }
};

class ComputerMatchPawn : public engine::Component {
public:
    // The pawn's name in dumps, by its colour (its row on the board: red,
    // green, yellow, blue).
    static constexpr std::array<const char*, 4> dump_names = {
        "RedPlayerPieces_For_2Player_AI", "GreenPlayerPieces_For_2Player_AI", "YellowPlayerPieces_For_2Player_AI",
        "BluePlayerPieces_For_2Player_AI"};
    using Cells = std::vector<ComputerMatchCell*>;
    using Pawn = ComputerMatchPawn;

    int length = board::kCommonCells;
    ComputerMatchPaths* paths = nullptr;
    int my_current_position = -1;
    int my_initial_index = -1;
    int my_total_move = 0;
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

    const char* type_name() const override { return dump_names[static_cast<std::size_t>(colour & 3)]; }
    ComputerMatchPaths* path_holder() const { return paths; }

    void start_move();      // a computer seat moves this pawn
    void on_mouse_down();   // the tap handler

    void awake() override;
    void start() override;
    void on_pointer_down() override;   // the tap handler of the pawn the press is meant for

    void move_forward(int current_index, int num_of_steps, int current_player, bool AI, int dice_value);
    engine::Sequence walk_common_path(int current_index, int num_of_steps, int current_player, bool AI, int dice_value);
    engine::Sequence walk_home_column(int current_index, int num_of_steps, Cells* path, int current_player, bool AI,
                                      int dice_value);
    engine::Sequence send_home(int from, int to, ComputerMatchPawn* obj, int current_player, bool AI);
    bool win_check(int current_player);

    // The tests both ways of moving make before a move, and the move itself.
    bool can_move_with(int roll) const;
    void prepare_and_move(bool AI);

    void place_at(engine::Vec2 xy, float depth);
    void put_on_base_spot();
    std::string controller_text() const;

    void leave_cell(ComputerMatchCell* cell);
    void draw_crowd(ComputerMatchCell* cell, bool home_column);

protected:
    bool roll_test_passes() const;
    bool start_move_test_passes() const;
    // The diagnostic lines of a move asked for (`how`: by a tap, by the
    // computer) and of the turn once the move has begun.
    void log_move_asked(const char* how) const;
    void log_turn_after_move() const;
};
