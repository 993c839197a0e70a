#pragma once
// The home screen: the balance, the gate in front of the match against the
// computer, the doors to the configuration, statistics, help and settings,
// the names panel of the local match, sharing, installing (where the browser
// offers it) and quitting.
#include <array>
#include <string>

#include "board/saved_match.h"
#include "engine/engine.h"
#include "engine/ui.h"

class HomeController : public engine::Component {
public:
    static constexpr int kFirstBalance = 1000;
    static constexpr int kMatchStake = 100;   // the least balance that opens a match against the computer
    static constexpr const char* kShareSubject = "Let's play beautiful game..";

    const char* type_name() const override { return "HomeController"; }
    void start() override;
    void update() override;
    void on_destroy() override;
    void dump(nlohmann::json& out) const override;

    // The balance as the home screen shows it: "0.00 $" for nothing, else "1000 $".
    static std::string balance_text(int balance);

    void single_player();
    void twoplayer();
    void play_online();   // the rooms of online play (scene "Online")
    void open_player_name_panel();
    void Ok();
    void cancel();
    void statistics();
    void help();
    void Settings();
    void share();
    void install();   // the browser's own install question
    void earn_dollar();
    void close_earning_panel();
    void yes_exit();
    void no();
    // The resume panel: rebuild the saved match, or drop it for a new one;
    // the back key puts the offer off (the match stays saved and is offered
    // when the home screen starts again).
    void resume();
    void new_match();
    void put_off_resume();
    // Opens the saved match in place of whatever is shown (false when there is none to rebuild).
    static bool resume_saved_match(engine::Engine& engine);

    int total_point = 0;   // the stored balance, read at start and again by the gate
    engine::Object* total_point_text = nullptr;
    engine::Object* earning_panel = nullptr;
    engine::Object* exit_panel = nullptr;
    engine::Object* install_button = nullptr;   // shown while the browser offers to install the game
    engine::Object* player_name_panel = nullptr;
    engine::TextInput* player1 = nullptr;
    engine::TextInput* player2 = nullptr;
    engine::Object* resume_panel = nullptr;
    engine::Object* resume_board = nullptr;                       // the small board picture
    std::array<std::array<engine::Object*, 4>, 4> resume_pawns{};  // [player id - 1][pawn]
    engine::Object* resume_players = nullptr;
    engine::Object* resume_turn = nullptr;
    float resume_board_px = 0;                                     // its width on screen

private:
    void show_resume_panel(const board::SavedMatch& saved);
};
