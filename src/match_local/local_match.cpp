/*
 * Runs a match shared on one device, or one that asks a server for its rolls when `online` is set.
 * A tap or the expired turn timer starts a roll, dice_anim_time shows the face and then either
 * lets a pawn move or gives the turn up through skip_move, and init_human_new_turn opens the next
 * roll. rolling_dice, rolling_complete, move_id and roll_sequence carry the phase of the turn
 * between these steps, so the order in which they change matters. The waits are sequences, and
 * whatever follows a wait must expect the state to have changed meanwhile.
 */
#include "match_local/local_match.h"

#include <algorithm>
#include <chrono>

#include "ads/ad_manager.h"
#include "ai/dice_sequences.h"
#include "board/array_layout.h"
#include "board/match_chrome.h"
#include "board/pawn_places.h"
#include "board/seating.h"
#include "board/turn_play.h"
#include "engine/log.h"
#include "lang/language.h"
#include "records/entered_names.h"
#include "screen/scene_loader.h"

using engine::Object;
using engine::Sequence;
using engine::wait_real;

namespace {

// The letters A to D name player ids 1 to 4 (red, green, yellow, blue).

// The interstitial advertisement goes through the ads part when the scene
// carries one; without it the match plays on the same.
void preload_interstitial() {
    if (auto* ads = AdManager::Instance()) ads->loadInterstialAd();
}

void show_interstitial(const std::string& scene_name) {
    if (auto* ads = AdManager::Instance()) ads->show_ads(scene_name);
}

}  // namespace

LocalMatch::LocalMatch(LocalMatchServices services)
    : dice_array(ai::local_dice_array.begin(), ai::local_dice_array.end()),
      dice_array2(ai::local_dice_array2.begin(), ai::local_dice_array2.end()),
      services_(services) {
    for (auto& row : destination) row.fill(-1);
    // Sprites are stored by face minus one: a six is dice_side[5], named dice_6.
    for (int f = 0; f < 6; ++f) dice_side[f] = "dice_" + std::to_string(f + 1);
    // Both lists follow the player ids 1 to 4, so yellow, id 3, is at index 2.
    pawn_Sprite_Array = {"pawn_red", "pawn_green", "pawn_yellow", "pawn_blue"};
    container_back = {"panel_back_red", "panel_back_green", "panel_back_yellow", "panel_back_blue"};
}

void LocalMatch::awake() { gm = this; }

// Only the match that gm points to clears it. If another one has already awoken, its registration
// must survive the end of this one.
void LocalMatch::on_destroy() {
    if (gm == this) gm = nullptr;
}

// Finds where a player sits on the turned board: with index_controller {3, 4, 1, 2}, id 1 is at
// position 2. A player without a seat gives -1, which must not be used as an index.
int LocalMatch::board_position_of(int player_id) const {
    auto it = std::find(index_controller.begin(), index_controller.end(), player_id);
    return it == index_controller.end() ? -1 : static_cast<int>(it - index_controller.begin());
}

// Reads the name from the label on the board, so the result is whatever is displayed there, or an
// empty string without a seat or label. Labels are indexed by board position, whereas entered_name
// is indexed by player id.
std::string LocalMatch::seat_name(int player_id) const {
    const int j = board_position_of(player_id);
    Object* name = j >= 0 ? objects.user_names[static_cast<std::size_t>(j)] : nullptr;
    return name && name->text() ? name->text()->text : std::string();
}

// Uses the seat's letter when no name was entered. The id is clamped for the lookup, so 0 reads
// the entry of id 1 and does not reach outside the array.
std::string LocalMatch::seat_called(int player_id) const {
    const std::string& name = entered_name[static_cast<std::size_t>(std::clamp(player_id, 1, 4) - 1)];
    return name.empty() ? seat_letter(player_id) : name;
}

void LocalMatch::announce_capture(engine::Vec2 cell, int captured_seat) {
    if (moments) moments->capture(cell, seat_name(captured_seat));
}

