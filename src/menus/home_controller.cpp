/*
 * Runs the home screen: it shows the balance, offers a saved match, and leads to the other
 * screens. Starting a match takes two steps, since the mode goes into Game_Config::level and the
 * configuration screen reads it after the scene change. Resuming skips that screen: the saved
 * choices go straight into the match controller's statics and the saved match into
 * MatchSaver::pending. The preference store is the lasting copy of the balance, and total_point is
 * what was last read from it.
 */
#include "menus/home_controller.h"
#include "screen/program_settings.h"

#include <nlohmann/json.hpp>

#include "ads/ad_manager.h"
#include "board/board_layout.h"
#include "board/match_saver.h"
#include "match_ai/computer_match.h"
#include "match_local/local_match.h"
#include "device/communicate_with_android.h"
#include "lang/language.h"
#include "menus/game_config.h"
#include "screen/game_screen.h"
#include "screen/scene_loader.h"
#include "records/db_connector.h"
#include "records/pref_keys.h"

void HomeController::start() {
    // The screen shows the balance only: the history table is made, and a
    // first balance stored, once the first frame is shown. A balance below 0
    // (none stored, or a stored one that cannot be) counts as a fresh
    // install, and the first balance is stored over it.
    engine::PreferenceStore& prefs = engine().prefs();
    total_point = prefs.get_int(pref_keys::total_point, -1);
    if (total_point < 0) {
        total_point = kFirstBalance;
        engine().after_first_frame([&prefs] {
            // The store is read again because a balance may have been written between start() and
            // this callback; storing without the test would overwrite it.
            if (prefs.get_int(pref_keys::total_point, -1) < 0) prefs.set_int(pref_keys::total_point, kFirstBalance);
        });
    }
    engine().after_first_frame([] { DBConnector::getInstance().create_table(); });
    if (total_point_text) total_point_text->set_text(balance_text(total_point));
    if (AdManager* ads = AdManager::Instance()) ads->show_banner_ads(2);
    // An empty result means there is nothing to resume, and the panel stays as it is.
    if (auto saved = board::SavedMatchStore(engine().prefs()).load()) show_resume_panel(*saved);
}

namespace {

// The two lookups use different indexes: names are stored by board position, colours go by player
// id, 1 to 4 giving 0 to 3. The mask keeps the index inside the table for other ids too. N_ only
// marks the words for translation; tr translates them here, in the current language.
std::string seat_text(const board::SavedMatch& saved, int player_id) {
    static constexpr const char* colours[] = {N_("Red"), N_("Green"), N_("Yellow"), N_("Blue")};
    return lang::fill(lang::tr("{name} ({colour})"), {{"name", saved.names[board::board_position(saved, player_id)]},
                                                      {"colour", lang::tr(colours[(player_id - 1) & 3])}});
}

// Where a pawn stands on the unturned board, in world units from its centre.
engine::Vec2 pawn_place(int position, int k, int total) {
    // A total of 0 means the pawn is still in its base, where k picks one of the spots.
    if (total == 0) return board::edge_point(board::base_spots(position)[k]);
    // Totals 1 to 51 lie on the common path, counted from the start index of this position and
    // wrapped round its end. Adding kCommonCells first does not change the square, but keeps the
    // remainder from going negative should a start index lie just below 0.
    if (total <= 51)
        return board::square_centre(board::common_path_squares()[(board::kInitialIndex[position] + total + board::kCommonCells) %
                                                                  board::kCommonCells]);
    // From 52 on the pawn is in its home column: 52 is square 0 and 57 is square 5. The total must
    // not run past the end of that column.
    return board::square_centre(board::home_column_squares(position)[total - 52]);
}

}  // namespace

// A small picture of where the match stood, who was playing and whose turn it was.
void HomeController::show_resume_panel(const board::SavedMatch& saved) {
    if (!resume_panel) return;
    // The picture's size in world units over the real board's size, so positions on the board
    // shrink to positions on the picture.
    const float scale = resume_board_px / kPixelsPerUnit / board::kBoardSize;
    // Turns the board by a quarter for each seat: player 1 gives 0 degrees, 2 gives -90, 3 gives
    // -180 and 4 gives -270. The pawns are not turned here; their places come from board_position
    // instead, so the two have to agree.
    if (resume_board) resume_board->rotation = 90.0f - 90.0f * saved.my_player_id;
    for (int p = 1; p <= 4; ++p) {
        // A win entry of 0 marks a seat that takes no part; its pawns are hidden and its name is
        // left out of the list below.
        const bool plays = saved.win[p - 1] != 0;
        const int position = board::board_position(saved, p);
        for (int k = 0; k < 4; ++k) {
            engine::Object* pawn = resume_pawns[p - 1][k];
            if (!pawn) continue;
            pawn->active = plays;
            const engine::Vec2 w = pawn_place(position, k, saved.totals[p - 1][k]);
            pawn->position = {w.x * scale, w.y * scale};
            // pawn_place counts from the board's centre, so the picture's own position has to be
            // added.
            if (resume_board) pawn->position = pawn->position + resume_board->position;
        }
    }
    std::string players;
    for (int p = 1; p <= 4; ++p)
        if (saved.win[p - 1] != 0) players += (players.empty() ? "" : ", ") + seat_text(saved, p);
    const std::string kind =
        saved.scene == "2Player_AI"
            ? lang::fill(lang::tr("Against the computer, level {level}"), {{"level", lang::number(saved.level)}})
            : lang::tr("Pass & Play");
    if (resume_players) resume_players->set_text(kind + "\n" + players);
    if (resume_turn)
        resume_turn->set_text(lang::fill(lang::tr("Turn: {player}"), {{"player", seat_text(saved, saved.player_turn)}}));
    engine::show(resume_panel);
}

