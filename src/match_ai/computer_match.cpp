/*
 * Plays a match of one human seat against computer seats: sequences on the frame loop time the
 * dice and pauses, while a worker searches moves for the computer seats. update() restarts the
 * timer after a hand-over, starts a roll on the human's tap and picks up a finished search. A roll
 * leads to a pawn's move or to a skip, which passes the turn and, through thread_continue, lets
 * the worker search for a computer seat. The worker searches a copied board, writes best_index and
 * dice_value, then raises give_turn. The searches must exist before the worker starts, and the
 * worker must stop before the match is destroyed.
 */
#include "match_ai/computer_match.h"

#include <algorithm>
#include <chrono>

#include "ai/levels.h"
#include "board/array_layout.h"
#include "board/pawn_places.h"
#include "board/seating.h"
#include "board/turn_play.h"
#include "engine/log.h"
#include "lang/language.h"
#include "match_ai/computer_match_live_board.h"
#include "records/entered_names.h"
#include "records/match_ledger.h"
#include "rules/match_rules.h"

using engine::Object;
using engine::Sequence;
using engine::wait_real;

ComputerMatch::ComputerMatch(MatchServices services) : services_(std::move(services)) {
    // -1 marks a seat that still plays: update() and search_due() let a computer seat act only
    // while its entry is -1.
    for (auto& w : win) w = -1;
    for (auto& row : destination) row.fill(-1);
    random_user_name = computer_names(lang::language());
    // One picture for each name: set_random_profile uses the same index in both lists, so a longer
    // name list needs more pictures here.
    for (int i = 0; i < 10; ++i) random_profile_pic.push_back("avatar_" + std::to_string(i));
    for (int f = 0; f < 6; ++f) dice_side[f] = "dice_" + std::to_string(f + 1);
    pawn_Sprite_Array = {"pawn_red", "pawn_green", "pawn_yellow", "pawn_blue"};
    container_back = {"panel_back_red", "panel_back_green", "panel_back_yellow", "panel_back_blue"};
}

// The constructor asks for the list once, so a language chosen later does not rename the seats of
// a match that exists already.
std::vector<std::string> ComputerMatch::computer_names(lang::Language l) {
    switch (l) {
        case lang::Language::Bengali:
            return {"রহিম", "আয়েশা", "করিম", "নাদিয়া", "তানভীর", "মিতু", "শাকিল", "প্রিয়া", "আরিফ", "সুমাইয়া"};
        case lang::Language::Hindi:
            return {"राहुल", "प्रिया", "अमित", "नेहा", "विकास", "पूजा", "अर्जुन", "काव्या", "रोहन", "स्नेहा"};
        default:
            return {"Rahim", "Ayesha", "Karim", "Nadia", "Tanvir", "Mitu", "Shakil", "Priya", "Arif", "Sumaiya"};
    }
}

// The worker's body reads members of this object, so it has to end before any of them is
// destroyed. After on_destroy this call finds the worker stopped and does nothing.
ComputerMatch::~ComputerMatch() { stop_search_thread(); }

void ComputerMatch::awake() { gm = this; }

// Turns a player id into its index in index_controller, or -1 when the id has no place. With {3,
// 4, 1, 2}, id 1 gives 2.
int ComputerMatch::board_position_of(int player_id) const {
    auto it = std::find(index_controller.begin(), index_controller.end(), player_id);
    return it == index_controller.end() ? -1 : static_cast<int>(it - index_controller.begin());
}

// Ids run from 1 to 4 and containers from 0 to 3. Another id, a missing container or missing dice
// leaves everything where it is.
void ComputerMatch::move_dice_to(int player_id) {
    if (objects.dice && player_id >= 1 && player_id <= 4 && objects.container[player_id - 1])
        objects.dice->set_world_position(objects.container[player_id - 1]->world_position());
}