Object* LocalMatch::cover(int player_id) const {
    return player_id >= 1 && player_id <= 4 ? objects.disable[static_cast<std::size_t>(player_id - 1)] : nullptr;
}

void LocalMatch::move_dice_to(int player_id) {
    if (objects.dice && player_id >= 1 && player_id <= 4 && objects.container[player_id - 1])
        objects.dice->set_world_position(objects.container[player_id - 1]->world_position());
}

void LocalMatch::play_sfx(int index) const {
    if (sFXManager) sFXManager->PlaySFX(index);
}

engine::Slider* LocalMatch::slider() const {
    return volume_controller ? volume_controller->get_component<engine::Slider>() : nullptr;
}

// ---------------------------------------------------------------------------
// Set-up.

void LocalMatch::start() {
    const int me = my_player_id;
    // 1.
    engine().platform().keep_screen_awake(true);
    // The seed comes from the dice service when there is one, otherwise from the clock.
    rand.seed(static_cast<std::uint32_t>(services_.dice ? services_.dice->next_seed()
                                                        : std::chrono::steady_clock::now().time_since_epoch().count()));
    // 2. Turn the board so that the configured colour lies at board position 0.
    if (objects.board) objects.board->rotation = 90.0f - 90.0f * me;
    // 3.
    if (auto* layout = objects.pieces ? objects.pieces->get_component<board::ArrayLayout<Pawn>>() : nullptr)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) parentPlayer[r][c] = layout->parentPlayerPieces[r].parentPlayerPiece[c];
    sFXManager = SFXManager::Instance();
    // 4. Who takes part, in seating order; nothing of an earlier match is kept.
    total_join = online ? online->seats : board::joining_players(me, number_of_player);
    // 5.
    preload_interstitial();
    // 6.
    set_board_for_player_four_and_two();
    // The names entered on the home screen sit at the seats in turn order.
    const std::vector<std::string> entered = online ? std::vector<std::string>{} : entered_names::read(engine().prefs());
    // Emptied first, because there may be fewer names than players, and a player without one must
    // fall back on the seat's letter.
    entered_name = {};
    // The k-th name goes to the k-th player in turn order, and the shorter list ends the loop.
    // With total_join {1, 3} the second name belongs to id 3 and is stored at index 2.
    for (std::size_t k = 0; k < total_join.size() && k < entered.size(); ++k) {
        const int id = total_join[k];
        entered_name[static_cast<std::size_t>(id - 1)] = entered[k];
        // The label is found by board position, so the seating above must be done by now: a -1
        // turned into an index would lie far outside the array.
        if (Object* name = objects.user_names[static_cast<std::size_t>(board_position_of(id))]) name->set_text(entered[k]);
    }
    // 7.
    for (Object* bar : objects.progress_bar)
        if (bar) bar->set_fill(0);
    // The dice object serves the rolling animation and stays hidden until roll_for_seat_on_turn
    // shows it.
    if (objects.dice) {
        objects.dice->animator().set_bool("animate", false);
        engine::hide(objects.dice);
    }
    // 8.
    first_turn = me;
    // Has to be set before the last step, which works out from it both the seat to time and the
    // one after it.
    player_turn = me;
    move_dice_to(me);
    engine::hide(cover(me));
    current_enable = cover(me);
    // 9.
    board::clear_turn_indicator(*this);
    // 10. The stake is only shown: the local match pays and charges nothing.
    if (objects.stake_text) objects.stake_text->set_text(lang::fill(lang::tr("{amount}$"), {{"amount", lang::number(number_of_player * 100)}}));
    // 11.
    if (!online) swap_turn_to_next_player(player_turn, get_next_player(player_turn));
}

void LocalMatch::set_board_for_player_four_and_two() {
    board::seat_players(*this, my_player_id, [](int id, bool joined) {
        engine::log(joined ? "player join:" : "player not join:", id);
    });
}

