#pragma once
// What a device knows of its online room: the seats, and the match as the
// server's events and snapshots told it. Plain values; the session keeps it
// up to date and the screens draw it.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace online_play {

inline constexpr int kSeats = 4;
// The seats as the protocol names them, red, green, yellow, blue: player ids 1 to 4.
inline constexpr std::array<const char*, kSeats> kSeatNames = {"red", "green", "yellow", "blue"};
// The index (0..3) of a seat's name; nothing for any other text.
std::optional<int> seat_index(const std::string& name);

struct SeatView {
    enum class Kind { Empty, Person, Computer } kind = Kind::Empty;
    std::string name;
    std::string avatar;
    int level = 0;        // a computer's
    bool away = false;    // a person whose connection was lost
    bool left = false;    // a person who gave the seat up in the match
};

struct MatchView {
    std::string commitment;                 // SHA-256 of the secret seed, as published at the start
    int turn = -1;                          // the seat on turn
    bool rolled = false;                    // the seat on turn has rolled `face` and chooses a pawn
    int face = 0;
    int turn_seconds = 60;
    int hold_seconds = 120;
    std::array<std::array<int, 4>, kSeats> pawns{};   // totals, 0 base .. 57 home
    std::array<bool, kSeats> playing{};     // seats in the match
    std::vector<std::pair<int, int>> places;   // (seat, place), first place first
    std::map<long long, int> rolls;         // roll number -> face, every roll seen or told
    std::map<long long, int> roll_seats;    // roll number -> the seat that rolled (of those seen)
    std::string seed;                       // revealed at the end
    std::array<std::array<int, 6>, kSeats> faces{};   // the server's count of each seat's faces, at the end
};

struct RoomView {
    enum class Phase { None, Lobby, Match, Ended, Closed } phase = Phase::None;
    std::string code;
    int seat = -1;    // this device's seat
    int host = -1;
    std::array<SeatView, kSeats> seats{};
    MatchView match;

    bool is_host() const { return seat >= 0 && seat == host; }
    int people() const;

    // Applies one event's body (`e` and its fields); false when it is not one
    // this view understands or its fields are not as the protocol has them.
    bool apply_event(const nlohmann::json& event);
    // Replaces the view with a snapshot's `room`; false when it is malformed.
    bool apply_snapshot(const nlohmann::json& room);

    nlohmann::json to_json() const;
};

const char* phase_name(RoomView::Phase phase);

}  // namespace online_play
