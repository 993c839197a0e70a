/*
 * Holds one seat in an online room over a connection that may come and go. Creating, joining and
 * rejoining all go through connect(), which opens a socket; opened() then sends the request, and
 * the answers reach received() when update() polls. Events are numbered and applied to the
 * RoomView in order, while commands carry rising ids and wait in pending_ for an answer. Token and
 * room code together mean that a seat is held, and lost() uses that to choose between trying again
 * and giving up.
 */
#include "online_play/online_session.h"

#include <algorithm>
#include <array>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/web_socket.h"
#include "records/pref_keys.h"
#include "screen/program_settings.h"


namespace online_play {

namespace {

using nlohmann::json;

// Seconds between tries to connect again: 1, 2, 4, 8, then 15.
double reconnect_delay(int tries) {
    // The count starts at 0, so the first wait is 1 second; 7 tries give min(7, 4) = 4, the last
    // entry, 15.
    constexpr std::array<double, 5> delays = {1, 2, 4, 8, 15};
    return delays[static_cast<std::size_t>(std::min<int>(tries, delays.size() - 1))];
}

// The refusals after which the room is gone for this device: the kept seat is forgotten.
bool room_lost(const std::string& code) {
    return code == "no_room" || code == "bad_token" || code == "seat_handed";
}

// The result points into j, so the document must outlive it; a missing key or another type gives
// null.
const std::string* text_of(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}
std::optional<long long> integer_of(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<long long>();
}

// The test of the answer to a message: one of `types`, with the message's id where it has one.
engine::WebSocket::AnswerTest answer_test(std::vector<std::string> types, std::optional<long long> id) {
    if (types.empty()) return {};
    return [types = std::move(types), id](const std::string& text) {
        const json m = json::parse(text, nullptr, false);
        const std::string* t = m.is_object() ? text_of(m, "t") : nullptr;
        if (!t || std::find(types.begin(), types.end(), *t) == types.end()) return false;
        // Without an id the type alone decides. With one, an ack of 6 does not answer command 7,
        // but an error whose id is null is accepted for either.
        return !id || integer_of(m, "id") == id || (*t == "error" && m.contains("id") && m["id"].is_null());
    };
}

// The name the player gave in the game (the first seat's of pass and play), or a plain one.
std::string player_name(engine::PreferenceStore& prefs) {
    std::string name = prefs.get_text(pref_keys::player1_name).value_or("");
    const auto first = name.find_first_not_of(' ');
    // Cuts the spaces at both ends and keeps those inside: with the first letter at 2 and the last
    // at 8, 8 - 2 + 1 = 7 characters are taken.
    name = first == std::string::npos ? "" : name.substr(first, name.find_last_not_of(' ') - first + 1);
    return name.empty() ? "Player" : name;
}

}  // namespace

OnlineSession::OnlineSession(engine::Engine& engine) : engine_(engine) { load(); }

OnlineSession::~OnlineSession() = default;

std::string OnlineSession::server_url() const {
    const std::string& url = program_settings(engine_).online_server;
    if (url.rfind("ws://", 0) == 0 || url.rfind("wss://", 0) == 0) return url;
    // A path (or nothing): the page's own host, over TLS when the page is.
    return page_socket_url(engine_.platform().page_address(), url);
}

std::string OnlineSession::page_socket_url(const std::string& page, const std::string& path) {
    std::string scheme;
    if (page.rfind("https://", 0) == 0) scheme = "wss://";
    else if (page.rfind("http://", 0) == 0) scheme = "ws://";
    else return {};
    const std::size_t host_start = page.find("://") + 3;
    // The host keeps its port. Where no path follows, find_first_of gives npos, and the huge count
    // makes substr take all that is left.
    const std::string host = page.substr(host_start, page.find_first_of("/?#", host_start) - host_start);
    const std::string tail = path.empty() ? "/online" : path.front() == '/' ? path : "/" + path;
    return scheme + host + tail;
}

std::optional<std::string> OnlineSession::normalise_code(const std::string& typed) {
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        code += c;
        if (code.size() > online::kCodeLength) return std::nullopt;
    }
    if (!online::valid_code(code)) return std::nullopt;
    return code;
}

void OnlineSession::create_room() {
    // The old seat goes first: with its token still held, lost() would take a failed create for a
    // broken seat and plan a rejoin.
    forget_room();
    connect(Asking::Create);
}

