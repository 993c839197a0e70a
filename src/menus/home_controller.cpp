#include "menus/home_controller.h"
#include "screen/program_settings.h"

#include <nlohmann/json.hpp>

#include "ads/ad_manager.h"
#include "device/communicate_with_android.h"
#include "lang/language.h"
#include "menus/game_config.h"
#include "screen/scene_loader.h"
#include "records/db_connector.h"
#include "records/pref_keys.h"

void HomeController::start() {
    DBConnector::getInstance().get_data();
    total_point = engine().prefs().get_int(pref_keys::total_point, -1);
    if (total_point < 0) {
        engine().prefs().set_int(pref_keys::total_point, kFirstBalance);
        total_point = kFirstBalance;
    }
    if (total_point_text) total_point_text->set_text(balance_text(total_point));
    if (AdManager* ads = AdManager::Instance()) ads->show_banner_ads(2);
}

void HomeController::update() {
    if (engine().input().back_down) engine::show(exit_panel);
}

void HomeController::on_destroy() { AdManager::destroy_banner(); }

std::string HomeController::balance_text(int balance) {
    return lang::fill(lang::tr("{amount} $"), {{"amount", lang::number_text(balance == 0 ? "0.00" : std::to_string(balance))}});
}

void HomeController::single_player() {
    if (total_point < kMatchStake) {
        if (AdManager* ads = AdManager::Instance()) ads->InitializeRewardedAds();
        engine::show(earning_panel);
        return;
    }
    Game_Config::level = "2Player_AI";
    SceneLoader::getInstance().LoadSceneAsSingle("game_config");
}

void HomeController::twoplayer() {
    Game_Config::level = "4Player_Online";
    SceneLoader::getInstance().LoadSceneAsSingle("game_config");
}

void HomeController::open_player_name_panel() { engine::show(player_name_panel); }

void HomeController::Ok() {
    const std::string first = player1 ? player1->text() : std::string();
    const std::string second = player2 ? player2->text() : std::string();
    if (first.empty() && second.empty()) return;
    engine().prefs().set_text(pref_keys::player1_name, first);
    engine().prefs().set_text(pref_keys::player2_name, second);
    Game_Config::level = "4Player_Online";
    SceneLoader::getInstance().LoadSceneAsSingle("game_config");
}

void HomeController::cancel() { engine::hide(player_name_panel); }

void HomeController::statistics() { SceneLoader::getInstance().LoadSceneAsSingle("History"); }

void HomeController::help() { SceneLoader::getInstance().loadSceneAsAdditive("Help"); }

void HomeController::Settings() { SceneLoader::getInstance().loadSceneAsAdditive("CommonMenu"); }

void HomeController::share() {
    device::Communicate_With_Android::get_instance().share_game(program_settings(engine()).store_link, kShareSubject);
}

void HomeController::earn_dollar() {
    if (AdManager* ads = AdManager::Instance()) ads->show_rewarded_ads();
}

void HomeController::close_earning_panel() { engine::hide(earning_panel); }

void HomeController::yes_exit() { engine().quit_application(); }

void HomeController::no() { engine::hide(exit_panel); }

void HomeController::dump(nlohmann::json& out) const { out["total_point"] = total_point; }
