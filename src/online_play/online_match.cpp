/*
 * Plays a room's match on the local match's board by turning the session's events into board
 * changes. The session's callbacks only queue an event, show an emote or raise a flag; update()
 * then runs one queued event at a time as a sequence, so a roll is over before the walk that
 * follows it begins. When a snapshot comes or the queue grows too long, rebuild() drops the queue
 * and the running sequence and sets the board from the session's room view. Board state sits in
 * the LocalMatch and is indexed by seat (0..3), player id (1..4) or board position, so check which
 * one an array wants before using it.
 */
#include "online_play/online_match.h"

#include <algorithm>

#include "board/board_layout.h"
#include "board/final_places.h"
#include "board/match_board.h"
#include "board/match_moments.h"
#include "board/pawn_places.h"
#include "board/turn_play.h"
#include "engine/log.h"
#include "lang/language.h"
#include "match_local/local_match_scene.h"
#include "online_play/online_session.h"
#include "screen/scene_loader.h"
#include "screen/screen_kit.h"

using engine::Object;
using engine::Sequence;
using lang::tr;
using nlohmann::json;

namespace online_play {

namespace {

// A roll and its move, or a few turns lost: beyond that the board jumps to where the room is.
constexpr std::size_t kEventsShownOneByOne = 12;

// Empty when the field is missing or is not a string, so callers test the result before they index
// by seat. It also reads the "captured" object nested inside a "moved" event.
std::optional<int> seat_of(const json& event, const char* field = "seat") {
    const auto it = event.find(field);
    return it != event.end() && it->is_string() ? seat_index(it->get<std::string>()) : std::nullopt;
}

// The type is tested first because get<int>() throws on a string; a missing or wrongly typed field
// gives `otherwise`. The number itself is not limited, so a caller that uses it as an index clamps
// it.
int int_of(const json& event, const char* field, int otherwise = 0) {
    const auto it = event.find(field);
    return it != event.end() && it->is_number_integer() ? it->get<int>() : otherwise;
}

std::string seat_colour(int seat) {
    switch (seat) {
    case 0: return tr("Red");
    case 1: return tr("Green");
    case 2: return tr("Yellow");
    default: return tr("Blue");
    }
}

// What the end panel says of the dice.
std::string dice_check_text(const std::optional<DiceCheck>& check) {
    if (!check) return tr("The dice are checked when the seed is revealed.");
    // Tested before the rolls: if the seed is not the published one, comparing rolls with it says
    // nothing about them.
    if (!check->seed_matches_commitment) return tr("Dice check failed: the revealed seed is not the one published at the start.");
    if (check->wrong_rolls.empty()) return tr("Dice checked: every roll matches the published seed");
    std::string rolls;
    for (long long r : check->wrong_rolls) rolls += (rolls.empty() ? "" : ", ") + lang::number(static_cast<int>(r));
    return lang::fill(tr("Dice check failed: these rolls do not match the published seed: {rolls}"), {{"rolls", rolls}});
}

}  // namespace

// With no match to show, no callback is set and the scene Online is loaded instead. Phase Ended is
// let through as well, because rebuild() then goes straight to the end panel.
void OnlineMatch::start() {
    const RoomView& room = session_.room();
    if (room.phase != RoomView::Phase::Match && room.phase != RoomView::Phase::Ended) {
        SceneLoader::getInstance().LoadSceneAsSingle("Online");
        return;
    }
    // An emote is shown at once; the rest in turn, as the board catches up.
    session_.on_event = [this](const json& event) {
        if (event.value("e", "") == "emote") show_emote(event);
        else events_.push_back(event);
    };
    // Only a flag is raised, so the board never changes inside the session's callback; the next
    // update() does the work once, however many snapshots came in between.
    session_.on_snapshot = [this] { rebuild_due_ = true; };
    rebuild();
}

// Both callbacks capture `this`, so they must be cleared before the component is gone. The two
// static settings are restored even when start() turned away to the scene Online. Closing the
// scene while the phase is still Match does not leave the room.
void OnlineMatch::on_destroy() {
    session_.on_event = nullptr;
    session_.on_snapshot = nullptr;
    LocalMatch::my_player_id = kept_player_id_;
    LocalMatch::number_of_player = kept_number_of_player_;
    // A person who leaves the end of the match leaves its room too.
    if (session_.room().phase == RoomView::Phase::Ended) session_.leave();
}

// `total` counts a pawn's steps from its base: 0 is in the base, 1 to 51 the common cells, 52 to
// 57 the home column, with 57 the end. A failure is logged and the match goes on.
void OnlineMatch::place(int seat, int pawn, int total) {
    std::string error;
    auto* p = match_.parentPlayer2[static_cast<std::size_t>(seat)][static_cast<std::size_t>(pawn)];
    if (!board::place_pawn(match_, p, &LocalMatchPawn::my_total_move2, player_id(seat), pawn, total, error))
        engine::warn("Online: a pawn could not be placed: " + error);
}

// Sets the board in one go, without dice or walks. It can run in the middle of either, so the
// running sequence is stopped before anything is placed; otherwise it would resume and move pawns
// by its older event.
void OnlineMatch::rebuild() {
    rebuild_due_ = false;
    events_.clear();   // the view already holds them
    if (showing_) {    // what was being shown is older than the view
        // A stopped sequence never reaches the end of show(), so what it would have tidied is done
        // here: without clearing showing_, update() would start no further event, and the dice
        // could stay on screen still rolling.
        stop_sequence(showing_id_);
        showing_ = false;
        if (match_.objects.dice) match_.objects.dice->animator().set_bool("animate", false);
        engine::hide(match_.objects.dice);
    }
    const MatchView& m = session_.room().match;
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!m.playing[static_cast<std::size_t>(seat)]) continue;
        for (int k = 0; k < 4; ++k) place(seat, k, m.pawns[static_cast<std::size_t>(seat)][static_cast<std::size_t>(k)]);
        // -1 stands for no place yet. The loop over the places comes after this one and overwrites
        // it for the seats that have finished.
        match_.win[static_cast<std::size_t>(seat)] = -1;
    }
    for (auto [seat, place] : m.places) {
        match_.win[static_cast<std::size_t>(seat)] = place;
        // Keeps the highest place given so far, whatever order the places are listed in: 1 and 3
        // leave 3.
        match_.player_position = std::max(match_.player_position, place);
        engine::hide(match_.objects.container[static_cast<std::size_t>(seat)]);
    }
    // At least 1, because update() divides by it.
    turn_seconds_ = std::max(1, m.turn_seconds);
    show_names();
    // A negative turn means that no seat is on turn. show_turn() also starts the time bar again
    // from empty.
    if (m.turn >= 0) show_turn(m.turn);
    // Has to follow show_turn(), which resets the dice value, rolling_dice and move_id to the
    // state before a roll. Here the roll is already made, so the turn is moved on to choosing a
    // pawn.
    if (m.rolled && m.turn >= 0) {
        match_.dice_value = m.face;
        match_.rolling_dice = false;
        match_.move_id = player_id(m.turn);
        // Faces 1 to 6 use sprites 0 to 5, so a 4 takes sprite 3; the clamp keeps any other face
        // inside the array.
        if (Object* c = match_.objects.container[static_cast<std::size_t>(m.turn)]) c->set_sprite(match_.dice_side[static_cast<std::size_t>(std::clamp(m.face, 1, 6) - 1)]);
    }
    if (session_.room().phase == RoomView::Phase::Ended) show_end();
}