// user_names is ordered by board position and not by player id, hence the lookup first. A seat
// without a place or a text gives an empty string.
std::string ComputerMatch::seat_name(int player_id) const {
    const int j = board_position_of(player_id);
    Object* name = j >= 0 ? objects.user_names[static_cast<std::size_t>(j)] : nullptr;
    return name && name->text() ? name->text()->text : std::string();
}

void ComputerMatch::announce_capture(engine::Vec2 cell, int captured_seat) {
    if (moments) moments->capture(cell, seat_name(captured_seat));
}

// The worker is started near the end because its body uses the searches, the live board and the
// turn set up before it, and under the real clock it runs at once on its own thread.
void ComputerMatch::start() {
    const int me = my_player_id;
    // 1.-2.
    engine().platform().keep_screen_awake(true);
    // The names and avatars come from the run's seed, so that a seeded run repeats on screen too.
    rand.seed(static_cast<std::uint32_t>(services_.dice ? services_.dice->next_seed()
                                                        : std::chrono::steady_clock::now().time_since_epoch().count()));
    game_continue = true;
    // Keeps search_due() false until a hand-over or restore() opens the search for a computer
    // seat.
    thread_continue = false;
    // 3. Turn the board so that the configured colour lies at board position 0.
    if (objects.board) objects.board->rotation = 90.0f - 90.0f * me;
    // 4.-5.
    path_holder = scene().find_component<ComputerMatchPaths>();
    if (auto* layout = objects.pieces ? objects.pieces->get_component<board::ArrayLayout<Pawn>>() : nullptr)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) parentPlayer[r][c] = layout->parentPlayerPieces[r].parentPlayerPiece[c];
    // 6. Who takes part, in seating order.
    total_join = board::joining_players(me, number_of_player);
    // 7.-8.
    sFXManager = SFXManager::Instance();
    // 9.-11.
    set_board_for_player_four_and_two();
    for (Object* bar : objects.progress_bar) if (bar) bar->set_fill(0);
    board::clear_turn_indicator(*this);
    // 12.
    set_random_profile(0);
    // 13. The search objects, one per level; only the chosen level's plays.
    live_board_ = std::make_unique<ComputerMatchLiveBoard>(*path_holder, parentPlayer2);
    // Static, so it is still there for the searches after start() returns. Its sequence runs on
    // from one match to the next in the same process.
    static ai::DiceRoller fallback_dice(1);
    ai::DiceRoller& dice_roller = services_.dice ? *services_.dice : fallback_dice;
    minimaxParents.clear();
    // AI_Controller picks a search by the level's number minus 1, so ai::levels must stay in the
    // order of those numbers, beginning with 1.
    for (const ai::Level& l : ai::levels) minimaxParents.push_back(l.search(board_snapshot_, dice_roller, path, level, false));
    for (auto& m : minimaxParents) m->log_sink = [](const std::string& line) { engine::log_line(line); };
    // 14.
    player_turn = me;
    first_turn = me;
    human_turn = me;
    // 15.
    if (objects.dice) {
        objects.dice->animator().set_bool("animate", false);
        engine::hide(objects.dice);
        move_dice_to(me);
    }
    // 16.
    engine::hide(cover(me));
    // current_enable is the cover taken off the seat on turn; at a hand-over the skip sequences
    // hide current_enable and show current_disable.
    current_enable = cover(me);
    // 17.
    if (objects.stake_text) objects.stake_text->set_text(lang::fill(lang::tr("{amount}$"), {{"amount", lang::number(number_of_player * 100)}}));
    // The exit warning names this stake (nothing else in the match sets it).
    bet_amount = static_cast<float>(number_of_player * 100);
    // 18.
    if (services_.on_interstitial_preload) services_.on_interstitial_preload(*this);
    // 19. The search thread (under the virtual clock the search runs on the
    // frame loop's thread, in the frames a thread would; engine/worker.h).
    search_worker.start(engine().clock(), [this](engine::Worker::Waits w) { return AI_Controller(w); });
    // 20.
    engine::log("Level:", level.load());
}

