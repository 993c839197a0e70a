#pragma once
// The controller of the local pass-and-play match: two to four people share
// the device, every seat is played by taps, and there is no computer seat, no
// search thread, no balance change and no history row. It owns all state of
// the match (who takes part, whose turn it is, the last roll, the token of the
// pawns' move queue, the turn timer, the finishing places) and runs the turn
// cycle on the frame loop. Everything runs on the main thread.
#include <array>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ai/dice_roller.h"
#include "board/final_places.h"
#include "board/match_board.h"
#include "board/match_moments.h"
#include "board/match_saver.h"
#include "match_local/local_match_pawn.h"
#include "rules/match_rules.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "screen/sfx_manager.h"

// What the local match needs besides its scene: the run's dice.
struct LocalMatchServices {
    ai::DiceRoller* dice = nullptr;
};

class LocalMatch : public engine::Component, public board::SavableMatch {
public:
    using Pawn = LocalMatchPawn;

    // Handed in by the configuration screen, for the whole run.
    static inline int my_player_id = 1;
    // The letter of a seat as the current language writes it ("A" for player id 1).
    static std::string seat_letter(int player_id);
    static inline int number_of_player = 4;
    static inline LocalMatch* gm = nullptr;
    static inline std::vector<int> total_join;

    // An online match: the room's server rolls, moves and keeps the time, and
    // src/online_play drives this board from its events. A tap on this
    // device's own dice or pawns asks the server through these; taps on the
    // other seats do nothing, and no local turn timer runs.
    struct OnlineSeats {
        std::vector<int> seats;                 // the player ids in the match, in turn order
        std::function<void()> roll;
        std::function<void(int pawn)> move;
    };
    std::optional<OnlineSeats> online;

    explicit LocalMatch(LocalMatchServices services);
    const char* type_name() const override { return "GameManager_For_4Player"; }

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;
    void dump(nlohmann::json& out) const override;
    static nlohmann::json dump_statics();

    // Set-up.
    void set_board_for_player_four_and_two();
    static int get_next_player(int current_player) { return rules::next_seat(current_player); }

    // Turn cycle.
    int get_random_value();
    engine::Sequence dice_anim_time(engine::Object* activate, int current_player, int next_player, int dice_value);
    void check_for_my_auto_move();
    void give_turn_end_move();
    engine::Sequence give_my_auto_move(int player_turn, int best_index);
    engine::Sequence skip_move(int current_player, int next_player);
    void init_human_new_turn();
    void swap_turn_to_next_player(int current_player, int next_player);
    engine::Sequence turn_change_enum(int current_player, int next_player);
    void home_reach_anim(engine::Vec2 position, const std::string& sprite);

    // In-match menu and sound.
    void show_menu();
    void show_settings_panel();
    void close_settings_panel();
    void sound_on_off();
    void new_vloume();
    void close_not_join_panel();

    // Match end and exit.
    void show_position_panel(int player_id);
    void cancel_posion_panel();
    void Game_Over(const std::string& message);
    engine::Sequence show_panel_and_upload_data(std::string message);
    void show_exit_panel();
    void yes();
    void new_game();
    void yes_exit();
    void no();

    // Saving and resuming (board::SavableMatch).
    bool at_quiet_point() const override;
    bool person_on_turn() const override { return true; }
    bool match_over() const override { return game_over; }
    engine::SequenceId running_turn_timer() const override { return turn_timer; }
    float turn_seconds_gone() const override { return turn_elapsed; }
    void snapshot(board::SavedMatch& out) const override;
    bool restore(const board::SavedMatch& saved, std::string& error) override;

    int board_position_of(int player_id) const;
    engine::Object* cover(int player_id) const;
    void move_dice_to(int player_id);
    void play_sfx(int index) const;
    // The name a seat's panel shows ("Player C", or the name entered for it).
    std::string seat_name(int player_id) const;
    // Who a seat is in the end-of-match texts: the name entered for it, else its letter.
    std::string seat_called(int player_id) const;
    // A pawn of `captured_seat` was captured on the cell at `cell`: shown on the board.
    void announce_capture(engine::Vec2 cell, int captured_seat);

    // Match state.
    std::vector<int> dice_array;
    std::vector<int> dice_array2;
    std::array<std::string, 3> position_str{"1st", "2nd", "3rd"};
    std::vector<int> index_controller;
    std::array<int, 4> win{-1, -1, -1, -1};
    int player_position = 0;
    int first_turn = 1;
    int player_turn = -1;
    int dice_value = 0;
    int num_of_six = 0;
    bool rolling_dice = true;
    bool rolling_complete = false;
    int move_id = -1;
    std::array<std::array<int, 4>, 4> destination{};
    int total_length = 57;
    bool turn_end = false;
    engine::Object* current_enable = nullptr;
    engine::Object* current_disable = nullptr;
    std::array<std::array<Pawn*, 4>, 4> parentPlayer{};
    std::array<std::array<Pawn*, 4>, 4> parentPlayer2{};
    std::mt19937 rand;
    float player_turn_time = 60;
    float turn_elapsed = 0;          // of the running turn timer
    float resume_turn_elapsed = 0;   // where the next turn timer starts (a resumed match)
    bool menu_open = false;
    float volume = 0.5f;
    bool sound_on = true;
    SFXManager* sFXManager = nullptr;
    bool game_over = false;
    int winningPlayer = -1;
    bool turn_complete2 = true;

    // Scene objects: the board both matches share, and this match's own.
    board::MatchBoard objects;
    std::array<std::string, 6> dice_side;
    std::array<std::string, 4> pawn_Sprite_Array;
    std::array<std::string, 4> container_back;
    std::array<std::string, 4> entered_name;              // by player id - 1; empty: the seat's letter
    engine::Object* exit_panel = nullptr;
    engine::Object* menu = nullptr;
    engine::Object* menu_btn = nullptr;                   // its picture is the button's icon
    std::array<std::string, 2> menu_icons{"icon_menu", "icon_close"};
    engine::Object* settings_panel = nullptr;
    engine::Object* volume_controller = nullptr;          // carries the Slider
    engine::Object* volume_btn = nullptr;                 // its picture is the button's icon
    std::array<std::string, 2> volume_btn_back_sprite{"icon_sound_on", "icon_sound_off"};
    engine::Object* position_panel = nullptr;
    engine::Object* position_text = nullptr;
    engine::Object* game_over_panel = nullptr;
    engine::Object* game_over_text = nullptr;
    board::PlacesList places;                             // every seat's place, on the game-over panel
    board::MatchMoments* moments = nullptr;               // what just happened, shown on the board
    engine::Object* player_not_join = nullptr;

    engine::SequenceId turn_timer = 0;
    engine::SequenceId roll_sequence = 0;

private:
    void roll_for_seat_on_turn(int next_player);
    engine::Slider* slider() const;

    LocalMatchServices services_;
};