// Runs every frame from update(), so the name, picture and tag are compared first and set only
// when they differ. The panel objects are indexed by board position j, while entered_name and the
// room's seats go by seat.
void OnlineMatch::show_names() {
    const RoomView& room = session_.room();
    for (int seat = 0; seat < kSeats; ++seat) {
        const int j = match_.board_position_of(player_id(seat));
        if (j < 0) continue;
        const SeatView& s = room.seats[static_cast<std::size_t>(seat)];
        std::string name = s.kind == SeatView::Kind::Computer
                               ? lang::fill(tr("Computer (Level {level})"), {{"level", lang::number(s.level)}})
                               : s.name;
        std::string tag;
        // The first match wins: this device's own seat reads "You" even while it is away, though
        // its panel is still dimmed below, and a seat both left and away reads "Left".
        if (seat == room.seat) tag = tr("You");
        else if (s.kind == SeatView::Kind::Person && s.left) tag = lang::trc("seat given up", "Left");
        else if (s.kind == SeatView::Kind::Person && s.away) tag = tr("Away");
        Object* name_text = match_.objects.user_names[static_cast<std::size_t>(j)];
        if (name_text && name_text->text() && name_text->text()->text != name) name_text->set_text(name);
        match_.entered_name[static_cast<std::size_t>(seat)] = name;
        if (Object* pic = match_.objects.profile_pic[static_cast<std::size_t>(j)]; pic && s.kind == SeatView::Kind::Person && !s.avatar.empty())
            if (!pic->sprite() || pic->sprite()->image != s.avatar) pic->set_sprite(s.avatar);
        if (Object* t = seat_tags[static_cast<std::size_t>(j)]; t && t->text() && t->text()->text != tag) t->set_text(tag);
        // An away seat's panel is dimmed: its turns are the server's timer's.
        if (Object* panel = match_.objects.user_profile[static_cast<std::size_t>(j)]; panel && panel->sprite())
            panel->sprite()->tint.a = s.kind == SeatView::Kind::Person && (s.away || s.left) ? 140 : 255;
    }
}