void OnlineSession::join_room(const std::string& typed_code) {
    // Read before forget_room() empties the room view, since the caller's text may be a reference
    // into it.
    const auto code = normalise_code(typed_code);
    forget_room();
    if (!code) {
        refusal_ = "no_room";
        return;
    }
    join_code_ = *code;
    connect(Asking::Join);
}

bool OnlineSession::has_saved_room() const { return !token_.empty() && !room_.code.empty(); }

void OnlineSession::rejoin_saved() {
    // A session in Reconnecting passes this test, so a call during the wait cuts it short and
    // tries at once.
    if (!has_saved_room() || link_ == Link::Online || link_ == Link::Connecting) return;
    offline_by_choice_ = false;
    connect(Asking::Rejoin);
}

void OnlineSession::connect(Asking asking) {
    asking_ = asking;
    refusal_.clear();
    failure_.clear();
    reconnect_at_ = -1;
    link_ = asking == Asking::Rejoin ? Link::Reconnecting : Link::Connecting;
    engine::WebSocket::Callbacks callbacks;
    callbacks.opened = [this] { opened(); };
    callbacks.message = [this](std::string text) { received(text); };
    callbacks.failed = [this](std::string why) { failure_ = std::move(why); };
    callbacks.closed = [this](int code) { lost("closed " + std::to_string(code)); };
    socket_ = std::make_unique<engine::WebSocket>(server_url(), std::move(callbacks), kMessageLimit, &engine_.clock());
    socket_->connect();
}

void OnlineSession::opened() {
    last_heard_ = engine_.clock().seconds();
    engine::PreferenceStore& prefs = engine_.prefs();
    switch (asking_) {
    case Asking::Create:
        command_id_ = 1;
        send_raw({{"t", "create"}, {"v", kProtocolVersion}, {"id", command_id_}, {"name", player_name(prefs)},
                  {"avatar", "avatar_0"}}, {"welcome", "error"});
        break;
    case Asking::Join:
        command_id_ = 1;
        send_raw({{"t", "join"}, {"v", kProtocolVersion}, {"id", command_id_}, {"code", join_code_},
                  {"name", player_name(prefs)}, {"avatar", "avatar_0"}}, {"snapshot", "error"});   // welcome, then the snapshot
        break;
    case Asking::Rejoin:
        // Not counted: the next command may carry the same id.
        send_raw({{"t", "rejoin"}, {"v", kProtocolVersion}, {"id", command_id_ + 1}, {"code", room_.code},
                  {"token", token_}, {"last_event", last_event_}}, {"resumed", "snapshot", "error"});
        break;
    case Asking::Nothing: break;
    }
}

void OnlineSession::lost(const std::string& why) {
    if (socket_) engine::log("Online: the connection to " + socket_->url() + " ended (" + why +
                             (failure_.empty() ? "" : ": " + failure_) + ")");
    const bool had_seat = has_saved_room();
    socket_.reset();
    // A sync still open can no longer be answered on this connection, so a later gap must be free
    // to ask anew.
    sync_asked_ = false;
    if (!had_seat) {
        // A create or join that never reached a seat: the player is told, nothing is retried.
        if (link_ == Link::Connecting && refusal_.empty()) link_ = Link::Unreachable;
        else if (link_ != Link::Unreachable) link_ = Link::Offline;
        asking_ = Asking::Nothing;
        return;
    }
    if (room_.phase == RoomView::Phase::Closed) {
        link_ = Link::Offline;
        return;
    }
    link_ = Link::Reconnecting;
    // When offline by choice no try is planned, yet the link reads Reconnecting, since the seat is
    // held and come_online() takes it up again.
    if (!offline_by_choice_) schedule_reconnect();
}

void OnlineSession::schedule_reconnect() {
    reconnect_at_ = engine_.clock().seconds() + reconnect_delay(reconnect_tries_);
    ++reconnect_tries_;
}

void OnlineSession::send_raw(const json& message, std::vector<std::string> answer) {
    if (!socket_) return;
    socket_->send(message.dump(), answer_test(std::move(answer), integer_of(message, "id")));
}

void OnlineSession::command(json message) {
    if (!has_saved_room()) return;
    message["id"] = ++command_id_;
    save();   // the id is kept before it is used, so a restarted game never gives it to another command
    std::string text = message.dump();
    if (text.size() > kCommandLimit) return;
    // Stored before sending, and also while the link is down: handle_rejoined() then sends it
    // after the rejoin. The text is copied here because the next line moves it away.
    pending_.push_back({command_id_, text, false});
    if (socket_ && link_ == Link::Online) socket_->send(std::move(text), answer_test({"ack", "error"}, command_id_));
}

