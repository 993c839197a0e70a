#pragma once
// The online protocol's messages (docs/online-protocol.md): the limits, the
// names of seats and emotes, and the reader of what a client sends, which
// checks every field before anything else looks at it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace online {

inline constexpr int kVersion = 1;
inline constexpr std::size_t kMaxClientMessage = 1024;        // bytes
inline constexpr std::size_t kMaxServerMessage = 64 * 1024;
inline constexpr std::int64_t kMaxInteger = 9007199254740991;  // 2^53 - 1
inline constexpr std::size_t kMaxNameCodePoints = 20;
inline constexpr std::size_t kMaxNameBytes = 80;
inline constexpr int kCodeLength = 6;
inline constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kAvatars = 10;
inline constexpr std::array<std::string_view, 4> kSeatNames{"red", "green", "yellow", "blue"};
inline constexpr std::array<std::string_view, 6> kEmotes{"hello", "good_luck", "well_played", "oops", "wow", "thanks"};

// Times, in milliseconds.
inline constexpr std::int64_t kTurnMs = 60'000;
inline constexpr std::int64_t kHoldMs = 120'000;
inline constexpr std::int64_t kPingAfterMs = 15'000;
inline constexpr std::int64_t kHalfOpenMs = 45'000;
inline constexpr std::int64_t kEmoteGapMs = 3'000;
inline constexpr std::int64_t kSeatlessMs = 30'000;     // a connection holding no seat for this long is closed
inline constexpr std::int64_t kEmptyRoomMs = 30 * 60'000;
inline constexpr std::int64_t kEndedRoomMs = 15 * 60'000;
inline constexpr std::int64_t kComputerThinkMs = 900;   // a computer seat's pause before it acts, as on one device
inline constexpr std::size_t kMaxGap = 200;             // events a rejoin is sent one by one; more: a snapshot

// Close codes.
inline constexpr int kCloseNormal = 1000;
inline constexpr int kClosePolicy = 1008;
inline constexpr int kCloseTooBig = 1009;
inline constexpr int kCloseVersion = 4000;
inline constexpr int kCloseHalfOpen = 4001;
inline constexpr int kCloseReplaced = 4002;

// Seat names by player id (1..4); 0 for a name that is none.
std::string_view seat_name(int seat);
int seat_of(std::string_view name);
bool valid_code(std::string_view code);
bool valid_name(std::string_view name);
bool valid_avatar(std::string_view avatar);
bool valid_emote(std::string_view emote);
bool valid_token(std::string_view token);   // 32 lower-case hex characters

enum class CommandType { create, join, rejoin, seat_computer, start, leave, roll, move, emote, hand_over, ping, pong, sync };

// A client message that passed every check.
struct Command {
    CommandType type{};
    std::int64_t id = 0;          // 0 for ping, pong and sync, which carry none
    std::string code, name, avatar, token, emote;
    int seat = 0;                 // player id, for seat_computer and hand_over
    int level = 0;
    int pawn = 0;
    std::int64_t last_event = 0;  // rejoin, sync
    std::int64_t ts = 0;          // ping, pong
};

struct ReadError {
    std::string code;             // "bad_message", "version", "too_large"
    std::string message;
    std::optional<std::int64_t> id;  // the message's id where it had a usable one
};

// Reads one text frame. Exactly the fields of the message's type, each of its type and range.
std::optional<Command> read_command(std::string_view text, ReadError& error);

// Answers to the sender.
std::string error_text(std::optional<std::int64_t> id, std::string_view code, std::string_view message);
std::string ack_text(std::int64_t id, bool duplicate);

}  // namespace online
