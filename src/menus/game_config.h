#pragma once
// The match configuration: colour, number of seats, the level of the match
// against the computer and the bet amount; Play hands the choices to the
// controller of the chosen match in its statics and opens the match.
//
// The choices cross the scene change only in statics: the mode in `level`
// (written by the home screen), and what Play writes into the match
// controller. Each visit starts at two seats, red and level 1; the bet amount
// keeps its value for the run.
#include <array>
#include <string>
#include <vector>

#include "ai/levels.h"
#include "engine/engine.h"
#include "engine/ui.h"

class Game_Config : public engine::Component {
public:
    static inline std::string level = "2Player_AI";
    static inline int number_of_player = 2;
    static inline int pawn_choosed = 1;
    static inline int bet_amount = 100;
    static constexpr int kBetStep = 10;
    bool dev_run = false;   // a development run plays without the advertisement before the match

    const char* type_name() const override { return "Game_Config"; }
    void start() override;
    void update() override;
    void dump(nlohmann::json& out) const override;
    static nlohmann::json dump_statics();

    // "Bet Amount Limit : 50-1000 TK", the limits in their shortest form.
    std::string bet_limit_message() const;
    static std::string shortest(float value);
    // The level's label ("Level-2") in the current language.
    static std::string level_label(const ai::Level& level);

    void select_red() { select_colour(1); }
    void select_green() { select_colour(2); }
    void select_yellow() { select_colour(3); }
    void select_blue() { select_colour(4); }
    void two_player() { select_seats(2); }
    void three_player() { select_seats(3); }
    void four_player() { select_seats(4); }
    void show_menu_option();
    void close_menu_panel();
    // The entries of the level list, with a level number of ai::levels.
    void choose_level(int chosen);
    void bet_increase();
    void bet_decrease();
    void error_ok();
    void ok();
    void play();

    int level_name = 1;
    float bet_min_value = 50;
    float bet_max_value = 1000;
    engine::TextInput* bet_amount_tv = nullptr;
    engine::Object* red = nullptr;
    engine::Object* green = nullptr;
    engine::Object* yellow = nullptr;
    engine::Object* blue = nullptr;
    engine::Object* two_players = nullptr;
    engine::Object* three_players = nullptr;
    engine::Object* four_players = nullptr;
    engine::Object* two_players2 = nullptr;
    engine::Object* three_players2 = nullptr;
    engine::Object* four_players2 = nullptr;
    engine::Object* level_panel = nullptr;
    engine::Object* menu_panel = nullptr;
    engine::Object* level_name_text = nullptr;
    // The lock icons of the level list by level (index level - 1; none on
    // level 1): "lock1" on level 2, "lock2" on level 3, ...
    std::vector<engine::Object*> locks;
    engine::Object* error_panel = nullptr;
    engine::Object* message = nullptr;

private:
    void select_colour(int player_id);
    void select_seats(int seats);
    void step_bet(int delta);
    void show_error(const std::string& text);
    // Whether `level` may be played: open from the start, or its unlock key
    // holds a value above 0 (`absent` when the key is not stored).
    bool unlocked(const ai::Level& level, int absent) const;
    void show_bet();
};
