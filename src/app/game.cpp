/*
 * Sets up one run of the program: storage, engine, language, sounds, device bridge, scenes and the
 * extra parts of a state dump. The constructor keeps a fixed order: the history is checked before
 * the engine is made, the settings are loaded before the bridge reads them, and the results of the
 * storage checks are gathered for the notices. Scenes are registered as builder functions that
 * draw on this object's dice, sounds and advertisements. Some work is left until the first frame
 * has been shown.
 */
#include "app/game.h"
#include "screen/program_settings.h"
#include "app/storage_notices.h"

#include <chrono>

#include <SDL.h>

#include "ads/ad_manager.h"
#include "ads/ads_test_scene.h"
#include "art/art.h"
#include "device/communicate_with_android.h"
#include "device/desktop_device_bridge.h"
#include "device/pause_controller.h"
#include "device/no_pause_while_shown.h"
#include "match_ai/computer_match_pawn.h"
#include "board/saved_match.h"
#include "engine/log.h"
#include "match_ai/computer_match_scene.h"
#include "match_local/local_match_scene.h"
#include "menus/game_config.h"
#include "menus/scene_game_config.h"
#include "menus/scene_home.h"
#include "menus/scene_overlays.h"
#include "online_play/online_lobby.h"
#include "online_play/online_match.h"
#include "online_play/online_session.h"
#include "records/database_manager.h"
#include "records/db_connector.h"
#include "records/match_ledger.h"
#include "records/pref_keys.h"
#include "records/scene_history.h"

namespace {
// The screens a player spends time on tell the Android side when the game may pause.
void add_pause_handling(engine::Scene& s) {
    engine::Object& o = s.create("pause_handling");
    o.add_component<device::PauseController>();
    o.add_component<device::NoPauseWhileShown>();
}

std::uint64_t clock_seed() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}
}  // namespace

// Members are initialised in the order the class declares them, and dice_ reads options_, so
// options_ has to be declared first. The parameter has been moved from by then, which is why the
// body uses options_.
Game::Game(GameOptions options)
    : options_(std::move(options)), dice_(options_.seeded ? options_.seed : clock_seed()) {
    // The folder is set before the history is checked, or the check would look in another place.
    if (!options_.engine.data_dir.empty()) DatabaseManager::set_data_folder(options_.engine.data_dir);
    const std::string history_set_aside = DatabaseManager::getInstance().set_aside_if_damaged();
    history_failed_before_ = DatabaseManager::getInstance().failed_writes();
    engine_ = std::make_unique<engine::Engine>(options_.engine);
    for (art::Painter& p : art::painters())
        engine_->add_image_painter(std::move(p.name), std::move(p.paint));
    // The largest pictures of the first screen: the background, and the board
    // (a match) or its glimpse (the home screen).
    if (options_.engine.draws_soon)
        engine_->paint_soon({"background", options_.first_scene.empty() || options_.first_scene == "Home" ? "board_glimpse" : "board"});
    const std::string dir = options_.engine.data_dir.empty() ? std::string(".") : options_.engine.data_dir;
    program_settings(*engine_) = ProgramSettings::load(dir + "/settings.json");
    // A headless run stays on this machine: its connectivity check asks no
    // page unless settings.json names one, and answers "not connected".
    if (options_.engine.headless && program_settings(*engine_).probe_url == ProgramSettings{}.probe_url)
        program_settings(*engine_).probe_url.clear();
    set_language();
    // A history that is not there yet holds no result to settle: the ledger's
    // note that no row is counted yet waits until the first frame is shown.
    int settled = 0;
    // The result is needed at once only when there is a history, because the notices below take
    // it; without one `settled` stays 0.
    if (DBConnector::getInstance().absent())
        engine_->after_first_frame([e = engine_.get()] { MatchLedger::settle_at_start(e->prefs()); });
    else
        settled = MatchLedger::settle_at_start(engine_->prefs());
    board::SavedMatchStore saved_matches(engine_->prefs());
    // Comes before exists() and load(), so that they work on what is left after unreadable data
    // was set aside.
    const std::string saved_match_set_aside = saved_matches.set_aside_if_unreadable();
    // A match against the computer whose end reached the history (the program
    // was stopped before the save left the store) has been paid: it is not
    // offered again.
    if (saved_matches.exists() && !DBConnector::getInstance().absent())
        if (const auto saved = saved_matches.load();
            saved && saved->scene == "2Player_AI" && MatchLedger::counted_after(saved->history_last_row)) {
            // Reached only for a "2Player_AI" save; saves of other scenes stay in the store.
            engine::log("saved match: its end is in the history already; it is not offered again");
            saved_matches.remove();
        }
    engine_->overlay().create("storage_notices").add_component<StorageNotices>(
        StorageNotices::messages_at_start(*engine_, history_set_aside, settled, saved_match_set_aside));
    // Gives the index of the first sound at once, while the callback makes the samples later. The
    // callback has to yield art::sound_count sounds in their fixed order, since the indices are
    // already handed out: if the first is 4, sounds_ holds 4, 5, 6 and so on.
    const int first_sound = engine_->mixer().add_sources_later(art::sound_count, [] {
        std::vector<engine::Mixer::Source> sources;
        for (art::Sound& sound : art::make_sounds()) sources.push_back({std::move(sound.samples), sound.rate});
        return sources;
    });
    for (int i = 0; i < art::sound_count; ++i) sounds_.push_back(first_sound + i);
    install_device_bridge();
    // The scenes are given sounds_, so the loop that fills it has to come first.
    register_scenes();
    add_dump_extensions();
}