// ---------------------------------------------------------------------------
// The frame loop.

void LocalMatch::update() {
    board::mark_movable_pawns(*this);
    // 1. Turn indicator.
    if (!game_over) board::show_turn(*this);
    const engine::Input& in = engine().input();
    // 2. Back key.
    if (in.back_down) engine::show(exit_panel);
    // 3. A tap on the dice container of the seat on turn rolls, whoever holds the device.
    if (!in.pointer_down) return;
    Object* hit = engine().hit_test(in.pointer_world);
    engine::log("hit:", hit ? hit->name : std::string("null"), " game over:", game_over, " game start:",
                turn_timer != 0);
    engine::log("Current Turn", player_turn, "Rolling Dice:", rolling_dice, " My player id:", my_player_id);
    // Once the match is over the dice no longer react, while the back key, handled earlier, still
    // opens the exit panel.
    if (!hit || game_over) return;
    engine::log("hit:", hit->name);
    // The container's name ends in the id of its player, so with player 3 on turn only
    // dice_container3 counts. rolling_dice keeps a second tap from rolling again.
    if (hit->name == "dice_container" + std::to_string(player_turn) && rolling_dice) {
        // Locally the device rolls for whichever seat is on turn; online it may ask only for its
        // own.
        if (!online) {
            roll_for_seat_on_turn(get_next_player(player_turn));
        } else if (player_turn == my_player_id) {
            rolling_dice = false;   // until the server's roll arrives
            online->roll();
        }
    }
}

// Serves both a tap and an expired timer. The face is drawn right away but stays unseen until
// dice_anim_time shows it. The handle kept in roll_sequence lets the turn timer and at_quiet_point
// see that a roll is still running.
void LocalMatch::roll_for_seat_on_turn(int next_player) {
    const int t = player_turn;
    if (t < 1 || t > 4) return;
    rolling_dice = false;
    engine::show(objects.dice);
    // The animated dice stand in for the container, which dice_anim_time brings back with the face
    // on it.
    engine::hide(objects.container[t - 1]);
    if (objects.dice) objects.dice->animator().set_bool("animate", true);
    const int face = get_random_value();
    roll_sequence = start_sequence(dice_anim_time(objects.container[t - 1], t, next_player, face));
}

// Draws from dice_array once a pawn of the seat has moved, and from dice_array2 before that. One
// pawn is enough: totals of 0, 0, 12 and 0 select dice_array. A dice service, if present, picks
// from the same sequence, and dice_value is set either way.
int LocalMatch::get_random_value() {
    const int t = std::clamp(player_turn, 1, 4);
    bool any_out = false;
    for (Pawn* p : parentPlayer2[t - 1]) any_out = any_out || (p && p->my_total_move2 > 0);
    engine::log(any_out ? "less six" : "more six");
    const std::vector<int>& sequence = any_out ? dice_array : dice_array2;
    if (services_.dice) {
        dice_value = services_.dice->roll(sequence);
    } else {
        // Both bounds are inclusive, hence size() - 1: ten entries give indices 0 to 9. The
        // sequence must not be empty, or the subtraction would wrap round.
        std::uniform_int_distribution<std::size_t> index(0, sequence.size() - 1);
        dice_value = sequence[index(rand)];
    }
    return dice_value;
}