void ComputerMatch::set_board_for_player_four_and_two() { board::seat_players(*this, my_player_id); }

// First collects the indexes of the names nobody has entered, then draws different ones among them
// until there is one for each board position or the names run out.
void ComputerMatch::set_random_profile(int /*id*/) {
    // A name a person entered is theirs: no computer seat draws it, and the
    // person's seat (board position 0) shows the first of them.
    const std::vector<std::string> entered = entered_names::read(engine().prefs());
    std::vector<int> allowed;
    // The filter is given a list of one name: a size of 1 means that the name survived and may be
    // drawn.
    for (int k = 0; k < static_cast<int>(random_user_name.size()); ++k)
        if (entered_names::without({random_user_name[static_cast<std::size_t>(k)]}, entered).size() == 1) allowed.push_back(k);
    std::vector<int> noted;
    const int n = static_cast<int>(allowed.size());
    if (n == 0) return;
    std::uniform_int_distribution<int> pick(0, n - 1);
    // The limit is what ends this loop. With three names allowed there are only three different
    // indexes, and waiting for a fourth would go on forever.
    while (static_cast<int>(noted.size()) < std::min(4, n)) {
        const int x = allowed[static_cast<std::size_t>(pick(rand))];
        if (std::find(noted.begin(), noted.end(), x) == noted.end()) noted.push_back(x);
    }
    for (int j = 0; j < 4 && j < static_cast<int>(noted.size()); ++j) {
        if (objects.user_names[j]) objects.user_names[j]->set_text(random_user_name[noted[j]]);
        // Position 0 is the human's seat and keeps its own picture; only the other three take the
        // drawn one.
        if (j >= 1 && objects.profile_pic[j]) objects.profile_pic[j]->set_sprite(random_profile_pic[noted[j]]);
    }
    // Comes after the draw, so that the entered name replaces the one drawn for position 0.
    if (!entered.empty() && objects.user_names[0]) objects.user_names[0]->set_text(entered.front());
}

// ---------------------------------------------------------------------------
// The frame loop.

void ComputerMatch::update() {
    board::mark_movable_pawns(*this);
    // 1. Turn start.
    bool turn_start = false;
    // The skip sequences raise these flags as they pass the turn. One flag is taken per frame and
    // both have the same effect: the timer starts again for whoever is on turn now.
    if (human_turn_loading) { human_turn_loading = false; turn_start = true; }
    else if (ai_turn_loading) { ai_turn_loading = false; turn_start = true; }
    if (turn_start) swap_turn_to_next_player(player_turn, get_next_player(player_turn), true);

    const engine::Input& in = engine().input();
    // 2. Back key.
    if ((in.back_down || in.back_held) && game_continue) show_exit_panel(lang::tr("Are You Sure To Exit ?"));

    // 3. Turn indicator.
    if (game_continue) board::show_turn(*this);

    // 4. End of match.
    if (!game_continue) end_of_match_display();

    // 5. A computer seat's search result is waiting.
    const int t = player_turn;
    // The acquire pairs with the release store in AI_Controller: once give_turn reads true, the
    // best_index and dice_value written before it are visible here too.
    if (give_turn.load(std::memory_order_acquire) && game_continue && t != my_player_id && t >= 1 && win[t - 1] == -1) {
        // Cleared before the sequence starts, or the next frame would start the same roll again.
        give_turn = false;
        rolling_dice = false;
        engine::show(objects.dice);
        engine::hide(objects.container[t - 1]);
        engine::hide(cover(t));
        objects.dice->animator().set_bool("animate", true);
        current_sequence = start_sequence(dice_anim_time_AI(objects.container[t - 1], get_next_player(t)));
    }

    // 6. A tap on the human's dice container rolls.
    if (in.pointer_down) {
        Object* hit = engine().hit_test(in.pointer_world);
        if (hit && player_turn == my_player_id) {
            engine::log(hit->name, player_turn.load());
            // Only the container of the seat on turn counts, "dice_container1" for id 1.
            // start_human_roll clears rolling_dice, so further taps while the dice spins do
            // nothing.
            if (hit->name == "dice_container" + std::to_string(player_turn.load()) && rolling_dice) start_human_roll(get_next_player(player_turn));
        }
    }
}