void OnlineSession::seat_computer(int seat, int level) {
    // The seat is an index into kSeatNames and must be in range, while a level is only pulled to
    // the nearest end: 7 becomes 3. The view shows a computer of level 0 as an empty seat.
    if (seat < 0 || seat >= kSeats) return;
    command({{"t", "seat_computer"}, {"seat", kSeatNames[seat]}, {"level", std::clamp(level, 0, 3)}});
}
void OnlineSession::start_match() { command({{"t", "start"}}); }
void OnlineSession::roll() { command({{"t", "roll"}}); }
void OnlineSession::move(int pawn) { command({{"t", "move"}, {"pawn", pawn}}); }
void OnlineSession::emote(const std::string& emote) { command({{"t", "emote"}, {"emote", emote}}); }
void OnlineSession::hand_over(int seat, int level) {
    if (seat < 0 || seat >= kSeats) return;
    command({{"t", "hand_over"}, {"seat", kSeatNames[seat]}, {"level", std::clamp(level, 1, 3)}});
}

void OnlineSession::leave() {
    if (socket_ && link_ == Link::Online && has_saved_room()) {
        // Not stored in pending_, because the room is forgotten straight after and there is no
        // rejoin that could send it again.
        json message = {{"t", "leave"}, {"id", ++command_id_}};
        socket_->send(message.dump());
        socket_->close(1000);
    }
    socket_.reset();
    forget_room();
    link_ = Link::Offline;
}

void OnlineSession::drop() {
    if (!socket_) return;
    socket_->close(1001);
    // With the socket gone first, lost() writes no log line for this drop but still plans the
    // rejoin of a held seat.
    socket_.reset();
    lost("dropped");
}

void OnlineSession::go_offline() {
    // Set before drop(), because lost() reads it to decide about a new try. The timer is cleared
    // here as well, since drop() does nothing between tries, when there is no socket.
    offline_by_choice_ = true;
    reconnect_at_ = -1;
    drop();
}

void OnlineSession::come_online() {
    offline_by_choice_ = false;
    reconnect_tries_ = 0;
    if (!socket_ && has_saved_room()) connect(Asking::Rejoin);
}

void OnlineSession::update() {
    if (socket_) socket_->poll();   // may end in lost(), which drops the socket
    const double now = engine_.clock().seconds();
    // Tested after poll(), so messages that piled up while no frames ran renew last_heard_ first,
    // and a stall of the program alone does not drop the link.
    if (socket_ && link_ == Link::Online && now - last_heard_ > kHalfOpenSeconds) {
        engine::log("Online: nothing heard for 45 seconds; connecting again");
        drop();
    }
    // A drop just above plans its try at least 1 second ahead, so the new connection is left to a
    // later frame.
    if (!socket_ && reconnect_at_ >= 0 && now >= reconnect_at_ && !offline_by_choice_) {
        reconnect_at_ = -1;
        connect(Asking::Rejoin);
    }
}