Sequence LocalMatch::dice_anim_time(Object* activate, int /*current_player*/, int next_player, int v) {
    // 1.
    play_sfx(0);
    co_await wait_real(0.7);
    // 2.
    rolling_complete = true;
    if (objects.dice) objects.dice->animator().set_bool("animate", false);
    engine::hide(objects.dice);
    engine::show(activate);
    // Face v lies at index v - 1, so a five shows dice_side[4]; v must be between 1 and 6.
    if (activate) activate->set_sprite(dice_side[v - 1]);
    // 3. Prepare the hand-over to the next id in turn order.
    board::roll_shown(*this, v);
    const int t = player_turn;
    // 4.
    rolling_dice = false;
    if (!rules::turn_lost(board::any_pawn_can_move(*this, t, v), num_of_six)) {
        // turn_end is cleared before it is acted on, so it forces the move of this roll only. When
        // it is set, board::forced_move picks the pawn, otherwise board::automatic_move does.
        if (turn_end) {
            turn_end = false;
            give_turn_end_move();
        } else {
            check_for_my_auto_move();
        }
        co_return;
    }
    // 5. The turn is lost: no pawn can move, or the third six in a row.
    if (moments) moments->lost_turn(board_position_of(t), rules::three_sixes(num_of_six));
    // Reset only after the callout above has read the count to tell three sixes from a roll
    // without a move.
    num_of_six = 0;
    turn_end = false;
    // No player has the id -1, so the turn timer cannot take this roll for one still waiting for
    // its pawn.
    move_id = -1;
    start_sequence(skip_move(player_turn, next_player));
}

// A negative index starts nothing: the roll stays shown and the turn waits for a tap on a pawn or
// for the timer.
void LocalMatch::check_for_my_auto_move() {
    const int t = player_turn;
    const int k = board::automatic_move(board::seat_pawns(parentPlayer2[t - 1], &Pawn::my_total_move2), dice_value, total_length);
    if (k >= 0) start_sequence(give_my_auto_move(t, k));
}

void LocalMatch::give_turn_end_move() {
    engine::log("turn End Move");
    const int t = player_turn;
    const int k = board::forced_move(board::seat_pawns(parentPlayer2[t - 1], &Pawn::my_total_move2), dice_value, total_length);
    if (k >= 0) start_sequence(give_my_auto_move(t, k));
}

// Moves the pawn through its tap handler, so an automatic move passes the same tests as a tap. The
// seat comes in as a parameter because player_turn may change during the wait.
Sequence LocalMatch::give_my_auto_move(int player_turn_, int best_index) {
    engine::log("Give My Auto Move");
    co_await wait_real(0.3);
    engine::log("Give My Auto Move2");
    if (Pawn* p = parentPlayer2[player_turn_ - 1][best_index]) p->on_mouse_down();
}

// The turn is passed on first, because init_human_new_turn takes the seat it opens from
// player_turn. The new seat can roll only after the half second.
Sequence LocalMatch::skip_move(int current_player, int next_player) {
    board::pass_turn(*this, current_player, next_player);
    co_await wait_real(0.5);
    rolling_complete = false;
    init_human_new_turn();
}

// Opens the roll for the seat in player_turn, which must already be the new one. All covers are
// shown before this seat's is hidden, so the previous seat cannot stay uncovered. The turn timer
// restarts last, when the seat is ready to roll.
void LocalMatch::init_human_new_turn() {
    for (Object* c : objects.disable) engine::show(c);
    rolling_dice = true;
    move_id = -1;
    move_dice_to(player_turn);
    engine::hide(cover(player_turn));
    swap_turn_to_next_player(player_turn, get_next_player(player_turn));
}

// next_player travels with the timer. If the time runs out it goes on to roll_for_seat_on_turn
// and, should that roll lose the turn, to skip_move.
void LocalMatch::swap_turn_to_next_player(int current_player, int next_player) {
    board::restart_turn_timer(*this, current_player, turn_change_enum(current_player, next_player));
}

// Waits for the seat's bar to fill, then describes the state of the turn to board::time_out and
// gives it a way to roll for the seat.
Sequence LocalMatch::turn_change_enum(int current_player, int next_player) {
    co_await board::fill_turn_bar(*this, current_player);
    // Once the match is over nobody plays on behind the game-over panel.
    if (game_over) co_return;
    board::empty_turn_bar(*this, current_player);
    // While a captured pawn is on its way back to base the turn is the
    // capturer's again once it is there, and its end restarts this timer.
    bool walk_back = false;
    // Every seat is searched, since the pawn walking back belongs to the captured player and not
    // to the one on turn.
    for (auto& seat : parentPlayer2)
        for (Pawn* p : seat) walk_back = walk_back || (p && p->walking_back);
    board::time_out(*this,
                    {.move_under_way = walk_back,
                     .roll_shown = sequence_running(roll_sequence),
                     .rolled_not_moved = rolling_complete && move_id == player_turn,
                     .may_roll = !rolling_complete},
                    [this, next_player] { roll_for_seat_on_turn(next_player); });
}