// Used by the tap and by the turn timer when the human's time is up, so both rolls run the same
// way. The container is hidden while the dice spins and comes back with the rolled face.
void ComputerMatch::start_human_roll(int next_player) {
    const int t = player_turn;
    rolling_dice = false;
    engine::show(objects.dice);
    engine::hide(objects.container[t - 1]);
    objects.dice->animator().set_bool("animate", true);
    // Kept under two names because the move or skip that follows replaces current_sequence, while
    // the turn timer still asks whether the roll itself is running.
    roll_sequence = current_sequence = start_sequence(dice_anim_time(objects.container[t - 1], next_player));
}

// The human's roll.
Sequence ComputerMatch::dice_anim_time(Object* activate, int next_player) {
    // 1.
    sFXManager->PlaySFX(0);
    co_await wait_real(0.6);
    // 2.
    objects.dice->animator().set_bool("animate", false);
    rolling_complete = true;
    engine::hide(objects.dice);
    engine::show(activate);
    number_of_turn += 1;
    // 3.
    const int face = draw_human_face() + 1;
    // The drawn value is counted from 0 and face from 1, so a 6 shows dice_side[5], which is
    // "dice_6".
    activate->set_sprite(dice_side[face - 1]);
    // 4.-5. Prepare the hand-over to the next id in turn order.
    board::roll_shown(*this, face);
    const int t = player_turn;
    // 6.
    for (int k = 0; k < 4; ++k)
        engine::log("id:", k, " total Move:", destination[t - 1][k], " all move", total_length, ", win:", win[k].load());
    engine::log("dice value:", face);
    // 7.-8.
    if (rules::turn_lost(board::any_pawn_can_move(*this, t, face), num_of_six)) {
        // Told before num_of_six is cleared on the next line, since the reason for the lost turn
        // is worked out from that count.
        if (moments) moments->lost_turn(board_position_of(t), rules::three_sixes(num_of_six));
        num_of_six = 0;
        turn_end = false;
        // No pawn is awaited any more. Left at the seat's id, it would make the timer see a roll
        // that still needs its move, and at_quiet_point() would stay false.
        move_id = -1;
        current_sequence = start_sequence(skip_move(player_turn, next_player));
        co_return;
    }
    // 9.
    if (turn_end) {
        // Cleared before the move is chosen, so that it holds for this roll alone.
        turn_end = false;
        give_turn_end_move();
    } else {
        check_for_auto_move();
    }
}

// A pawn counts as out once my_total_move is above 0. While none is, the face comes from
// ai::all_in_base_dice instead of the level's human_dice.
int ComputerMatch::draw_human_face() {
    const int t = player_turn;
    bool any_out = false;
    for (int k = 0; k < 4; ++k) any_out = any_out || (parentPlayer2[t - 1][k] && parentPlayer2[t - 1][k]->my_total_move > 0);
    if (!any_out) {
        engine::log("All In Home");
        return get_dice_value_all_in_home();
    }
    return get_random_value();
}

namespace {
// Leaves the face itself in dice_value and returns one less: a roll of 4 stores 4 and returns 3.
// The computer's path differs, as its dice_value starts from 0 until the roll is shown.
int draw(ai::DiceRoller* dice, std::span<const int> seq, std::atomic<int>& dice_value) {
    static ai::DiceRoller fallback(0);
    const int face = (dice ? *dice : fallback).roll(seq);
    dice_value = face;
    return face - 1;
}
}  // namespace