void OnlineSession::received(const std::string& text) {
    // Even text that cannot be read counts as a sign of life, which is why a pong needs no work of
    // its own below.
    last_heard_ = engine_.clock().seconds();
    const json message = json::parse(text, nullptr, false);
    const std::string* type = message.is_object() ? text_of(message, "t") : nullptr;
    if (!type) {
        engine::warn("Online: the server sent a message that is not one: " + text.substr(0, 80));
        return;
    }
    const auto id = integer_of(message, "id");
    if (*type == "ping") {
        if (auto ts = integer_of(message, "ts")) send_raw({{"t", "pong"}, {"ts", *ts}});
    } else if (*type == "pong") {
    } else if (*type == "welcome") {
        const std::string* code = text_of(message, "code");
        const std::string* seat = text_of(message, "seat");
        const std::string* token = text_of(message, "token");
        const auto index = seat ? seat_index(*seat) : std::nullopt;
        if (!code || !index || !token) return;
        room_ = RoomView{};
        room_.phase = RoomView::Phase::Lobby;
        room_.code = *code;
        room_.seat = *index;
        token_ = *token;
        last_event_ = 0;
        // A create is answered by the welcome alone, so the creator's own seat is filled in here;
        // after a join, a snapshot replaces the view.
        if (asking_ == Asking::Create) {
            room_.host = *index;
            room_.seats[*index] = SeatView{SeatView::Kind::Person, player_name(engine_.prefs()), "avatar_0", 0, false, false};
        }
        asking_ = Asking::Nothing;
        link_ = Link::Online;
        reconnect_tries_ = 0;
        save();
    } else if (*type == "resumed" || *type == "snapshot") {
        handle_rejoined(message);
    } else if (*type == "event") {
        handle_event(message);
    } else if (*type == "ack" || *type == "error") {
        if (*type == "error") {
            const std::string* code = text_of(message, "code");
            refusal_ = code ? *code : "error";
            engine::log("Online: the server refused: " + refusal_);
            if (asking_ == Asking::Create || asking_ == Asking::Join) {
                // No seat was made: the connection is of no more use.
                asking_ = Asking::Nothing;
                socket_->close();
                socket_.reset();
                link_ = Link::Offline;
                return;
            }
            if (asking_ == Asking::Rejoin && room_lost(refusal_)) {
                forget_room();
                refusal_ = code ? *code : "error";
                socket_->close();
                socket_.reset();
                link_ = Link::Offline;
                return;
            }
        }
        // An answer settles its own command and the earlier ones: an ack of 7 also removes 5 and
        // 6.
        if (id) std::erase_if(pending_, [&](const Pending& p) { return p.id <= *id; });
    }
}

void OnlineSession::handle_event(const json& event) {
    const auto n = integer_of(event, "n");
    if (!n) return;
    if (*n <= last_event_) return;   // seen already (a resend after a rejoin)
    // Only the direct successor is applied. After 7, event 8 goes on, but 10 is thrown away while
    // a sync asks for what follows 7; the flag keeps 11 from asking again before the answer comes.
    if (*n > last_event_ + 1) {
        if (!sync_asked_) {
            sync_asked_ = true;
            send_raw({{"t", "sync"}, {"last_event", last_event_}}, {"resumed", "snapshot"});
        }
        return;
    }
    if (!room_.apply_event(event)) engine::warn("Online: an event was not understood: " + event.dump().substr(0, 120));
    // Moves on even if the view did not understand the event; otherwise the next one would look
    // like a gap.
    last_event_ = *n;
    if (room_.phase == RoomView::Phase::Ended && !dice_check_) check_dice();
    if (++events_since_save_ >= 20 || room_.phase != RoomView::Phase::Match) save();
    // Runs after the dice check and before a closed room is forgotten, so the listener can still
    // read both.
    if (on_event) on_event(event);
    if (room_.phase == RoomView::Phase::Closed) forget_room();
}

void OnlineSession::handle_rejoined(const json& message) {
    sync_asked_ = false;
    link_ = Link::Online;
    reconnect_tries_ = 0;
    // This method also serves the answer to a sync and the snapshot after a join. Only a rejoin
    // sends commands again, so asking_ is noted before it is cleared.
    const bool rejoin = asking_ == Asking::Rejoin;
    asking_ = Asking::Nothing;
    if (const std::string* seat = text_of(message, "seat"))
        if (auto i = seat_index(*seat)) room_.seat = *i;
    if (message.value("t", "") == "snapshot") {
        auto room = message.find("room");
        const auto last = integer_of(message, "last_event");
        // The number is tested before the snapshot is applied, and a failed snapshot leaves the
        // view as it was, so view and last_event_ change together.
        if (room == message.end() || !last || !room_.apply_snapshot(*room)) {
            engine::warn("Online: a snapshot was not understood");
            return;
        }
        last_event_ = *last;
        if ((room_.phase == RoomView::Phase::Ended) && !room_.match.seed.empty()) check_dice();
        save();
        if (on_snapshot) on_snapshot();
    } else if (auto events = message.find("events"); events != message.end() && events->is_array()) {
        for (const json& e : *events) handle_event(e);
    }
    // A command above the server's last answered one never arrived: sent once more, with its id.
    if (rejoin) {
        const long long answered = integer_of(message, "last_command").value_or(0);
        // With 5, 6 and 7 pending and 5 answered, 6 and 7 are sent. If the link breaks before
        // their answer, the next rejoin drops them as already retried. Commands given while
        // offline go out here for the first time.
        std::erase_if(pending_, [&](const Pending& p) { return p.id <= answered || p.retried; });
        for (Pending& p : pending_) {
            p.retried = true;
            if (socket_) socket_->send(p.text, answer_test({"ack", "error"}, p.id));
        }
        // Should the kept counter lag behind the server, it is raised: with 9 here and 12
        // answered, the next command gets 13, not a used id.
        command_id_ = std::max(command_id_, answered);
    }
}