// The sound plays even without an animation object. An empty sprite name keeps the picture already
// set.
void LocalMatch::home_reach_anim(engine::Vec2 position, const std::string& sprite) {
    play_sfx(3);
    if (!objects.home_anim) return;
    if (!sprite.empty()) objects.home_anim->set_sprite(sprite);
    objects.home_anim->set_world_position(position);
    objects.home_anim->animator().set_trigger("home");
}

// ---------------------------------------------------------------------------
// In-match menu and sound.

void LocalMatch::show_menu() { board::toggle_menu(*this, menu, menu_icons); }

void LocalMatch::show_settings_panel() { board::open_sound_panel(*this, menu, menu_icons); }

void LocalMatch::close_settings_panel() { engine::hide(settings_panel); }

void LocalMatch::sound_on_off() { board::switch_sound(*this); }

void LocalMatch::new_vloume() { board::volume_moved(*this); }

void LocalMatch::close_not_join_panel() { engine::hide(player_not_join); }

// ---------------------------------------------------------------------------
// Match end and exit. The local match keeps no score: nothing is stored.

std::string LocalMatch::seat_letter(int player_id) {
    // The default serves id 4 and any id outside the range, so both give D.
    switch (player_id) {
        case 1: return lang::trc("seat letter", "A");
        case 2: return lang::trc("seat letter", "B");
        case 3: return lang::trc("seat letter", "C");
        default: return lang::trc("seat letter", "D");
    }
}

void LocalMatch::show_position_panel(int player_id) {
    engine::show(position_panel);
    if (player_id < 1 || player_id > 4 || !position_text) return;
    // Each place is a sentence of its own, for the translations.
    const char* sentence[] = {N_("Congratulations to player {seat}.You have achieved 1st Position"),
                              N_("Congratulations to player {seat}.You have achieved 2nd Position"),
                              N_("Congratulations to player {seat}.You have achieved 3rd Position")};
    // player_position counts from 1, so second place takes sentence[1]. The clamp maps 0 to the
    // first sentence and 4 to the third. N_ only marks the sentences; the chosen one is translated
    // here.
    position_text->set_text(lang::fill(lang::tr(sentence[std::clamp(player_position - 1, 0, 2)]), {{"seat", seat_called(player_id)}}));
}

// Closing the congratulation can end the match: with two players once a winner is set, otherwise
// when rules::match_over says so. If not, only the panel closes and play goes on.
void LocalMatch::cancel_posion_panel() {
    engine::hide(position_panel);
    std::string message;
    if (number_of_player == 2) {
        if (winningPlayer < 1 || winningPlayer > 4) return;
        message = lang::fill(lang::tr("Congratulations! Player {seat} Have Won The Match"), {{"seat", seat_called(winningPlayer)}});
    } else {
        if (!rules::match_over(number_of_player, player_position)) return;
        message = lang::tr("Game Over");
    }
    Game_Over(message);
}

void LocalMatch::Game_Over(const std::string& message) {
    show_interstitial("");
    play_sfx(4);
    // Every seat's place; the winner is celebrated once the advertisement is closed.
    std::array<int, 4> progress{};
    // Adds up the steps of each seat's pawns, which final_places receives along with the places
    // already won. Totals of 57, 10, 5 and 0 give 72.
    for (std::size_t k = 0; k < 4; ++k)
        for (const Pawn* p : parentPlayer2[k]) progress[k] += p ? p->my_total_move2 : 0;
    board::show_places(places, board::final_places(win, progress, total_join), [this](int id) { return seat_name(id); });
    if (moments) moments->celebrate();
    start_sequence(show_panel_and_upload_data(message));
}

