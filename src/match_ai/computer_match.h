#pragma once
// The controller of the match against the computer: it owns all state of the
// match (who takes part, whose turn it is, the last roll, the hand-over flags
// between pawns, controller and search thread, the turn timers and the end of
// the match) and runs the turn cycle on the frame loop.
//
// The search is a worker (engine/worker.h): under the real clock a thread of
// its own, under the virtual clock run on the frame loop's thread between
// frames. It reads a few of these fields while the frame loop writes them;
// those are atomics. The board it searches is a copy that the frame
// loop's thread takes between frames when a search begins (board_snapshot_),
// never the live pawns and cells. The result of a search (`best_index`,
// `dice_value`) is published before `give_turn`, which is stored with release
// and loaded with acquire, so a frame that sees `give_turn` sees the result.
#include <array>
#include <atomic>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <optional>

#include "ai/board_snapshot.h"
#include "ai/dice_roller.h"
#include "ai/search_board.h"
#include "board/final_places.h"
#include "board/match_board.h"
#include "board/match_moments.h"
#include "board/match_saver.h"
#include "match_ai/computer_match_pawn.h"
#include "engine/engine.h"
#include "engine/worker.h"
#include "lang/language.h"
#include "screen/sfx_manager.h"

class ComputerMatch;

// Everything the match screen needs besides the scene: the run's dice and the
// hooks into records and ads, handed in by whoever builds the scene.
struct MatchServices {
    ai::DiceRoller* dice = nullptr;
    std::function<void(ComputerMatch&)> on_interstitial_preload;   // ads: loadInterstialAd
    std::function<void(const std::string&)> on_show_interstitial;             // ads: show_ads(scene name)
};

class ComputerMatch : public engine::Component, public board::SavableMatch {
public:
    using Pawn = ComputerMatchPawn;

    // Handed in by the configuration screen, for the whole run.
    static inline std::atomic<int> my_player_id{1};
    static inline int number_of_player = 4;
    static inline std::atomic<int> level{1};
    static inline ComputerMatch* gm = nullptr;

    explicit ComputerMatch(MatchServices services);
    ~ComputerMatch() override;
    const char* type_name() const override { return "GameManager_For_2Player_AI"; }

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;
    void on_application_quit() override;
    void dump(nlohmann::json& out) const override;
    static nlohmann::json dump_statics();

    // Set-up.
    void set_board_for_player_four_and_two();
    void set_random_profile(int id);
    static int get_next_player(int current_player) { return current_player == 4 ? 1 : current_player + 1; }

    // Turn cycle.
    engine::Sequence dice_anim_time(engine::Object* activate, int next_player);
    // Draws from the human's dice sequence of the match's level.
    int get_random_value();
    int get_dice_value_all_in_home();
    void check_for_auto_move();
    void give_turn_end_move();
    engine::Sequence give_auto_move(int player_turn, int best_index);
    engine::Sequence skip_move(int player_turn, int next_player);
    void swap_turn_to_next_player(int current_player, int next_player, bool auto_);
    engine::Sequence turn_change_enum(int current_player, int next_player, bool auto_);

    // Computer seats.
    engine::WorkerBody AI_Controller(engine::Worker::Waits w);
    // Steps 1-4 of the search: a computer seat that still plays is on turn and
    // may be searched for (or the match is over). Read by the search's wait.
    bool search_due() const;
    // The next frame has something to do for the match, whatever sequence is
    // due: a turn to start, a search result to show, a search to begin.
    bool acts_next_frame() const;
    engine::Sequence dice_anim_time_AI(engine::Object* activate, int next_player);
    engine::Sequence Start_AI_Move(int player_turn, int best_index);
    engine::Sequence skip_move_AI(int player_turn, int next_player);
    void stop_search_thread();
    bool search_thread_running() const;

    // Match end, exit and the in-match menu.
    void end_of_match_display();
    // Stores the match's result; returns the balance the run holds after it.
    int write_game_history(const std::string& boardString, int total_point);
    static std::string history_date(const std::tm& local_time);
    void home_reach_anim(engine::Vec2 position, const std::string& sprite);
    void show_exit_panel();                          // from the menu: with the warning
    void show_exit_panel(const std::string& text);   // the back key: the plain question
    void yes();     // leave to the configuration screen
    void exit2();   // leave to the home screen
    void no();
    void show_menu();
    void show_settings_panel();
    void close_settings_panel();
    void sound_on_off();
    void new_vloume();

    // Saving and resuming (board::SavableMatch).
    bool at_quiet_point() const override;
    bool person_on_turn() const override { return player_turn == my_player_id; }
    bool match_over() const override { return !game_continue; }
    engine::SequenceId running_turn_timer() const override { return turn_timer; }
    float turn_seconds_gone() const override { return turn_elapsed; }
    void snapshot(board::SavedMatch& out) const override;
    bool restore(const board::SavedMatch& saved, std::string& error) override;