// Puts the board in the state before a roll: rolling_dice true, no dice value, and move_id -1 so
// that no seat is choosing a pawn. Every cover is shown first and then the one of the seat on turn
// is taken off, which also clears the previous turn's.
void OnlineMatch::show_turn(int seat) {
    const int id = player_id(seat);
    for (Object* c : match_.objects.disable) engine::show(c);
    engine::hide(match_.cover(id));
    match_.player_turn = id;
    match_.rolling_dice = true;
    match_.move_id = -1;
    match_.dice_value = 0;
    match_.move_dice_to(id);
    engine::show(match_.objects.container[static_cast<std::size_t>(seat)]);
    for (Object* bar : match_.objects.progress_bar)
        if (bar) bar->set_fill(0);
    // Counted from when the turn is shown, not from when its event arrived, so the bar can run
    // behind by the time earlier events took to play.
    turn_started_ = engine().clock().seconds();
}

// An unknown emote gives an empty text, which show_emote() takes as a reason to show nothing.
std::string OnlineMatch::emote_text(const std::string& emote) {
    if (emote == "hello") return tr("Hello!");
    if (emote == "good_luck") return tr("Good luck!");
    if (emote == "well_played") return tr("Well played!");
    if (emote == "oops") return tr("Oops!");
    if (emote == "wow") return tr("Wow!");
    if (emote == "thanks") return tr("Thanks!");
    return {};
}

void OnlineMatch::show_emote(const json& event) {
    const auto seat = seat_of(event);
    const std::string text = emote_text(event.value("emote", ""));
    const int j = seat ? match_.board_position_of(player_id(*seat)) : -1;
    if (j < 0 || text.empty() || !emote_bubbles[static_cast<std::size_t>(j)]) return;
    Object* bubble = emote_bubbles[static_cast<std::size_t>(j)];
    if (Object* label = bubble->find_child(bubble->name + "_text")) label->set_text(text);
    engine::show(bubble);
    // A second emote from the same seat replaces the text and starts the time again: sent 1 second
    // after the first, it keeps the bubble up until 3.5 seconds.
    emote_until[static_cast<std::size_t>(j)] = engine().clock().seconds() + 2.5;
}

void OnlineMatch::update() {
    for (std::size_t j = 0; j < 4; ++j)
        if (emote_bubbles[j] && emote_bubbles[j]->active && engine().clock().seconds() >= emote_until[j]) engine::hide(emote_bubbles[j]);
    // A snapshot, or more events than are worth showing one by one (a rejoin's
    // gap): the board is put where the room stands.
    if (rebuild_due_ || events_.size() > kEventsShownOneByOne) rebuild();
    // Repeated each frame because the away and left flags are read from the session's view, not
    // from the queued events.
    show_names();
    // The turn's time, as the server counts it, on the bar of the seat on turn.
    const int t = match_.player_turn;
    if (!match_.game_over && t >= 1 && t <= 4) {
        const int j = match_.board_position_of(t);
        // With 60 seconds to a turn, 15 seconds gone fill a quarter of the bar. Past the limit it
        // stays full; nothing here ends the turn, as that waits for an event.
        const double gone = (engine().clock().seconds() - turn_started_) / turn_seconds_;
        if (j >= 0 && match_.objects.progress_bar[static_cast<std::size_t>(j)])
            match_.objects.progress_bar[static_cast<std::size_t>(j)]->set_fill(static_cast<float>(std::clamp(gone, 0.0, 1.0)));
    }
    // One sequence at a time keeps the events in order. The event is taken off the queue before it
    // is shown, so inside show() the queue's front is the one that comes next. showing_ is set
    // before the start so that a sequence that ends without waiting can still clear it.
    if (!showing_ && !events_.empty()) {
        json event = std::move(events_.front());
        events_.pop_front();
        showing_ = true;
        showing_id_ = start_sequence(show(std::move(event)));
    }
}

