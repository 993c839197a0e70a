// The end of a match against the computer and the ways out of it: the
// game-over panel with its payout or loss, the balance, the level unlock and
// the history row; the exit panel's warning; the in-match menu and its
// settings panel.
#include <charconv>
#include <ctime>

#include "board/match_chrome.h"
#include "board/saved_match.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "lang/language.h"
#include "match_ai/computer_match.h"
#include "records/match_ledger.h"
#include "records/pref_keys.h"

namespace {

struct Payout { const char* text; int amount; };

Payout payout(int seats, int place) {
    if (seats == 2) return {N_("You Have Won The Match And Earn"), 100};
    if (seats == 3) return place == 1 ? Payout{N_("You Have Achieved 1st Position And Earn"), 200}
                                      : Payout{N_("You Have Achieved 2nd Position And Earn"), 100};
    switch (place) {
        case 1: return {N_("You Have Achieved 1st Position And Earn"), 300};
        case 2: return {N_("You Have Achieved 2nd Position And Earn"), 200};
        default: return {N_("You Have Achieved 3rd Position And Earn"), 100};
    }
}

// A single-precision amount in its shortest form: 0, 15, 22.5.
std::string shortest(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

}  // namespace

std::string ComputerMatch::history_date(const std::tm& t) {
    // dd-MM-yyyy hh:mm:ss on the 12-hour clock, without AM/PM.
    char buf[64];
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, hour12,
                  t.tm_min, t.tm_sec);
    return buf;
}

void ComputerMatch::end_of_match_display() {
    if (winning_player == -1 || !show_game_over_menu) return;
    // 1.
    sFXManager->PlaySFX(4);
    show_game_over_menu = false;
    // The panel's picture and every seat's place; a win is celebrated.
    const bool won = winning_player == human_turn;
    if (game_over_picture) game_over_picture->set_sprite(won ? "trophy" : "broken_shield");
    std::array<int, 4> places_won{}, progress{};
    for (std::size_t k = 0; k < 4; ++k) {
        places_won[k] = win[k];
        for (const Pawn* p : parentPlayer2[k]) progress[k] += p ? p->my_total_move : 0;
    }
    board::show_places(places, board::final_places(places_won, progress, total_join),
                       [this](int id) { return seat_name(id); }, my_player_id);
    if (won && moments) moments->celebrate();
    if (won) {
        // 2. Won.
        const Payout p = payout(number_of_player, player_position);
        if (position_text) position_text->set_text(lang::tr(p.text));
        engine::show(menu);
        const int balance = write_game_history("win", p.amount);
        if (current_balance_text) current_balance_text->set_text(lang::number(balance));
        if (win_money_text) win_money_text->set_text(lang::number(p.amount));
    } else {
        // 3. Lost.
        const int balance = write_game_history("lose", MatchLedger::kLoss);
        if (current_balance_text) current_balance_text->set_text(lang::number(balance));
        if (win_money_text) win_money_text->set_text(lang::number(MatchLedger::kLoss));
        if (position_text)
            position_text->set_text(number_of_player == 2 ? lang::tr("You Have Lost The Match And Lost")
                                                          : lang::tr("You Have Achieved Last Position And Lost"));
        engine::show(menu);
    }
    // 4.
    winning_player = -1;
}

int ComputerMatch::write_game_history(const std::string& boardString, int total_point) {
    // 1.
    if (services_.on_show_interstitial) services_.on_show_interstitial("");
    // 2.-3.
    const bool won = boardString.find("win") != std::string::npos;
    stop_search_thread();
    // 4.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // 5. The row, then the balance and the level unlock with the row counted
    // (MatchLedger): both or, when the row cannot be written, neither. The
    // saved match leaves in the balance's transaction: no kill can leave a
    // paid match to be resumed and paid again.
    return MatchLedger::record_match_end(engine().prefs(), level.load(), won, total_point, history_date(local),
                                         {board::SavedMatchStore::kKey})
        .balance;
}

void ComputerMatch::show_exit_panel() {
    // 1.
    engine::show(exit_panel);
    engine::hide(menu_panel);
    if (menu_btn) menu_btn->set_sprite(menu_btn_back_sprites[0]);
    menu_open = false;
    // 2.
    const float n = number_of_turn;
    std::string text = lang::tr("Are You Sure To Exit ?");
    auto loss = [](float amount) {
        return lang::fill(lang::tr("If You Exit You Will Lose {amount} TK"), {{"amount", lang::number_text(shortest(amount))}});
    };
    if (n > static_cast<float>(max_turn_to_exit)) {
        text += "\n" + loss(bet_amount);
    } else if (n > static_cast<float>(min_turn_to_exit)) {
        // Multiplied before dividing, so that 15 % of 400 reads 60, not 60.000004.
        text += "\n" + loss(bet_amount * exit_charge / 100.0f);
    }
    if (exit_message) exit_message->set_text(text);
}

void ComputerMatch::show_exit_panel(const std::string& text) {
    engine::show(exit_panel);
    if (exit_message) exit_message->set_text(text);
}

void ComputerMatch::yes() {
    game_continue = false;
    stop_search_thread();
    engine().load_scene("game_config");
}

void ComputerMatch::exit2() {
    game_continue = false;
    stop_search_thread();
    engine().load_scene("Home");
}

void ComputerMatch::no() { engine::hide(exit_panel); }

void ComputerMatch::show_menu() { board::toggle_menu(*this, menu_panel, menu_btn_back_sprites); }

void ComputerMatch::show_settings_panel() {
    board::open_sound_panel(*this, menu_panel, menu_btn_back_sprites);
}

void ComputerMatch::close_settings_panel() { engine::hide(settings_panel); }

void ComputerMatch::sound_on_off() { board::switch_sound(*this); }

void ComputerMatch::new_vloume() { board::volume_moved(*this); }