// A destructor's body runs before the members are destroyed, so start work finished here still
// finds the engine, dice and sounds in place.
Game::~Game() { engine_->finish_start(); }

// The history's counter belongs to a shared instance and may hold failures from before this
// object, so the count taken in the constructor is subtracted: with 3 before, 5 now and 1 in the
// preferences the result is 1 + 5 - 3 = 3.
int Game::failed_writes() const {
    return engine_->prefs().failed_writes() + DatabaseManager::getInstance().failed_writes() - history_failed_before_;
}

// The order is: the language asked for, a stored code that is known, English for a headless run,
// then the system's locales, with English if none fits. An unknown stored code is passed over.
// Only the last case asks for storing, and only there is system_locales called, which is why it
// comes as a function.
LanguageChoice choose_language(std::optional<lang::Language> asked, const std::optional<std::string>& stored, bool headless,
                               const std::function<std::vector<std::string>()>& system_locales) {
    if (asked) return {*asked, false};
    if (stored)
        if (auto l = lang::from_code(*stored)) return {*l, false};
    if (headless) return {lang::Language::English, false};
    return {lang::from_locales(system_locales()).value_or(lang::Language::English), true};
}

void Game::set_language() {
    auto& prefs = engine_->prefs();
    const LanguageChoice c = choose_language(options_.language, prefs.get_text(pref_keys::language),
                                             options_.engine.headless, [] { return engine::Platform::preferred_locales(); });
    lang::set_language(c.language);
    // The language holds at once, but the write waits for the first frame. The lambda owns its
    // copy of the code, since c is gone by then, and has() protects a choice stored in the
    // meantime.
    if (c.store)
        engine_->after_first_frame([e = engine_.get(), code = std::string(lang::code(c.language))] {
            if (!e->prefs().has(pref_keys::language)) e->prefs().set_text(pref_keys::language, code);
        });
}

std::string Game::first_scene() const {
    if (!engine_->has_scene("Home")) return "2Player_AI";
    // A game closed while it held a seat in an online room goes back to the room.
    if (engine_->prefs().has(online_play::OnlineSession::kStoreKey)) return online_play::OnlineLobby::kScene;
    return "Home";
}

// The scene change is applied before the frame, so the frame run here is already one of the new
// scene.
void Game::open(const std::string& scene) {
    engine_->load_scene(scene);
    engine_->apply_scene_changes();
    engine_->frame();
}