// The message is taken by value because the sequence outlives its caller: after the wait a
// reference could point to a string that is gone. Only the panel and its text are handled here.
Sequence LocalMatch::show_panel_and_upload_data(std::string message) {
    co_await wait_real(0.2);
    engine::show(game_over_panel);
    if (game_over_text) game_over_text->set_text(message);
}

// Resets the menu's icon and flag together with the panel, so the next show_menu starts from a
// closed menu.
void LocalMatch::show_exit_panel() {
    engine::show(exit_panel);
    engine::hide(menu);
    if (menu_btn) menu_btn->set_sprite(menu_icons[0]);
    menu_open = false;
}

void LocalMatch::yes() { SceneLoader::getInstance().LoadSceneAsSingle(online ? "Home" : "game_config"); }
void LocalMatch::new_game() { SceneLoader::getInstance().LoadSceneAsSingle("game_config"); }
void LocalMatch::yes_exit() { SceneLoader::getInstance().LoadSceneAsSingle("Home"); }
void LocalMatch::no() { engine::hide(exit_panel); }

// ---------------------------------------------------------------------------
// Saving and resuming.

bool LocalMatch::at_quiet_point() const {
    // True while the seat on turn may roll but has not, with its timer running. restore resumes
    // with a roll still to be made, so a match saved between a roll and its move would not come
    // back as it was.
    return !game_over && rolling_dice && !rolling_complete && turn_complete2 && move_id == -1 &&
           !sequence_running(roll_sequence) && turn_timer != 0 && sequence_running(turn_timer);
}

void LocalMatch::snapshot(board::SavedMatch& out) const {
    out.my_player_id = my_player_id;
    out.number_of_player = number_of_player;
    out.level = 0;
    out.player_turn = player_turn;
    out.num_of_six = num_of_six;
    out.rolls = 0;
    out.player_position = player_position;
    out.win = win;
    out.turn_elapsed = turn_elapsed;
    out.dice = board::dice_in_use("4Player_Online", 0);
    // The same formula as the stake label at set-up: two players give 200.
    out.stake = number_of_player * 100;
    board::snapshot_board(*this, &Pawn::my_total_move2, out);
}

// Other seats are refused before anything is changed, and the turn's own fields are set only once
// restore_board has succeeded.
bool LocalMatch::restore(const board::SavedMatch& saved, std::string& error) {
    if (saved.my_player_id != my_player_id || saved.number_of_player != number_of_player) {
        error = "the match was set up for other seats";
        return false;
    }
    if (!board::restore_board(*this, &Pawn::my_total_move2, saved, error)) return false;
    win = saved.win;
    player_position = saved.player_position;
    num_of_six = saved.num_of_six;
    for (int id = 1; id <= 4; ++id)
        if (win[id - 1] >= 1) engine::hide(objects.container[id - 1]);
    player_turn = saved.player_turn;
    rolling_complete = false;
    // Set before init_human_new_turn, since that call restarts the turn timer and the time already
    // used has to be known by then.
    resume_turn_elapsed = saved.turn_elapsed;
    init_human_new_turn();
    return true;
}

// ---------------------------------------------------------------------------

void LocalMatch::dump(nlohmann::json& out) const {
    board::dump_turn(*this, out);
    out["game_over"] = game_over;
    out["winningPlayer"] = winningPlayer;
    out["turn_complete2"] = turn_complete2;
}

nlohmann::json LocalMatch::dump_statics() {
    // gm is reported as true or false, not as an address, so dumps of different runs can be
    // compared.
    return {{"my_player_id", my_player_id},
            {"number_of_player", number_of_player},
            {"total_join", total_join},
            {"gm", gm != nullptr}};
}