int ComputerMatch::get_random_value() {
    return draw(services_.dice, ai::level_or_first(level).human_dice, dice_value);
}
int ComputerMatch::get_dice_value_all_in_home() { return draw(services_.dice, ai::all_in_base_dice, dice_value); }

// The rule gets the progress of the seat's four pawns, the face and the track's length, and
// answers with a pawn's index. A negative answer starts nothing, and the choice stays with the
// player.
void ComputerMatch::check_for_auto_move() {
    const int t = player_turn;
    const int k = board::automatic_move(board::seat_pawns(parentPlayer2[t - 1], &Pawn::my_total_move), dice_value, total_length);
    if (k >= 0) current_sequence = start_sequence(give_auto_move(t, k));
}

// Differs from check_for_auto_move only in the rule it asks, forced_move in place of
// automatic_move; dice_anim_time picks between them by turn_end.
void ComputerMatch::give_turn_end_move() {
    engine::log("turn End Move");
    const int t = player_turn;
    const int k = board::forced_move(board::seat_pawns(parentPlayer2[t - 1], &Pawn::my_total_move), dice_value, total_length);
    if (k >= 0) current_sequence = start_sequence(give_auto_move(t, k));
}

// Plays the pawn through on_mouse_down, where a computer seat calls start_move directly.
// manual_turn is false during the short wait, which also keeps at_quiet_point() false.
Sequence ComputerMatch::give_auto_move(int player_turn_, int best) {
    manual_turn = false;
    engine::log("human auto move");
    co_await wait_real(0.2);
    manual_turn = true;
    parentPlayer2[player_turn_ - 1][best]->on_mouse_down();
}

// Ends a human turn that has no move. ai_turn_loading makes update() restart the timer, and
// thread_continue is set last, so that the worker finds a search due only after the hand-over is
// complete.
Sequence ComputerMatch::skip_move(int player_turn_, int next_player) {
    co_await wait_real(0.5);
    ai_turn_loading = true;
    rolling_complete = false;
    board::pass_turn(*this, player_turn_, next_player);
    engine::show(current_disable);
    engine::hide(current_enable);
    rolling_dice = true;
    thread_continue = true;
}

void ComputerMatch::swap_turn_to_next_player(int current_player, int next_player, bool auto_) {
    board::restart_turn_timer(*this, current_player, turn_change_enum(current_player, next_player, auto_));
}

// Runs beside the turn and acts only for the human. The fields given to board::time_out say how
// far the turn has come: a move under way, a roll being shown, a roll waiting for its pawn, or a
// roll still to be made, for which the callback starts one.
Sequence ComputerMatch::turn_change_enum(int current_player, int /*next_player*/, bool auto_) {
    // 1. The bar fills over the turn's 60 s.
    co_await board::fill_turn_bar(*this, current_player);
    // 2. The human's time is up: roll and move for them. A computer seat's bar
    // stays full, and once the match is over nobody plays on behind the
    // game-over panel (a computer seat's finish can end it and hand the turn on).
    if (!auto_ || current_player != my_player_id || !game_continue) co_return;
    board::empty_turn_bar(*this, current_player);
    // A move or a captured pawn's walk back is under way while the turn is not
    // complete, or has passed the turn on.
    board::time_out(*this,
                    {.move_under_way = !turn_complete || player_turn != my_player_id,
                     .roll_shown = sequence_running(roll_sequence),
                     .rolled_not_moved = rolling_complete && move_id == player_turn,
                     .may_roll = rolling_dice},
                    [this] { start_human_roll(get_next_player(player_turn)); });
}

// ---------------------------------------------------------------------------
// Computer seats.