// Moves a pawn one cell every 0.2 seconds, from the cell after `from` up to and including `to`. If
// `to` is not beyond `from`, no step is shown and the pawn is put straight on `to`.
Sequence OnlineMatch::walk(int seat, int pawn, int from, int to) {
    auto* p = match_.parentPlayer2[static_cast<std::size_t>(seat)][static_cast<std::size_t>(pawn)];
    const int position = match_.board_position_of(player_id(seat));
    auto* paths = p ? p->path_holder() : nullptr;
    if (!p || !paths || position < 0) co_return;
    p->bounce.set(*p->anim, false);
    p->anim->set_bool("move", true);
    // Cell by cell, as the local match walks: out of base onto the start cell, along the common cells, up the column.
    for (int total = std::max(from + 1, 1); total <= to; ++total) {
        // Common cells are counted from the board position's own start index and wrap round the
        // track; from 52 on, the index is into the home column. A walk from 50 to 54 takes common
        // cell 51, then column cells 0, 1 and 2.
        LocalMatchCell* cell = total > 51 ? (*paths->home_column(position))[static_cast<std::size_t>(total - 52)]
                                          : paths->common_path_points[static_cast<std::size_t>(
                                                (board::kInitialIndex[static_cast<std::size_t>(position)] + total) % board::kCommonCells)];
        p->place_at(cell->world_xy(), cell->local_depth());
        match_.play_sfx(1);
        co_await engine::wait_real(0.2);
    }
    p->anim->set_bool("move", false);
    // Ends with the call rebuild() also uses, so a walked pawn and a rebuilt one are settled in
    // the same way.
    place(seat, pawn, to);
}

// Shows one event from start to end. The event is taken by value because the sequence goes on
// after update() has returned. Each branch must fall through to the last line, which lets the next
// event start; an early co_return would hold up the queue. Events of an unknown kind, or without
// the seat they need, change nothing and pass on.
Sequence OnlineMatch::show(json event) {
    const std::string e = event.value("e", "");
    const auto seat = seat_of(event);
    if (e == "turn" && seat) {
        show_turn(*seat);
        turn_seconds_ = std::max(1, int_of(event, "seconds", turn_seconds_));
    } else if (e == "rolled" && seat) {
        const int id = player_id(*seat);
        const int face = std::clamp(int_of(event, "face", 1), 1, 6);
        Object* container = match_.objects.container[static_cast<std::size_t>(*seat)];
        match_.player_turn = id;
        match_.rolling_dice = false;
        match_.move_dice_to(id);
        engine::show(match_.objects.dice);
        // The seat's container shows the last face, so it gives way to the rolling dice and comes
        // back with the new face after 0.7 seconds.
        engine::hide(container);
        if (match_.objects.dice) match_.objects.dice->animator().set_bool("animate", true);
        match_.play_sfx(0);
        co_await engine::wait_real(0.7);
        if (match_.objects.dice) match_.objects.dice->animator().set_bool("animate", false);
        engine::hide(match_.objects.dice);
        engine::show(container);
        if (container) container->set_sprite(match_.dice_side[static_cast<std::size_t>(face - 1)]);
        match_.dice_value = face;
        // The seat chooses a pawn unless the server has already moved for it or the roll did nothing.
        const bool decided = !events_.empty() && (events_.front().value("e", "") == "moved" || events_.front().value("e", "") == "lost_turn");
        // Only an event already queued when the roll ends can be seen here. If "moved" arrives
        // later, the choice stays open until that event is shown and sets move_id back to -1.
        if (!decided) match_.move_id = id;
    } else if (e == "moved" && seat) {
        // Closes the choice before the walk begins, so the pawn cannot be chosen again while it
        // moves.
        match_.move_id = -1;
        const int pawn = std::clamp(int_of(event, "pawn"), 0, 3);
        const int to = std::clamp(int_of(event, "to"), 0, 57);
        co_await walk(*seat, pawn, int_of(event, "from"), to);
        if (auto c = event.find("captured"); c != event.end() && c->is_object()) {
            if (const auto whose = seat_of(*c)) {
                const int k = std::clamp(int_of(*c, "pawn"), 0, 3);
                auto* moved = match_.parentPlayer2[static_cast<std::size_t>(*seat)][static_cast<std::size_t>(pawn)];
                // Done after the walk, so the captured pawn stays on its cell until the other one
                // lands there; after 0.3 seconds it goes back to total 0, its base.
                match_.announce_capture(moved->object().world_position(), player_id(*whose));
                match_.play_sfx(2);
                co_await engine::wait_real(0.3);
                place(*whose, k, 0);
            }
        }
        // 57 is the last cell of the home column. The effect gets the image of the pawn's first
        // child, or an empty name if there is none.
        if (to == 57) {
            auto* moved = match_.parentPlayer2[static_cast<std::size_t>(*seat)][static_cast<std::size_t>(pawn)];
            std::string sprite;
            if (!moved->object().children().empty() && moved->object().children().front()->sprite())
                sprite = moved->object().children().front()->sprite()->image;
            match_.home_reach_anim(moved->object().world_position(), sprite);
        }
    } else if (e == "lost_turn" && seat) {
        if (match_.moments)
            match_.moments->lost_turn(match_.board_position_of(player_id(*seat)), event.value("reason", "") == "three_sixes");
        co_await engine::wait_real(0.5);
    } else if (e == "finished" && seat) {
        // The same steps rebuild() takes for a seat with a place, so both ways lead to the same
        // board.
        const int place = int_of(event, "place", 1);
        match_.win[static_cast<std::size_t>(*seat)] = place;
        match_.player_position = std::max(match_.player_position, place);
        engine::hide(match_.objects.container[static_cast<std::size_t>(*seat)]);
    } else if (e == "ended") {
        show_end();
    }
    showing_ = false;
}