// Compares the rolls collected in the view with the seed revealed at the end. The result stays
// until forget_room() or another snapshot of an ended match.
void OnlineSession::check_dice() {
    dice_check_ = check_rolls(room_.match.commitment, room_.match.seed, room_.match.rolls);
    if (dice_check_->all_match())
        engine::log("Online: every roll (" + std::to_string(dice_check_->checked) + ") matches the published seed");
    else
        engine::warn("Online: " + std::to_string(dice_check_->wrong_rolls.size()) + " rolls do not match the published seed");
}

void OnlineSession::forget_room() {
    const bool had = has_saved_room();
    token_.clear();
    pending_.clear();
    command_id_ = 0;
    last_event_ = 0;
    reconnect_at_ = -1;
    reconnect_tries_ = 0;
    dice_check_.reset();
    const RoomView::Phase phase = room_.phase;
    room_ = RoomView{};
    // Closed survives the reset, so a screen can still tell a closed room from no room at all.
    if (phase == RoomView::Phase::Closed) room_.phase = phase;
    if (had || engine_.prefs().has(kStoreKey)) engine_.prefs().remove(kStoreKey);
}

void OnlineSession::save() {
    events_since_save_ = 0;
    if (!has_saved_room()) return;
    // The server is kept too, so that load() can pass over a room of another server once the
    // setting has changed.
    const json kept = {{"server", server_url()}, {"code", room_.code}, {"token", token_},
                       {"command", command_id_}, {"last_event", last_event_}};
    engine_.prefs().set_text(kStoreKey, kept.dump());
}

void OnlineSession::load() {
    const auto text = engine_.prefs().get_text(kStoreKey);
    if (!text) return;
    const json kept = json::parse(*text, nullptr, false);
    const std::string* code = kept.is_object() ? text_of(kept, "code") : nullptr;
    const std::string* token = kept.is_object() ? text_of(kept, "token") : nullptr;
    const std::string* server = kept.is_object() ? text_of(kept, "server") : nullptr;
    // normalise_code() only tests the form here; the stored text itself is used. Seats and match
    // are not stored and wait for the rejoin.
    if (!code || !token || !server || *server != server_url() || !normalise_code(*code)) return;
    room_.code = *code;
    token_ = *token;
    command_id_ = integer_of(kept, "command").value_or(0);
    last_event_ = integer_of(kept, "last_event").value_or(0);
}

json OnlineSession::dump() const {
    // Must follow the order of Link, whose value is the index into this table.
    static constexpr std::array<const char*, 5> links = {"offline", "connecting", "online", "reconnecting", "unreachable"};
    json out = room_.to_json();
    out["link"] = links[static_cast<std::size_t>(link_)];
    out["last_event"] = last_event_;
    out["refusal"] = refusal_;
    out["pending_commands"] = pending_.size();
    if (dice_check_) {
        out["dice_check"] = {{"all_match", dice_check_->all_match()},
                             {"seed_matches_commitment", dice_check_->seed_matches_commitment},
                             {"checked", dice_check_->checked},
                             {"wrong_rolls", dice_check_->wrong_rolls}};
    }
    return out;
}

namespace {

// Drives the session each frame from the engine's overlay, which no scene change ends.
class OnlineSessionDriver : public engine::Component {
public:
    explicit OnlineSessionDriver(OnlineSession& session) : session_(session) {}
    const char* type_name() const override { return "OnlineSession"; }
    void update() override { session_.update(); }

private:
    // Does not own the session: OnlineService keeps it, and it must live as long as this
    // component.
    OnlineSession& session_;
};

struct OnlineService {
    std::unique_ptr<OnlineSession> session;
};

}  // namespace

OnlineSession& online_session(engine::Engine& engine) {
    OnlineService& service = engine.service<OnlineService>();
    if (!service.session) {
        service.session = std::make_unique<OnlineSession>(engine);
        // Done only when the session is made, since a second driver would call update() twice in a
        // frame.
        engine.overlay().create("online_session").add_component<OnlineSessionDriver>(*service.session);
    }
    return *service.session;
}

OnlineSession* running_online_session(engine::Engine& engine) { return engine.service<OnlineService>().session.get(); }

}  // namespace online_play