engine::WorkerBody ComputerMatch::AI_Controller(engine::Worker::Waits w) {
    const std::stop_token stop = w.stop_token();
    // Lets a stop request reach a search in progress. stop() joins the worker's thread, so without
    // the token the frame loop would wait there until the search had finished.
    for (auto& m : minimaxParents) m->set_stop_token(stop);
    // Steps 1-4: a computer seat that still plays is on turn and may be searched for.
    const std::function<bool()> due = [this] { return search_due(); };
    // The waits keep only pointers to these two functions. As locals of the coroutine they live in
    // its frame and outlast every wait, suspended or not.
    const std::function<void()> copy_board = [this] { board_snapshot_.take(*live_board_); };
    while (game_continue && !stop.stop_requested()) {
        // True only during this wait, so that acts_next_frame() does not take the worker for one
        // about to begin while it sleeps or searches.
        waits_for_search_turn_ = true;
        const bool on_turn = co_await w.until(due);
        waits_for_search_turn_ = false;
        // The wait also ends with true when the match is over, because search_due() answers true
        // then; hence the second test.
        if (!on_turn || !game_continue) co_return;
        const bool slept = co_await w.sleep(engine::seconds_to_nanos(0.9));
        if (!slept) co_return;
        // The frame loop's thread copies the board for the search, between frames.
        const bool copied = co_await w.on_frame_thread(copy_board);
        if (!copied) co_return;
        ai::SearchBoard& search = *minimaxParents[ai::level_or_first(level).number - 1];
        const auto result = search.find_best_move(player_turn, my_player_id);
        // A search cut short, or one finished after the match ended, is dropped here, so update()
        // does not play its result.
        if (stop.stop_requested() || search.stopped() || !game_continue) co_return;
        best_index = result[0];
        dice_value = result[1];
        // Must come before give_turn. If it came after, the frame loop could already have passed
        // the turn and set thread_continue to true, and this line would wipe that out, leaving the
        // next computer seat without a search.
        thread_continue = false;
        give_turn.store(true, std::memory_order_release);
    }
}

// Under the real clock the worker's thread calls this, so it may read only atomics. The turn is
// loaded once, so that all the tests speak of the same seat.
bool ComputerMatch::search_due() const {
    const int t = player_turn;
    return !game_continue ||
           (t != human_turn && t != my_player_id && t >= 1 && t <= 4 && win[t - 1] == -1 && thread_continue);
}

bool ComputerMatch::acts_next_frame() const {
    // The first three are work for update(), the last is the worker's wait about to end. The flag
    // is tested first, so a due turn counts only while the worker is waiting for it.
    return human_turn_loading || ai_turn_loading || give_turn.load(std::memory_order_acquire) ||
           (waits_for_search_turn_ && search_due());
}

Sequence ComputerMatch::dice_anim_time_AI(Object* activate, int next_player) {
    // 1.
    sFXManager->PlaySFX(0);
    co_await wait_real(0.6);
    // 2.
    objects.dice->animator().set_bool("animate", false);
    engine::hide(objects.dice);
    engine::show(activate);
    // Here dice_value still counts from 0, as the search wrote it: 5 shows "dice_6" and becomes 6
    // just below. The clamp keeps the index within the six sprites.
    activate->set_sprite(dice_side[std::clamp(dice_value.load(), 0, 5)]);
    // 3.
    dice_value += 1;
    const int face = dice_value;
    num_of_six = rules::count_sixes(num_of_six, face);
    // 4.
    const int s = player_turn;
    current_disable = cover(s);
    // Steps to the next id around the board: from seat 3 it takes index 3, and from seat 4 it
    // wraps to index 0 and the dice goes to seat 1.
    current_enable = objects.disable[s % 4];
    move_dice_to(s % 4 + 1);
    move_id = s;
    // 5.
    for (int i = 0; i < 4; ++i) {
        engine::log("id:", i, " total Move:", destination[s - 1][i], ", win:", win[i].load());
        // The loop only asks whether the seat has a move at all. The first pawn that can move
        // leads to playing best_index, which may be a different pawn.
        if (!board::pawn_can_move(*this, s, i, face)) continue;
        // A third six, or a search that chose no pawn, leaves the loop and loses the turn even
        // though a pawn could move.
        if (rules::three_sixes(num_of_six) || best_index == -1) break;
        rolling_dice = false;
        current_sequence = start_sequence(Start_AI_Move(player_turn, best_index));
        co_return;
    }
    // 6.
    if (moments) moments->lost_turn(board_position_of(s), rules::three_sixes(num_of_six));
    move_id = -1;
    // Cleared only after the lost turn was announced, and before the next seat's roll is counted.
    num_of_six = 0;
    current_sequence = start_sequence(skip_move_AI(player_turn, next_player));
}