// Reached from the "ended" event and from each rebuild() in phase Ended; the flag lets only the
// first call through, so the panel is filled and opened once.
void OnlineMatch::show_end() {
    if (ended_shown_) return;
    ended_shown_ = true;
    const RoomView& room = session_.room();
    const MatchView& m = room.match;
    // Also stops update() from filling the time bar, so the bars emptied below stay empty.
    match_.game_over = true;
    match_.rolling_dice = false;
    match_.move_id = -1;
    board::clear_turn_indicator(match_);
    for (Object* bar : match_.objects.progress_bar)
        if (bar) bar->set_fill(0);
    std::vector<board::FinalPlace> places;
    for (auto [seat, place] : m.places) {
        places.push_back({player_id(seat), place});
        match_.win[static_cast<std::size_t>(seat)] = place;
    }
    // The winner is taken from the first entry, so this relies on the room's list starting with
    // first place.
    if (!places.empty()) match_.winningPlayer = places.front().player_id;
    // 0 when this device holds no seat: player ids start at 1, so it matches nobody.
    board::show_places(match_.places, places, [this](int id) { return match_.seat_name(id); },
                       room.seat >= 0 ? player_id(room.seat) : 0);
    if (dice_line) dice_line->set_text(dice_check_text(session_.dice_check()));
    if (faces_lines) {
        std::string text = tr("Faces rolled, 1 to 6:");
        // One line for each seat that has a place, in the order of the places; a seat without one
        // is not listed.
        for (auto [seat, place] : m.places) {
            const auto& f = m.faces[static_cast<std::size_t>(seat)];
            std::string counts;
            for (int n : f) counts += (counts.empty() ? "" : "  ") + lang::number(n);
            text += "\n" + seat_colour(seat) + " \u00b7 " + match_.seat_name(player_id(seat)) + ":  " + counts;
        }
        faces_lines->set_text(text);
    }
    match_.Game_Over(tr("Game Over"));
}

void OnlineMatch::dump(json& out) const {
    out["caught_up"] = caught_up();
    out["events_waiting"] = events_.size();
    out["dice_line"] = dice_line && dice_line->text() ? dice_line->text()->text : "";
}

