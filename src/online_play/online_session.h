#pragma once
// This device's part in an online room: the connection to the room server
// (the setting `online_server`), creating or joining a room by its code, the
// seat's resume token and command counter kept in the preference store, and
// everything the server tells the room, kept in a RoomView.
//
// A connection lost while holding a seat is taken up again by itself: the
// session waits 1, 2, 4, 8, then every 15 seconds between tries, rejoins with
// the token and the last event it saw, and gets the gap or a snapshot. A
// command the server never answered is sent once more, with its id, after
// the rejoin (the server applies an id once). Pings are answered; a link on
// which nothing arrives for 45 seconds is taken for half-open and renewed.
// A game closed and started again finds the room in the preference store.
//
// The session is game code over the engine's WebSocket: it is driven by
// update() each frame (a component on the engine's overlay does that) and
// runs all of its work there, on the main thread.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/protocol.h"
#include "online_play/dice_check.h"
#include "online_play/room_view.h"

namespace engine { class Engine; class WebSocket; }

namespace online_play {

class OnlineSession {
public:
    enum class Link {
        Offline,        // no connection, none wanted
        Connecting,     // the first connection of a create or join
        Online,
        Reconnecting,   // the seat is held; the session is connecting again
        Unreachable,    // the server could not be reached for a create or join
    };

    static constexpr int kProtocolVersion = online::kVersion;
    static constexpr std::size_t kMessageLimit = online::kMaxServerMessage;
    static constexpr std::size_t kCommandLimit = online::kMaxClientMessage;
    static constexpr double kHalfOpenSeconds = online::kHalfOpenMs / 1000.0;
    static constexpr const char* kStoreKey = "online_room";

    explicit OnlineSession(engine::Engine& engine);
    ~OnlineSession();
    OnlineSession(const OnlineSession&) = delete;
    OnlineSession& operator=(const OnlineSession&) = delete;

    // The server's address: the setting, or in the browser the page's own host.
    std::string server_url() const;
    // ws(s)://HOST/PATH of a page https://HOST/... (http: gives ws:); "" for a page of no host.
    static std::string page_socket_url(const std::string& page, const std::string& path);

    // Before a seat. Each connects and asks; the answer arrives in update().
    void create_room();
    void join_room(const std::string& typed_code);
    // A room kept from an earlier run (or an earlier drop): rejoins it.
    bool has_saved_room() const;
    void rejoin_saved();

    // The host, in the lobby.
    void seat_computer(int seat, int level);
    void start_match();
    // The seat on turn, in the match.
    void roll();
    void move(int pawn);
    void emote(const std::string& emote);
    void hand_over(int seat, int level);
    // Gives the seat up and forgets the room.
    void leave();

    // Faults, for tests and the player's own "try again": drop() loses the
    // connection as a network would (the seat goes away and the session
    // rejoins by itself); go_offline() loses it and stays away until
    // come_online().
    void drop();
    void go_offline();
    void come_online();

    // Each frame: what arrived, and the timers of reconnecting and half-open links.
    void update();

    Link link() const { return link_; }
    const RoomView& room() const { return room_; }
    // The last refusal of the server (its `code`: "no_room", "room_full", ...), "" when none.
    const std::string& refusal() const { return refusal_; }
    // Why the last connection failed, in English, for the log.
    const std::string& failure() const { return failure_; }
    // The check of every roll against the seed, once the match has ended.
    const std::optional<DiceCheck>& dice_check() const { return dice_check_; }
    long long last_event() const { return last_event_; }

    // Called for each new event in order (after the view has applied it), and
    // after a snapshot replaced the view.
    std::function<void(const nlohmann::json& event)> on_event;
    std::function<void()> on_snapshot;

    // The room for a state dump.
    nlohmann::json dump() const;

    // A code as the player typed it, upper-cased, spaces and dashes dropped;
    // nothing unless it is six characters of the protocol's alphabet.
    static std::optional<std::string> normalise_code(const std::string& typed);
    static constexpr std::string_view kCodeAlphabet = online::kCodeAlphabet;

private:
    enum class Asking { Nothing, Create, Join, Rejoin };

    void connect(Asking asking);
    void opened();
    void received(const std::string& text);
    void lost(const std::string& why);
    void schedule_reconnect();
    // `answer`: the types of message that answer this one (with its id, where it has one); none: no answer is awaited.
    void send_raw(const nlohmann::json& message, std::vector<std::string> answer = {});
    void command(nlohmann::json message);
    void handle_event(const nlohmann::json& event);
    void handle_rejoined(const nlohmann::json& message);
    void check_dice();
    void forget_room();
    void save();
    void load();

    engine::Engine& engine_;
    std::unique_ptr<engine::WebSocket> socket_;
    Link link_ = Link::Offline;
    Asking asking_ = Asking::Nothing;
    bool offline_by_choice_ = false;
    std::string join_code_;
    RoomView room_;
    std::string token_;
    long long command_id_ = 0;      // the last id given to a command
    long long last_event_ = 0;
    bool sync_asked_ = false;
    int events_since_save_ = 0;
    struct Pending { long long id; std::string text; bool retried; };
    std::deque<Pending> pending_;
    int reconnect_tries_ = 0;
    double reconnect_at_ = -1;      // engine clock seconds, -1: none due
    double last_heard_ = 0;
    std::string refusal_;
    std::string failure_;
    std::optional<DiceCheck> dice_check_;
};

// The session of the running program, kept with its engine, with the
// component that drives it on the engine's overlay.
OnlineSession& online_session(engine::Engine& engine);
// The session if one was made in this run (Play Online was opened), else none.
OnlineSession* running_online_session(engine::Engine& engine);

}  // namespace online_play