// The clamp keeps the index inside the seat's four pawns.
Sequence ComputerMatch::Start_AI_Move(int player_turn_, int best) {
    co_await wait_real(0.5);
    parentPlayer2[player_turn_ - 1][std::clamp(best, 0, 3)]->start_move();
}

// Raises human_turn_loading even when another computer seat follows, which does no harm to the
// timer because update() treats both flags alike.
Sequence ComputerMatch::skip_move_AI(int player_turn_, int next_player) {
    co_await wait_real(0.5);
    human_turn_loading = true;
    board::pass_turn(*this, player_turn_, next_player);
    rolling_dice = true;
    engine::show(current_disable);
    engine::hide(current_enable);
    // Read after pass_turn, so player_turn is the new seat: the search opens for a computer seat
    // and stays shut for the human.
    thread_continue = !(player_turn == human_turn || player_turn == my_player_id);
}

// ---------------------------------------------------------------------------
// Saving and resuming.

bool ComputerMatch::at_quiet_point() const {
    // A saved match holds the board, the turn and the counters, but no running sequence or waiting
    // search result. This is true only when neither exists: the seat on turn has yet to roll,
    // nothing moves, and the turn's timer runs.
    return game_continue && winning_player == -1 && !human_turn_loading && !ai_turn_loading && turn_complete &&
           rolling_dice && !rolling_complete && !give_turn && manual_turn && move_id == -1 &&
           !sequence_running(current_sequence) && turn_timer != 0 && sequence_running(turn_timer);
}

void ComputerMatch::snapshot(board::SavedMatch& out) const {
    out.my_player_id = my_player_id;
    out.number_of_player = number_of_player;
    out.level = level;
    out.player_turn = player_turn;
    out.num_of_six = num_of_six;
    out.rolls = static_cast<int>(number_of_turn);
    out.player_position = player_position;
    for (int k = 0; k < 4; ++k) out.win[k] = win[k];
    out.turn_elapsed = turn_elapsed;
    out.dice = board::dice_in_use("2Player_AI", level);
    out.stake = static_cast<int>(bet_amount);
    // The ledger is asked once and the answer kept, so later snapshots of this match, and those
    // after a resume, carry the same row.
    if (!history_last_row_) history_last_row_ = MatchLedger::last_row();
    out.history_last_row = *history_last_row_;
    board::snapshot_board(*this, &Pawn::my_total_move, out);
}