void build_online_match_scene(engine::Scene& s, const LocalMatchServices& services, const std::vector<int>& sound_sources) {
    OnlineSession& session = online_session(s.engine());
    const RoomView& room = session.room();
    // Read before they are overwritten below, then handed to the driver, which restores them in
    // on_destroy().
    const int kept_id = LocalMatch::my_player_id, kept_number = LocalMatch::number_of_player;
    // This device's seat sits at board position 0, the bottom left.
    LocalMatch::my_player_id = room.seat >= 0 ? OnlineMatch::player_id(room.seat) : 1;
    std::vector<int> seats;
    for (int seat = 0; seat < kSeats; ++seat)
        if (room.match.playing[static_cast<std::size_t>(seat)]) seats.push_back(OnlineMatch::player_id(seat));
    LocalMatch::number_of_player = std::max(2, static_cast<int>(seats.size()));
    build_local_match_scene(s, services, sound_sources, false);

    LocalMatch& gm = *s.find_component<LocalMatch>();
    // Taps on the dice and pawns go to the session alone. These callbacks hold it by reference, as
    // the driver does, so it has to outlive the scene.
    gm.online = LocalMatch::OnlineSeats{seats, [&session] { session.roll(); }, [&session](int pawn) { session.move(pawn); }};
    OnlineMatch& driver = s.create("OnlineMatch").add_component<OnlineMatch>(session, gm, kept_id, kept_number);

    // The seat panels' tags: "You", "Away", "Left", over the name.
    for (std::size_t j = 0; j < 4; ++j) {
        Object* name = gm.objects.user_names[j];
        if (!name) continue;
        Object& tag = kit::label(s, "seat_tag_" + std::to_string(j), name->parent(), "", name->position + kit::off(0, -46),
                                 26, kit::color::white, true);
        tag.text()->outline = true;
        driver.seat_tags[j] = &tag;
    }
    // The emotes: a row of the fixed ones along the bottom, and a bubble over each seat's panel.
    for (std::size_t k = 0; k < OnlineMatch::kEmotes.size(); ++k) {
        const std::string emote = OnlineMatch::kEmotes[k];
        // Steps of 176 with buttons 168 wide leave a gap of 8; the six stand at x = 100 to 980.
        // The emote is captured by value because the loop's string is gone by the time of a tap.
        Object& b = kit::button(s, "emote:" + emote, nullptr, OnlineMatch::emote_text(emote), kit::at(100 + 176.0f * k, 1830),
                                kit::size(168, 96), [&session, emote] { session.emote(emote); }, kit::Style::Secondary);
        if (Object* label = b.find_child(b.name + "_text")) {
            label->text()->size = kit::size(0, 30).y;
            label->text()->fit = kit::size(150, 0).x;
        }
    }
    for (std::size_t j = 0; j < 4; ++j) {
        const engine::Vec2 c = board::panel_centre_px(static_cast<int>(j));
        const std::string name = "emote_bubble_" + std::to_string(j);
        Object& bubble = kit::chip(s, name, nullptr, kit::at(c.x, c.y - 125), kit::size(300, 80), engine::rgb(0xFFFFFF));
        bubble.depth = -0.9f;   // over the turn indicator
        // show_emote() finds this label by the bubble's name with "_text" added, so the two names
        // must change together.
        kit::label(s, name + "_text", &bubble, "", kit::off(0, 0), 34, kit::color::ink, true).text()->fit = kit::size(280, 0).x;
        bubble.active = false;
        driver.emote_bubbles[j] = &bubble;
    }
    // Nothing is staked online.
    for (const char* stake : {"stake_chip", "stake_coin", "bet_show_text"})
        if (Object* o = s.find(stake)) o->active = false;
    // The end panel, taller: the places, then the dice check and each seat's faces; no
    // "Play Again" (the room is over).
    if (Object* over = gm.game_over_panel ? gm.game_over_panel->find_child("card") : nullptr) {
        if (auto* box = std::get_if<engine::BoxRenderer>(&over->renderer)) box->size = kit::size(900, 1320);
        // The collider is set to the same size as the drawn box, so the taller card takes touches
        // over its whole area.
        over->collider = kit::size(900, 1320);
        // Both lines exist only if the card was found; otherwise the pointers stay null, which
        // show_end() and dump() test for.
        driver.dice_line = &kit::label(s, "dice_check_text", over, "", kit::off(0, 225), 32, kit::color::ink, true, 800);
        driver.faces_lines = &kit::label(s, "faces_text", over, "", kit::off(0, 375), 28, kit::color::muted, false, 800);
        if (Object* again = s.find("new_game")) again->active = false;
        if (Object* home = s.find("yes_exit")) home->position = kit::off(0, 565);
    }
}

}  // namespace online_play