// On the desktop the bridge's share, mail and notes go through the engine's
// platform: in a headless run nothing leaves the process.
void Game::install_device_bridge() {
    // The callbacks keep this raw pointer and the bridge is handed on to a shared place, so it
    // must not be used once the engine is gone.
    engine::Engine* e = engine_.get();
    device::DesktopDeviceBridge::Platform platform;
    platform.set_clipboard = [e](const std::string& text) { return e->platform().set_clipboard(text); };
    platform.open_url = [e](const std::string& url) { return e->platform().open_url(url); };
    platform.show_note = [e](const std::string& text) { e->show_note(text); };
    auto bridge = std::make_unique<device::DesktopDeviceBridge>(program_settings(*e).mail_address, std::move(platform));
    bridge->set_share_sheet(
        [e](const std::string& subject, const std::string& url) { return e->platform().share(subject, subject, url); });
    device::Communicate_With_Android::install(std::move(bridge));
}

void Game::register_scenes() {
    register_ads_test_scene(*engine_, ads());
    // Both match scenes carry their own advertisement manager: the interstitial
    // is preloaded when the match starts and shown when it ends (not in a
    // development run).
    const bool dev = options_.dev;
    auto add_ads = [this](engine::Scene& s) {
        s.create("ads").add_component<AdManager>(ads());
        add_pause_handling(s);
    };
    MatchServices match;
    // The computer, local and online matches share these dice by address, so a seeded run draws
    // one sequence across its matches, and this object must not move.
    match.dice = &dice_;
    // dev is captured by value because the callbacks outlive this function.
    match.on_interstitial_preload = [dev](ComputerMatch&) {
        if (auto* a = AdManager::Instance(); a && !dev) a->loadInterstialAd();
    };
    match.on_show_interstitial = [dev](const std::string& scene) {
        if (auto* a = AdManager::Instance(); a && !dev) a->show_ads(scene);
    };
    engine_->register_scene("2Player_AI", [this, match, add_ads](engine::Scene& s) {
        build_computer_match_scene(s, match, sounds_);
        add_ads(s);
    });
    engine_->register_scene("History", [](engine::Scene& s) { build_history_scene(s); });
    engine_->add_static_dump("GameManager_For_2Player_AI", [] { return ComputerMatch::dump_statics(); });
    LocalMatchServices local;
    local.dice = &dice_;
    engine_->register_scene("4Player_Online", [this, local, add_ads, dev](engine::Scene& s) {
        build_local_match_scene(s, local, sounds_);
        // In a development run this scene gets no AdManager, whereas "2Player_AI" still has one
        // and its callbacks do nothing. The other branch adds the pause handling itself, since it
        // otherwise comes with add_ads.
        if (!dev) add_ads(s);
        else add_pause_handling(s);
    });
    engine_->add_static_dump("GameManager_For_4Player", [] { return LocalMatch::dump_statics(); });
    engine_->register_scene(online_play::OnlineMatch::kScene, [this, local](engine::Scene& s) {
        online_play::build_online_match_scene(s, local, sounds_);
        add_pause_handling(s);
    });
    MenuServices menus;
    menus.sound_sources = sounds_;
    menus.ads = &ads();
    menus.dev = dev;
    engine_->register_scene("Home", [menus](engine::Scene& s) {
        build_home_scene(s, menus);
        add_pause_handling(s);
    });
    // This scene and the two after it get no pause handling here, unlike Home and the match
    // scenes.
    engine_->register_scene("game_config", [menus](engine::Scene& s) { build_game_config_scene(s, menus); });
    engine_->register_scene("CommonMenu", [menus](engine::Scene& s) { build_common_menu_scene(s, menus); });
    engine_->register_scene("Help", [menus](engine::Scene& s) { build_help_scene(s, menus); });
    engine_->register_scene(online_play::OnlineLobby::kScene, [](engine::Scene& s) {
        online_play::build_online_scene(s);
        add_pause_handling(s);
    });
    engine_->add_static_dump("Game_Config", [] { return Game_Config::dump_statics(); });
}

