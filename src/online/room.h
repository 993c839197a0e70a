#pragma once
// One room's state, changed only by its events: the lobby's seats, the host,
// the match (the rules library's), whose seats are away, the dice rolled.
// Live play and a replay of the stored log go through the same apply(), so a
// room read back from its log stands exactly where it stood.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/dice.h"
#include "online/protocol.h"
#include "rules/match_rules.h"

namespace online {

using Json = nlohmann::ordered_json;
using ConnId = std::uint64_t;

enum class Phase { lobby, match, ended, closed };
enum class SeatKind { empty, person, computer };
enum class Stage { roll, move };

struct Seat {
    SeatKind kind = SeatKind::empty;
    std::string name, avatar;
    int level = 0;                 // a computer seat's
    Digest token_hash{};           // SHA-256 of the seat's resume token
    bool away = false;
    bool left = false;             // given up for good (in a match)
    std::int64_t away_since = 0;
    ConnId conn = 0;               // 0: no connection holds the seat
    std::int64_t last_command = 0; // the highest command id answered, and its answer
    std::string last_answer;
    std::int64_t last_emote = INT64_MIN / 2;
    std::array<int, 6> faces{};    // how many of each face the seat rolled

    bool person() const { return kind == SeatKind::person; }
    bool present() const { return person() && conn != 0; }
};

class Room {
public:
    explicit Room(std::string code) : code(std::move(code)) {}

    // The one way the room changes. `secret` is what the event's stored row
    // keeps beside it (a joiner's token hash, the match's seed); `at` its time.
    void apply(const Json& event, const std::string& secret, std::int64_t at);

    // The room as it is after its last event (docs/online-protocol.md, "room").
    Json snapshot(std::int64_t now) const;
    // A client's copy of the room: from a snapshot (the server's "room", after
    // event `last_event`), then kept by apply() of every event that follows, as
    // the server keeps its own. The secrets stay the server's.
    void load_snapshot(const Json& room, std::int64_t last_event, std::int64_t now);

    int persons() const;
    int free_seat() const;         // the first free seat in the joining order (red, yellow, green, blue); 0: none
    int first_present() const;     // the first seat whose person is connected; 0: none
    bool on_turn_is_computer() const {
        return phase == Phase::match && seats[static_cast<std::size_t>(match.turn - 1)].kind == SeatKind::computer;
    }
    Seat& seat(int id) { return seats[static_cast<std::size_t>(id - 1)]; }
    const Seat& seat(int id) const { return seats[static_cast<std::size_t>(id - 1)]; }

    std::string code;
    Phase phase = Phase::lobby;
    int host = 0;
    std::array<Seat, 4> seats;
    std::vector<Digest> handed;    // the token hashes of seats handed to the computer
    rules::Match match;
    Stage stage = Stage::roll;
    int face = 0;                  // the face rolled, in stage move
    rules::RollResult last_roll;
    std::vector<std::uint8_t> rolls;  // every face, by roll number - 1
    Seed seed{};
    Digest commitment_digest{};
    std::int64_t turn_deadline = 0;
    std::int64_t computer_due = 0;
    std::int64_t ended_at = 0;
    std::int64_t quiet_since = 0;  // since when no person is connected (0: someone is)
    std::int64_t last_event = 0;
    std::deque<std::string> recent;   // the texts of the last kMaxGap events
};

// The check of a match's dice at its end: the rolls a client saw (roll number,
// face) that the revealed seed does not give, and 0 first when the seed is not
// the one committed to at the start. Empty: "Dice checked: every roll matches
// the published seed".
std::vector<std::int64_t> rolls_not_matching(const Seed& seed, const Digest& published,
                                             const std::vector<std::pair<std::int64_t, int>>& seen);

}  // namespace online