// Loads the save again instead of taking the one the panel showed, and returns false with no
// static changed if that fails. The statics and the pending match must be set before load_scene,
// because the new scene starts from them.
bool HomeController::resume_saved_match(engine::Engine& engine) {
    auto saved = board::SavedMatchStore(engine.prefs()).load();
    if (!saved) return false;
    if (saved->scene == "2Player_AI") {
        ComputerMatch::my_player_id = saved->my_player_id;
        ComputerMatch::number_of_player = saved->number_of_player;
        ComputerMatch::level = saved->level;
    } else {
        LocalMatch::my_player_id = saved->my_player_id;
        LocalMatch::number_of_player = saved->number_of_player;
    }
    Game_Config::level = saved->scene;
    // Copied before the move below, after which the string inside saved can no longer be relied
    // on.
    const std::string scene = saved->scene;
    board::MatchSaver::pending = std::move(saved);
    engine.load_scene(scene);
    return true;
}

void HomeController::resume() {
    engine::hide(resume_panel);
    if (!resume_saved_match(engine())) engine().show_note(lang::tr("The saved match could not be read; it has been put aside."));
}

// Deletes the save for good, unlike put_off_resume, which only hides the panel so that the match
// is offered again at the next visit.
void HomeController::new_match() {
    board::SavedMatchStore(engine().prefs()).remove();
    engine::hide(resume_panel);
}

void HomeController::put_off_resume() { engine::hide(resume_panel); }

void HomeController::update() {
    // Back only asks; the application quits through yes_exit.
    if (engine().input().back_down) engine::show(exit_panel);
    // Asked anew each frame, so the button follows the platform's offer when it appears or goes
    // away.
    if (install_button) install_button->active = engine().platform().install_offered();
}

void HomeController::install() { engine().platform().install(); }

// Counterpart of show_banner_ads in start(): the banner goes when this screen does.
void HomeController::on_destroy() { AdManager::destroy_banner(); }

std::string HomeController::balance_text(int balance) {
    // Zero is written "0.00", other balances as plain whole numbers, such as "250".
    return lang::fill(lang::tr("{amount} $"), {{"amount", lang::number_text(balance == 0 ? "0.00" : std::to_string(balance))}});
}

void HomeController::single_player() {
    // The balance as it is now: a reward earned on this screen counts at once.
    total_point = engine().prefs().get_int(pref_keys::total_point, total_point);
    // A balance equal to the stake is enough. Below it, the rewarded advertisement is prepared as
    // the panel opens, for earn_dollar to show; nothing is deducted here.
    if (total_point < kMatchStake) {
        if (AdManager* ads = AdManager::Instance()) ads->InitializeRewardedAds();
        engine::show(earning_panel);
        return;
    }
    Game_Config::level = "2Player_AI";
    SceneLoader::getInstance().LoadSceneAsSingle("game_config");
}

// No balance is needed for this mode, so it goes straight to the configuration.
void HomeController::twoplayer() {
    Game_Config::level = "4Player_Online";
    SceneLoader::getInstance().LoadSceneAsSingle("game_config");
}

void HomeController::open_player_name_panel() { engine::show(player_name_panel); }

void HomeController::Ok() {
    const std::string first = player1 ? player1->text() : std::string();
    const std::string second = player2 ? player2->text() : std::string();
    // One name is enough to go on, and the other is then stored empty; with both empty the panel
    // stays open. A missing input field counts as empty.
    if (first.empty() && second.empty()) return;
    engine().prefs().set_text(pref_keys::player1_name, first);
    engine().prefs().set_text(pref_keys::player2_name, second);
    Game_Config::level = "4Player_Online";
    SceneLoader::getInstance().LoadSceneAsSingle("game_config");
}

void HomeController::cancel() { engine::hide(player_name_panel); }

void HomeController::statistics() { SceneLoader::getInstance().LoadSceneAsSingle("History"); }

// Loaded on top of the home screen, which stays loaded beneath; the single loads replace it.
void HomeController::help() { SceneLoader::getInstance().loadSceneAsAdditive("Help"); }

void HomeController::Settings() { SceneLoader::getInstance().loadSceneAsAdditive("CommonMenu"); }

// Where no store page is named (the browser's default), the page's own address is shared.
void HomeController::play_online() { SceneLoader::getInstance().LoadSceneAsSingle("Online"); }

void HomeController::share() {
    const std::string& store = program_settings(engine()).store_link;
    device::Communicate_With_Android::get_instance().share_game(store.empty() ? engine().platform().page_address() : store,
                                                                kShareSubject);
}

void HomeController::earn_dollar() {
    if (AdManager* ads = AdManager::Instance()) ads->show_rewarded_ads();
}

void HomeController::close_earning_panel() { engine::hide(earning_panel); }

void HomeController::yes_exit() { engine().quit_application(); }

void HomeController::no() { engine::hide(exit_panel); }

void HomeController::dump(nlohmann::json& out) const {
    out["total_point"] = total_point;
    out["resume_offered"] = resume_panel && resume_panel->active;
}