namespace {

// Serves both kinds of pawn. Their move totals are members of different names, so the caller
// passes the number in.
template <typename Pawn>
nlohmann::json pawn_json(const Pawn& p, int total) {
    // nlohmann makes a brace list an object only when each element is a pair that starts with a
    // string, so "position" becomes the array [x, y]. Without an animator the three flags are
    // false.
    return {{"object", p.object().name},
            {"player_type", p.player_type},
            {"my_id", p.my_id},
            {"my_initial_index", p.my_initial_index},
            {"my_current_position", p.my_current_position},
            {"total", total},
            {"first_move_in_different_path", p.first_move_in_different_path},
            {"position", {p.object().world_position().x, p.object().world_position().y}},
            {"depth", p.object().depth},
            {"anim", {{"pawn_anim", p.anim && p.anim->get_bool("pawn_anim")},
                      {"move", p.anim && p.anim->get_bool("move")},
                      {"idle2", p.anim && p.anim->get_bool("idle2")}}}};
}

template <typename Holder>
void cells_json(const Holder& h, nlohmann::json& out) {
    // An empty cell still gives an empty list, so a place in the array remains the cell's index.
    auto names = [](const auto* cell) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto* p : cell->pieces) list.push_back(p->object().name);
        return list;
    };
    nlohmann::json common = nlohmann::json::array();
    for (const auto* c : h.common_path_points) common.push_back(names(c));
    nlohmann::json home = nlohmann::json::array();
    // The colours are not named in the output, so the order carries the meaning: home[0] is red,
    // home[1] green, home[2] yellow and home[3] blue.
    for (const auto* column : {&h.red_path_points, &h.green_path_points, &h.yellow_path_points, &h.blue_path_points}) {
        nlohmann::json col = nlohmann::json::array();
        for (const auto* c : *column) col.push_back(names(c));
        home.push_back(col);
    }
    // Replaces cells written earlier, so with more than one holder the last one stands.
    out["cells"] = {{"common", common}, {"home", home}};
}

}  // namespace

void Game::add_dump_extensions() {
    engine::Engine* e = engine_.get();
    e->add_dump_extension([e](nlohmann::json& out) {
        nlohmann::json pawns = nlohmann::json::array();
        for (auto* p : e->components_of<ComputerMatchPawn>()) pawns.push_back(pawn_json(*p, p->my_total_move));
        // Has to come before the loop over the local pawns, which appends to this same list; set
        // later, it would wipe them out.
        out["pawns"] = pawns;
        if (auto* online = online_play::running_online_session(*e)) out["online"] = online->dump();
        for (auto* h : e->components_of<ComputerMatchPaths>()) cells_json(*h, out);
        for (auto* p : e->components_of<LocalMatchPawn>()) out["pawns"].push_back(pawn_json(*p, p->my_total_move2));
        for (auto* h : e->components_of<LocalMatchPaths>()) cells_json(*h, out);
        // The saved match in brief, in place of its text among the preferences.
        const char* key = board::SavedMatchStore::kKey;
        nlohmann::json saved = {{"exists", false}};
        if (out["prefs"].contains(key)) {
            // With exceptions switched off, text that is not JSON gives a discarded value, for
            // which is_object() is false; the dump then says only that a save exists.
            const auto j = nlohmann::json::parse(out["prefs"][key].is_string() ? out["prefs"][key].get<std::string>() : "",
                                                 nullptr, false);
            saved = {{"exists", true}};
            if (j.is_object()) {   // as written, whatever the kinds of its values
                // Takes a value only if it is of the fallback's kind, a string or a whole number:
                // a "turn" of 2.5 or "3" is dumped as -1.
                auto field = [&](const char* name, const nlohmann::json& otherwise) {
                    const auto it = j.find(name);
                    const bool same_kind = it != j.end() && (otherwise.is_string() ? it->is_string() : it->is_number_integer());
                    return same_kind ? *it : otherwise;
                };
                saved["turn"] = field("turn", -1);
                saved["scene"] = field("scene", "");
                saved["player_turn"] = field("player_turn", -1);
            }
            out["prefs"].erase(key);
        }
        out["saved_match"] = saved;
    });
}
