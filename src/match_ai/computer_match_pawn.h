#pragma once
// The pawn of the match against the computer. Once a move has been chosen
// (a tap, an automatic move of the human, or a computer seat's start_move),
// the pawn walks its roll cell by cell as a timed sequence, captures a lone
// opposing pawn where it lands off the safe cells (sending it back to base
// with a backward walk), enters its home column, records its arrival home,
// checks whether its seat has finished, draws the pawns that share its cell
// side by side, and hands the match back to the controller.
#include <string>
#include <vector>

#include "board/board_layout.h"
#include "board/path_point.h"
#include "engine/engine.h"
#include "match_ai/turn_change.h"

class ComputerMatchPawn;
class PathPoint_2Player_AI : public board::Cell<ComputerMatchPawn> {
public:
    const char* type_name() const override { return "PathPoint_2Player_AI"; }
};
class Parent_Path_Object_2Player_AI : public board::PathHolder<PathPoint_2Player_AI> {
public:
    const char* type_name() const override { return "Parent_Path_Object_2Player_AI"; }
};

class ComputerMatchPawn : public engine::Component {
public:
    using Cells = std::vector<PathPoint_2Player_AI*>;
    using Pawn = ComputerMatchPawn;

    int length = board::kCommonCells;
    Parent_Path_Object_2Player_AI* parent_Path_Object_2Player_AI = nullptr;
    std::vector<int> star_index;
    int my_current_position = -1;
    int my_initial_index = -1;
    int my_total_move = 0;
    engine::Vec2 init_position;
    float init_depth = board::kCellDepth;
    engine::Animator* anim = nullptr;
    int player_type = 1;
    float position_change = 0.08f;
    int common_path_length = 51;
    int total_lentgh = 57;
    bool first_move_in_different_path = true;
    Turn_Change turn_change;
    int my_id = 0;
    bool eat = false;

    ComputerMatchPawn();
    Parent_Path_Object_2Player_AI* path_holder() const { return parent_Path_Object_2Player_AI; }

    virtual void start_move() = 0;       // a computer seat moves this pawn
    virtual void on_mouse_down() = 0;    // the tap handler

    void awake() override;
    void start() override;
    void update() override;
    void on_pointer_down() override;   // the tap handler of the pawn the press is meant for

    void move_forward(int current_index, int num_of_steps, int current_player, bool AI, int dice_vale);
    engine::Sequence move_forward_enum(int current_index, int num_of_steps, int current_player, bool AI, int dice_value);
    engine::Sequence move_forward2_enum(int current_index, int num_of_steps, Cells* path, int current_player, bool AI,
                                        int dice_value);
    engine::Sequence send_home(int from, int to, ComputerMatchPawn* obj, int current_player, bool AI);
    bool win_check(int current_player);
    static ComputerMatchPawn* remove(std::vector<ComputerMatchPawn*>& pieces,
                                                     int player_type);

    // The tests both ways of moving make before a move, and the move itself.
    bool can_move_with(int roll) const;
    void prepare_and_move(bool AI);

    void place_at(engine::Vec2 xy, float depth);
    void put_on_base_spot();
    std::string controller_text() const;

    void leave_cell(PathPoint_2Player_AI* cell);
    void draw_crowd(PathPoint_2Player_AI* cell, bool home_column);

protected:
    bool roll_test_passes() const;
    bool start_move_test_passes() const;
    void log_a() const;
    void log_b() const;
    void log_c() const;
};

// The four colour classes behave alike; they differ only in the lines they log.
class RedPlayerPieces_For_2Player_AI : public ComputerMatchPawn {
public:
    const char* type_name() const override { return "RedPlayerPieces_For_2Player_AI"; }
    void on_mouse_down() override;
    void start_move() override;
};
class GreenPlayerPieces_For_2Player_AI : public ComputerMatchPawn {
public:
    const char* type_name() const override { return "GreenPlayerPieces_For_2Player_AI"; }
    void on_mouse_down() override;
    void start_move() override;
};
class YellowPlayerPieces_For_2Player_AI : public ComputerMatchPawn {
public:
    const char* type_name() const override { return "YellowPlayerPieces_For_2Player_AI"; }
    void on_mouse_down() override;
    void start_move() override;
};
class BluePlayerPieces_For_2Player_AI : public ComputerMatchPawn {
public:
    const char* type_name() const override { return "BluePlayerPieces_For_2Player_AI"; }
    void on_mouse_down() override;
    void start_move() override;
};
