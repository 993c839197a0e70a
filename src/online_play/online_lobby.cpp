/*
 * Runs the screen where a player creates or joins an online room and waits for its match.
 * build_online_scene() creates all the widgets once and stores pointers to them in the OnlineLobby
 * component. Buttons call the component's methods, which check what they can locally and pass the
 * request to the OnlineSession. Nothing comes back to those methods directly: update() reads the
 * session again and show_state() redraws from it, until the room's phase turns to Match and the
 * match scene is loaded.
 */
#include "online_play/online_lobby.h"

#include "device/communicate_with_android.h"
#include "engine/platform.h"
#include "lang/language.h"
#include "online_play/online_match.h"
#include "online_play/online_session.h"
#include "records/pref_keys.h"
#include "screen/program_settings.h"
#include "screen/scene_loader.h"
#include "screen/screen_kit.h"

using engine::Object;
using lang::tr;
using kit::at;
using kit::off;
using kit::size;

namespace online_play {

// Static, so a code can be left here before the scene exists. start() empties it as it reads it,
// so one code leads to one attempt to join.
std::string OnlineLobby::code_to_join;

namespace {

constexpr const char* kShareSubject = "Join my Ludo room";
constexpr std::array<const char*, kSeats> kPawnPictures = {"pawn_red", "pawn_green", "pawn_yellow", "pawn_blue"};

// Takes the index 0 to 3 used by this screen's arrays, not the player id 1 to 4, and must keep the
// same order as kPawnPictures.
std::string seat_colour_name(int seat) {
    switch (seat) {
    case 0: return tr("Red");
    case 1: return tr("Green");
    case 2: return tr("Yellow");
    default: return tr("Blue");
    }
}

// What the player reads for a refusal of the server.
std::string refusal_text(const std::string& code) {
    if (code == "no_room") return tr("No room has that code. Check it and try again.");
    if (code == "room_full") return tr("That room is full.");
    if (code == "started") return tr("That room's match has already begun.");
    if (code == "rate_limited") return tr("Too many tries. Wait a minute and try again.");
    if (code == "bad_token" || code == "seat_handed") return tr("Your seat in that room is gone.");
    if (code == "not_enough_people") return tr("A match needs at least two people.");
    // Codes without a text of their own end here, so an unfamiliar refusal still tells the player
    // something.
    return tr("The server refused. Try again.");
}

}  // namespace

OnlineSession& OnlineLobby::session() { return online_session(engine()); }

// Builds the link that opens the game with the room's code. A wss server with the path /ws becomes
// https on the same host, and the link ends in /?room=ABC234. A page address with the path /ludo/
// keeps it and ends in /ludo/?room=ABC234.
std::string OnlineLobby::room_link(const std::string& page_or_server, const std::string& code) {
    // A ws:// or wss:// server names the host whose page is the browser build: http(s):// of it.
    std::string base = page_or_server;
    if (base.rfind("wss://", 0) == 0) base = "https://" + base.substr(6);
    else if (base.rfind("ws://", 0) == 0) base = "http://" + base.substr(5);
    const std::size_t scheme = base.find("://");
    // Searching from scheme + 3 skips the two slashes of the scheme itself, which would otherwise
    // be taken for the start of the path.
    const std::size_t path = scheme == std::string::npos ? std::string::npos : base.find('/', scheme + 3);
    // The original text is tested because base already begins with http by now. Only a socket
    // server loses its path, as that path is not the page's.
    if (scheme != std::string::npos && page_or_server.rfind("ws", 0) == 0 && path != std::string::npos) base.resize(path);
    // A page opened through a link may carry its own ?room=, which must go before the new one is
    // added.
    if (const std::size_t query = base.find_first_of("?#"); query != std::string::npos) base.resize(query);
    if (base.empty() || base.back() != '/') base += '/';
    return base + "?room=" + code;
}

void OnlineLobby::start() {
    OnlineSession& s = session();
    if (!code_to_join.empty()) {
        const std::string code = std::exchange(code_to_join, {});
        // A code for the room already saved is not joined again, since that would ask for a second
        // seat; the rejoin below returns to the one held. Otherwise the code goes into the field,
        // because join_room() reads it from there.
        if (!(s.has_saved_room() && s.room().code == OnlineSession::normalise_code(code).value_or(""))) {
            if (code_field) code_field->set_text(code);
            join_room();
        }
    }
    // Only an offline session is rejoined, so a connection that is up or being made is not started
    // over.
    if (s.has_saved_room() && s.link() == OnlineSession::Link::Offline) s.rejoin_saved();
    show_state();
}

void OnlineLobby::update() {
    if (engine().input().back_down) back();
    // Once the match is on, this device plays it.
    if (session().room().phase == RoomView::Phase::Match) {
        SceneLoader::getInstance().LoadSceneAsSingle(OnlineMatch::kScene);
        return;
    }
    show_state();
}

int OnlineLobby::highest_unlocked_level() {
    int level = 1;
    // The highest level with a stored value above 0 wins, even if a lower one has none. With
    // nothing stored the answer is 1.
    for (int l = 2; l <= 3; ++l)
        if (engine().prefs().get_int(pref_keys::level(l), 0) > 0) level = l;
    return level;
}

void OnlineLobby::show_state() {
    OnlineSession& s = session();
    const RoomView& room = s.room();
    // A saved room alone is not enough: while its phase is still None there are no seats to show,
    // so the choice panel stays.
    const bool seated = s.has_saved_room() && room.phase != RoomView::Phase::None;
    engine::show(seated ? lobby_panel : choice_panel);
    engine::hide(seated ? choice_panel : lobby_panel);
    // The news stands under what the player just tapped: the join card, or the lobby's buttons.
    if (status_text) status_text->position = at(540, seated ? 1770 : 1420);

    std::string status;
    switch (s.link()) {
    case OnlineSession::Link::Connecting: status = tr("Connecting..."); break;
    case OnlineSession::Link::Reconnecting: status = tr("Connection lost. Reconnecting..."); break;
    case OnlineSession::Link::Unreachable:
        status = tr("Online play is not available now: the server cannot be reached. Everything else works as before.");
        break;
    case OnlineSession::Link::Offline:
        // A refusal goes before the news of a closed room, as it answers what the player just
        // asked for.
        if (!s.refusal().empty()) status = refusal_text(s.refusal());
        else if (room.phase == RoomView::Phase::Closed) status = tr("The room has closed.");
        break;
    case OnlineSession::Link::Online:
        if (!s.refusal().empty() && s.refusal() == "not_enough_people") status = refusal_text(s.refusal());
        break;
    }
    if (status != status_ && status_text) {
        status_ = status;
        status_text->set_text(status);
    }
    if (!seated) return;

    if (room_code_text) room_code_text->set_text(room.code);
    const int level_limit = highest_unlocked_level();
    for (int i = 0; i < kSeats; ++i) {
        const SeatView& seat = room.seats[i];
        std::string name;
        std::string tag;
        switch (seat.kind) {
        case SeatView::Kind::Empty: name = tr("Open seat"); break;
        case SeatView::Kind::Person: name = seat.name; break;
        case SeatView::Kind::Computer:
            name = lang::fill(tr("Computer (Level {level})"), {{"level", lang::number(seat.level)}});
            break;
        }
        // The player's own seat says You even when it is marked away. The host mark is added to
        // what is there, so a host sees "You • Host" on their own row.
        if (i == room.seat) tag = tr("You");
        else if (seat.kind == SeatView::Kind::Person && seat.away) tag = tr("Away");
        if (i == room.host && seat.kind == SeatView::Kind::Person) tag = tag.empty() ? tr("Host") : tag + " \u2022 " + tr("Host");
        if (seat_names[i]) seat_names[i]->set_text(name);
        if (seat_tags[i]) seat_tags[i]->set_text(tag);
        Object* button = seat_computer_buttons[i];
        const bool can_fill = room.is_host() && room.phase == RoomView::Phase::Lobby && seat.kind != SeatView::Kind::Person;
        if (button) {
            button->active = can_fill;
            // The label is found by the button's name plus "_text". Its words must stay in step
            // with what seat_computer() will send: with level 2 unlocked, an open seat offers
            // Computer, level 1 offers Level up and level 2 offers Remove.
            if (Object* label = button->find_child(button->name + "_text"))
                label->set_text(seat.kind == SeatView::Kind::Computer && seat.level < level_limit ? tr("Level up")
                                : seat.kind == SeatView::Kind::Computer                              ? tr("Remove")
                                                                                                     : tr("Computer"));
        }
    }
    // The start button and the waiting text share one place on the screen, so exactly one of them
    // is active at a time.
    const bool host = room.is_host() && room.phase == RoomView::Phase::Lobby;
    if (start_button) start_button->active = host;
    if (waiting_text) {
        waiting_text->active = !host;
        waiting_text->set_text(room.phase == RoomView::Phase::Match ? tr("The match has begun.")
                               : room.phase == RoomView::Phase::Ended ? tr("The match is over.")
                                                                      : tr("Waiting for the host to start the match."));
    }
}

void OnlineLobby::create_room() { session().create_room(); }

void OnlineLobby::join_room() {
    const std::string typed = code_field ? code_field->text() : "";
    // A code that cannot be normalised is turned down here without troubling the server. The
    // session is given the text as typed.
    if (!OnlineSession::normalise_code(typed)) {
        status_ = tr("A room code is six letters and digits.");
        if (status_text) status_text->set_text(status_);
        return;
    }
    session().join_room(typed);
}

void OnlineLobby::share_code() {
    const OnlineSession& s = session();
    if (s.room().code.empty()) return;
    // Where there is no page address, the server's address is used instead and room_link() turns
    // it into the page's.
    const std::string& page = engine().platform().page_address();
    const std::string link = room_link(page.empty() ? s.server_url() : page, s.room().code);
    device::Communicate_With_Android::get_instance().share_game(link, kShareSubject);
}

void OnlineLobby::start_match() {
    // Shows the same words as the server's own refusal, but without sending a request.
    if (session().room().people() < 2) {
        status_ = refusal_text("not_enough_people");
        if (status_text) status_text->set_text(status_);
        return;
    }
    session().start_match();
}

void OnlineLobby::seat_computer(int seat) {
    const RoomView& room = session().room();
    if (seat < 0 || seat >= kSeats || !room.is_host()) return;
    const SeatView& s = room.seats[seat];
    if (s.kind == SeatView::Kind::Person) return;
    // Each tap goes one step round a cycle. With level 2 unlocked an open seat goes to 1, then 2,
    // then 0, which empties it again. A computer above this player's highest level also goes to 0.
    const int level = s.kind == SeatView::Kind::Empty ? 1 : s.level < highest_unlocked_level() ? s.level + 1 : 0;
    session().seat_computer(seat, level);
}

void OnlineLobby::leave_room() { session().leave(); }

// Going back does not call leave(), so the seat is not given up, and start() can rejoin the saved
// room when the player returns.
void OnlineLobby::back() { SceneLoader::getInstance().LoadSceneAsSingle("Home"); }

void OnlineLobby::dump(nlohmann::json& out) const {
    out["status"] = status_;
}

// The button handlers hold the component by reference, so it has to live as long as the buttons
// do; both belong to this scene.
void build_online_scene(engine::Scene& s) {
    kit::background(s);
    OnlineLobby& lobby = s.create("OnlineLobby").add_component<OnlineLobby>();

    kit::icon_button(s, "back", nullptr, "icon_back", at(110, 110), 120, [&lobby] { lobby.back(); }, engine::rgb(0x3949AB));
    kit::label(s, "online_title", nullptr, tr("Play Online"), at(540, 230), 72, kit::color::white, true);
    // This height is only a start: show_state() moves the text to 1420 or 1770 to suit the open
    // panel.
    lobby.status_text = &kit::label(s, "status_text", nullptr, "", at(540, 1760), 36, engine::rgb(0xFFE082), false, 940);

    // Before a seat: create, or join by code.
    Object& choice = s.create("choice_panel");
    lobby.choice_panel = &choice;
    kit::label(s, "create_caption", &choice, tr("Start a room and share its code with friends"), at(540, 420), 36,
               engine::rgb(0xC5CAE9), false, 900);
    Object& create = kit::button(s, "create_room", &choice, tr("Create room"), at(540, 560), size(780, 150),
                                 [&lobby] { lobby.create_room(); });
    kit::sprite(s, "create_room_glyph", &create, "icon_plus", off(-300, -4), size(80, 80)).depth = -0.01f;
    Object& join_card = kit::card(s, "join_card", &choice, at(540, 1020), size(900, 560));
    kit::label(s, "join_title", &join_card, tr("Join a room"), off(0, -190), 56, kit::color::ink, true);
    kit::label(s, "join_caption", &join_card, tr("Type the six-character code your friend shared"), off(0, -100), 34,
               kit::color::muted, false, 800);
    Object& field = kit::text_field(s, "room_code", &join_card, off(0, 30), size(560, 130), tr("Room code"), 8);
    lobby.code_field = field.get_component<engine::TextInput>();
    kit::button(s, "join_room", &join_card, tr("Join"), off(0, 190), size(560, 140), [&lobby] { lobby.join_room(); },
                kit::Style::Seat4);

    // The room's lobby.
    Object& room = s.create("lobby_panel");
    // Hidden until show_state() finds the player seated.
    room.active = false;
    lobby.lobby_panel = &room;
    kit::label(s, "room_code_caption", &room, tr("Room code"), at(540, 360), 36, engine::rgb(0xC5CAE9));
    Object& code_chip = kit::chip(s, "room_code_chip", &room, at(540, 470), size(620, 140), engine::rgb(0x0B1236, 200));
    lobby.room_code_text = &kit::label(s, "room_code_text", &code_chip, "", off(0, -2), 96, kit::color::white, true);
    kit::button(s, "share_code", &room, tr("Share"), at(540, 620), size(420, 110), [&lobby] { lobby.share_code(); },
                kit::Style::Secondary);
    for (int i = 0; i < kSeats; ++i) {
        const std::string n = std::to_string(i);
        // The rows stand at 800, 965, 1130 and 1295. Being 145 high, they leave gaps of 20 and end
        // above the start button.
        const float y = 800 + 165.0f * i;
        Object& row = kit::card(s, "seat_row_" + n, &room, at(540, y), size(940, 145));
        lobby.seat_rows[i] = &row;
        // The colour functions take the player id, hence i + 1, while the arrays here take i.
        Object& stripe = kit::chip(s, "seat_colour_" + n, &row, off(-440, 0), size(24, 120), kit::color::seat(i + 1));
        stripe.depth = -0.01f;
        kit::sprite(s, "seat_pawn_" + n, &row, kPawnPictures[i], off(-360, 0), size(96, 96)).depth = -0.01f;
        lobby.seat_names[i] = &kit::label(s, "seat_name_" + n, &row, "", off(-290, -20), 44, kit::color::ink, true, 0,
                                          engine::Align::Left);
        lobby.seat_names[i]->text()->fit = size(430, 0).x;   // clear of the computer button
        kit::label(s, "seat_colour_name_" + n, &row, seat_colour_name(i), off(-290, 34), 28, kit::color::muted, false, 0,
                   engine::Align::Left);
        lobby.seat_tags[i] = &kit::label(s, "seat_tag_" + n, &row, "", off(-60, 34), 28, kit::color::seat_dark(i + 1), true,
                                         0, engine::Align::Left);
        // The index is captured by value because the loop variable is gone by the time of a tap.
        Object& fill = kit::button(s, "seat_computer:" + n, &row, tr("Computer"), off(300, 0), size(300, 100),
                                   [&lobby, i] { lobby.seat_computer(i); }, kit::Style::Secondary);
        fill.active = false;
        lobby.seat_computer_buttons[i] = &fill;
    }
    lobby.start_button = &kit::button(s, "start_match", &room, tr("Start"), at(540, 1480), size(700, 150),
                                      [&lobby] { lobby.start_match(); });
    lobby.waiting_text = &kit::label(s, "waiting_text", &room, "", at(540, 1480), 38, kit::color::white, false, 900);
    kit::button(s, "leave_room", &room, tr("Leave room"), at(540, 1640), size(500, 110), [&lobby] { lobby.leave_room(); },
                kit::Style::Danger);
}

}  // namespace online_play