    int board_position_of(int player_id) const;
    engine::Object* cover(int player_id) const { return objects.disable[static_cast<std::size_t>(player_id - 1)]; }
    void move_dice_to(int player_id);
    // The name a seat's panel shows.
    std::string seat_name(int player_id) const;
    // A pawn of `captured_seat` was captured on the cell at `cell`: shown on the board.
    void announce_capture(engine::Vec2 cell, int captured_seat);

    // Match state.
    std::vector<int> total_join;
    std::vector<int> index_controller;
    std::array<std::atomic<int>, 4> win{};
    int player_position = 0;
    std::atomic<int> player_turn{1};
    int first_turn = 1;
    std::atomic<int> human_turn{1};
    std::atomic<int> dice_value{0};
    int num_of_six = 0;
    bool rolling_dice = true;
    bool rolling_complete = false;
    int move_id = -1;
    std::array<std::array<int, 4>, 4> destination{};
    int total_length = 57;
    bool turn_end = false;
    bool manual_turn = true;
    bool turn_complete = true;
    bool human_turn_loading = true;
    bool ai_turn_loading = false;
    std::atomic<bool> thread_continue{false};
    std::atomic<bool> give_turn{false};
    std::atomic<bool> game_continue{true};
    std::atomic<int> best_index{-1};
    int winning_player = -1;
    bool show_game_over_menu = true;
    float player_turn_time = 60;
    float turn_elapsed = 0;          // of the running turn timer
    float resume_turn_elapsed = 0;   // where the next turn timer starts (a resumed match)
    float number_of_turn = 0;
    float bet_amount = 0;
    int min_turn_to_exit = 3, max_turn_to_exit = 30;
    float exit_charge = 15;
    engine::Object* current_enable = nullptr;
    engine::Object* current_disable = nullptr;
    std::array<std::array<Pawn*, 4>, 4> parentPlayer{};
    std::array<std::array<Pawn*, 4>, 4> parentPlayer2{};
    // The search of each level of ai::levels, in table order; the match's level plays.
    std::vector<std::unique_ptr<ai::SearchBoard>> minimaxParents;
    engine::Worker search_worker;
    std::mt19937 rand;
    std::string path;
    std::vector<std::string> random_user_name;
    // The names of the computer seats, in the language and the script of its players.
    static std::vector<std::string> computer_names(lang::Language l);
    bool menu_open = false;
    float volume = 0.5f;
    bool sound_on = true;
    SFXManager* sFXManager = nullptr;

    // Scene objects: the board both matches share, and this match's own.
    board::MatchBoard objects;
    std::array<std::string, 6> dice_side;
    std::array<std::string, 4> pawn_Sprite_Array;
    std::array<std::string, 4> container_back;
    std::vector<std::string> random_profile_pic;
    engine::Object* menu = nullptr;                  // the game-over panel
    engine::Object* game_over_picture = nullptr;     // a trophy for a win, a broken shield for a loss
    board::PlacesList places;                        // every seat's place, on the game-over panel
    board::MatchMoments* moments = nullptr;          // what just happened, shown on the board
    engine::Object* position_text = nullptr;
    engine::Object* current_balance_text = nullptr;
    engine::Object* win_money_text = nullptr;
    engine::Object* exit_panel = nullptr;
    engine::Object* exit_message = nullptr;
    engine::Object* menu_panel = nullptr;
    engine::Object* menu_btn = nullptr;              // its picture is the child icon
    std::array<std::string, 2> menu_btn_back_sprites{"icon_menu", "icon_close"};
    engine::Object* settings_panel = nullptr;
    engine::Object* volume_controller = nullptr;     // carries the Slider
    engine::Object* volume_btn = nullptr;
    std::array<std::string, 2> volume_btn_back_sprite{"icon_sound_on", "icon_sound_off"};
    ComputerMatchPaths* path_holder = nullptr;

    engine::SequenceId current_sequence = 0;
    engine::SequenceId turn_timer = 0;
    engine::SequenceId roll_sequence = 0;   // the human's roll being shown

private:
    int draw_human_face();
    void start_human_roll(int next_player);

    MatchServices services_;
    // The history's last row while this match is played, asked once, at the
    // first save (a save's mark of the match it belongs to).
    mutable std::optional<int> history_last_row_;
    std::unique_ptr<ai::LiveBoard> live_board_;
    std::atomic<bool> waits_for_search_turn_{false};   // the search waits for search_due()
    ai::BoardSnapshot board_snapshot_;   // the search's board: written by the frame loop, read by the search
};