bool ComputerMatch::restore(const board::SavedMatch& saved, std::string& error) {
    // The seats and the level are not restored but compared: they must be set to the saved values
    // beforehand, because start() has built the board from them.
    if (saved.my_player_id != my_player_id || saved.number_of_player != number_of_player || saved.level != level) {
        error = "the match was set up for other seats";
        return false;
    }
    // Done before the assignments below, so that when it fails the turn, the counters and the
    // results of this match keep their values.
    if (!board::restore_board(*this, &Pawn::my_total_move, saved, error)) return false;
    for (int k = 0; k < 4; ++k) win[k] = saved.win[k];
    player_position = saved.player_position;
    num_of_six = saved.num_of_six;
    // A negative row leaves the member alone, and the next snapshot then asks the ledger if it
    // holds none.
    if (saved.history_last_row >= 0) history_last_row_ = saved.history_last_row;
    number_of_turn = static_cast<float>(saved.rolls);
    bet_amount = static_cast<float>(saved.stake);
    if (objects.stake_text) objects.stake_text->set_text(std::to_string(saved.stake) + "$");
    for (int id = 1; id <= 4; ++id) {
        // A seat that has finished loses its dice container. All four covers are shown first, and
        // the one of the seat on turn is taken off after the loop.
        if (win[id - 1] >= 1) engine::hide(objects.container[id - 1]);
        engine::show(cover(id));
    }
    player_turn = saved.player_turn;
    engine::hide(cover(player_turn));
    current_enable = cover(player_turn);
    move_dice_to(player_turn);
    rolling_dice = true;
    rolling_complete = false;
    turn_complete = true;
    // The timer is started directly below; a flag left up would make update() start it a second
    // time.
    human_turn_loading = ai_turn_loading = false;
    // Set before the timer restarts, so that the time already used is in place when the new
    // sequence begins.
    resume_turn_elapsed = saved.turn_elapsed;
    swap_turn_to_next_player(player_turn, get_next_player(player_turn), true);
    // An unfinished search is not saved, so for a computer seat it is simply opened again and made
    // from the restored board.
    thread_continue = player_turn != my_player_id;
    return true;
}

// Tells whether the worker was started and not yet stopped. It stays true when the body has ended
// by itself, as it does once the match is over.
bool ComputerMatch::search_thread_running() const { return search_worker.started(); }

// Under the real clock this blocks until the worker's thread has ended. Calling it again is
// harmless, as a stopped worker returns at once.
void ComputerMatch::stop_search_thread() { search_worker.stop(); }

// ---------------------------------------------------------------------------

void ComputerMatch::on_destroy() {
    engine::log("On Destroy");
    // Set before the stop, so that the body's own tests of the match also tell it to leave.
    game_continue = false;
    stop_search_thread();
    // Another match may have put itself here in awake() already; only this object's own pointer is
    // cleared.
    if (gm == this) gm = nullptr;
}

void ComputerMatch::on_application_quit() {
    engine::log("On Application Quit");
    game_continue = false;
    stop_search_thread();
}

// The sound plays even when there is no object to animate. An empty sprite name keeps the picture
// of the last call.
void ComputerMatch::home_reach_anim(engine::Vec2 position, const std::string& sprite) {
    sFXManager->PlaySFX(3);
    if (!objects.home_anim) return;
    if (!sprite.empty()) objects.home_anim->set_sprite(sprite);
    objects.home_anim->set_world_position(position);
    objects.home_anim->animator().set_trigger("home");
}

void ComputerMatch::dump(nlohmann::json& out) const {
    board::dump_turn(*this, out);
    out["human_turn"] = human_turn.load();
    out["manual_turn"] = manual_turn;
    out["turn_complete"] = turn_complete;
    out["human_turn_loading"] = human_turn_loading;
    out["ai_turn_loading"] = ai_turn_loading;
    out["thread_continue"] = thread_continue.load();
    out["give_turn"] = give_turn.load();
    out["game_continue"] = game_continue.load();
    out["best_index"] = best_index.load();
    out["winning_player"] = winning_player;
    out["show_game_over_menu"] = show_game_over_menu;
    out["number_of_turn"] = number_of_turn;
    out["bet_amount"] = bet_amount;
    out["thread_alive"] = search_worker.started();
    std::vector<std::string> names;
    for (Object* n : objects.user_names) names.push_back(n ? n->text()->text : "");
    out["user_names"] = names;
}

// gm is written as true or false: whether a match has set it in awake() and not yet cleared it in
// on_destroy().
nlohmann::json ComputerMatch::dump_statics() {
    return {{"my_player_id", my_player_id.load()}, {"number_of_player", number_of_player}, {"level", level.load()},
            {"gm", gm != nullptr}};
}
