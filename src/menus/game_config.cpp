/*
 * Keeps the player's choices and their display in step: the colour and seat buttons end in one
 * setter each, which moves the markers and stores the value. A locked level or a bet beyond its
 * limit opens the error panel and leaves the choice as it was. Play then copies the choices into
 * the statics of the chosen match before its scene is opened.
 */
#include "menus/game_config.h"
#include "screen/program_settings.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "ads/ad_manager.h"
#include "lang/language.h"
#include "match_ai/computer_match.h"
#include "match_local/local_match.h"
#include "screen/scene_loader.h"
#include "records/game_item.h"

void Game_Config::start() {
    bet_min_value = static_cast<float>(program_settings(engine()).bet_min);
    bet_max_value = static_cast<float>(program_settings(engine()).bet_max);
    // Resets the statics as well as the markers, so a choice from an earlier visit does not carry
    // over.
    select_seats(2);
    select_colour(1);
    if (level == "2Player_AI") engine::show(level_panel);
    else engine::hide(level_panel);
    if (AdManager* ads = AdManager::Instance()) ads->loadInterstialAd();
    // Hides the lock of each level whose key is stored above 0; level 2 has its icon at index 1.
    // The size test skips levels for which the scene made no icon. A missing key reads as -1 and
    // so counts as locked.
    for (const ai::Level& l : ai::levels)
        if (l.unlock_key && unlocked(l, -1) && l.number - 1 < static_cast<int>(locks.size()))
            engine::hide(locks[l.number - 1]);
    show_bet();
}

void Game_Config::update() {
    if (engine().input().back_down) SceneLoader::getInstance().LoadSceneAsSingle("Home");
}

void Game_Config::select_colour(int player_id) {
    const std::array<engine::Object*, 4> markers{red, green, yellow, blue};
    for (int i = 0; i < 4; ++i)
        if (markers[i]) markers[i]->active = i + 1 == player_id;
    pawn_choosed = player_id;
}

void Game_Config::select_seats(int seats) {
    const std::array<std::array<engine::Object*, 2>, 3> pairs{{{two_players, two_players2},
                                                               {three_players, three_players2},
                                                               {four_players, four_players2}}};
    // Row 0 stands for two seats, hence the 2: with seats = 3 only row 1 matches, and both its
    // markers light up.
    for (int i = 0; i < 3; ++i)
        for (engine::Object* marker : pairs[i])
            if (marker) marker->active = i + 2 == seats;
    number_of_player = seats;
}

std::string Game_Config::level_label(const ai::Level& level) { return Game_Item::shown_level(level.label); }

bool Game_Config::unlocked(const ai::Level& level, int absent) const {
    return !level.unlock_key || engine().prefs().get_int(level.unlock_key, absent) > 0;
}

void Game_Config::show_menu_option() { engine::show(menu_panel); }

void Game_Config::close_menu_panel() { engine::hide(menu_panel); }

// The list closes in each case. A number that is not in ai::levels changes nothing, and a locked
// level leaves level_name and its label alone.
void Game_Config::choose_level(int chosen) {
    if (const ai::Level* l = ai::find_level(chosen)) {
        if (!unlocked(*l, 0)) {
            show_error(lang::tr(l->lock_message));
        } else {
            if (level_name_text) level_name_text->set_text(level_label(*l));
            level_name = l->number;
        }
    }
    engine::hide(menu_panel);
}

void Game_Config::bet_increase() { step_bet(kBetStep); }

void Game_Config::bet_decrease() { step_bet(-kBetStep); }

void Game_Config::step_bet(int delta) {
    const int next = bet_amount + delta;
    // Only the limit in the direction of the step is tested. With a maximum of 1000, a step up
    // from 1000 gives 1010 and is refused, while 990 to 1000 passes, as the limits themselves are
    // allowed.
    const bool within = delta > 0 ? bet_max_value >= static_cast<float>(next) : bet_min_value <= static_cast<float>(next);
    if (!within) {
        show_error(bet_limit_message());
        return;
    }
    bet_amount = next;
    show_bet();
}

std::string Game_Config::shortest(float value) {
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same float: 50
    // gives "50" and 62.5 gives "62.5". The fixed format rules out exponents, and even the largest
    // float, 39 digits long, fits the buffer.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

std::string Game_Config::bet_limit_message() const {
    return lang::fill(lang::tr("Bet Amount Limit : {min}-{max} TK"),
                      {{"min", lang::number_text(shortest(bet_min_value))}, {"max", lang::number_text(shortest(bet_max_value))}});
}

void Game_Config::show_error(const std::string& text) {
    if (message) message->set_text(text);
    engine::show(error_panel);
}

void Game_Config::show_bet() {
    if (bet_amount_tv) bet_amount_tv->set_text(lang::number(bet_amount));
}

void Game_Config::error_ok() { engine::hide(error_panel); }

void Game_Config::ok() { SceneLoader::getInstance().LoadSceneAsSingle("Home"); }

// The statics must be written before the scene is opened, as they are the only way the choices
// reach the match.
void Game_Config::play() {
    if (level == "2Player_AI") {
        ComputerMatch::my_player_id = pawn_choosed;
        ComputerMatch::number_of_player = number_of_player;
        ComputerMatch::level = level_name;
    } else if (level == "4Player_Online") {
        LocalMatch::my_player_id = pawn_choosed;
        LocalMatch::number_of_player = number_of_player;
    }
    AdManager* ads = dev_run ? nullptr : AdManager::Instance();
    // With an advertisement manager, the scene name is handed to show_ads and this method loads
    // nothing itself.
    if (ads) ads->show_ads(level);
    else SceneLoader::getInstance().LoadSceneAsSingle(level);
}

nlohmann::json Game_Config::dump_statics() {
    return {{"level", level}, {"number_of_player", number_of_player}, {"pawn_choosed", pawn_choosed}, {"bet_amount", bet_amount}};
}

void Game_Config::dump(nlohmann::json& out) const {
    out["level_name"] = level_name;
    out["bet_min_value"] = bet_min_value;
    out["bet_max_value"] = bet_max_value;
}
