/*
 * Turns one client text frame into a checked Command, or into an error that says why not, and
 * builds the error and ack texts that go back. read_command() parses the JSON, picks the command
 * type from a table, then pulls the fields that type needs through a Fields object, which runs the
 * valid_* checks and keeps the first problem. Its final done() call refuses any field that was not
 * asked for. Nothing here keeps state between calls.
 */
#include "online/protocol.h"

#include <algorithm>

namespace online {

// Seats count from 1, so the index is one less; a number outside 1 to 4 gives an empty text
// instead of reading outside the table.
std::string_view seat_name(int seat) { return seat >= 1 && seat <= 4 ? kSeatNames[static_cast<std::size_t>(seat - 1)] : ""; }

// The inverse of seat_name(). Zero means no such seat, which Fields::seat() relies on to refuse a
// name.
int seat_of(std::string_view name) {
    for (std::size_t k = 0; k < kSeatNames.size(); ++k)
        if (kSeatNames[k] == name) return static_cast<int>(k) + 1;
    return 0;
}

bool valid_code(std::string_view code) {
    return code.size() == kCodeLength &&
           std::all_of(code.begin(), code.end(), [](char c) { return kCodeAlphabet.find(c) != std::string_view::npos; });
}

// Walks the name as UTF-8, decoding each code point by hand. Bytes and code points have separate
// limits, since one code point can take up to four bytes. Spaces are refused at the ends only.
bool valid_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    std::size_t code_points = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length check must come before the inner loop, which reads up to name[i + n - 1].
        // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms.
        if (n == 0 || i + n > name.size() || (n == 2 && c < 0xC2) || (n == 4 && c > 0xF4)) return false;
        // Keeps the lead byte's payload bits; each continuation byte then adds six. For 0xC3 0xA9,
        // 0x03 shifted left by six and joined with 0x29 gives 0xE9.
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(name[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates, beyond U+10FFFF, and control characters.
        if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
        i += n;
        ++code_points;
    }
    return code_points <= kMaxNameCodePoints;
}

bool valid_avatar(std::string_view avatar) {
    // The size test comes first so that index 7 exists. The single last character is the avatar's
    // number, from '0' up, so this form has room for ten avatars at most.
    return avatar.size() == 8 && avatar.substr(0, 7) == "avatar_" && avatar[7] >= '0' && avatar[7] < '0' + kAvatars;
}

bool valid_token(std::string_view token) {
    // Lower-case hex only; the same token in capitals is refused.
    return token.size() == 32 && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool valid_emote(std::string_view emote) { return std::find(kEmotes.begin(), kEmotes.end(), emote) != kEmotes.end(); }

namespace {

using nlohmann::json;

// Checks one object's fields: each asked for once, then done() says whether any other was there.
class Fields {
public:
    // Keeps a reference, so the parsed object must outlive this.
    explicit Fields(const json& object) : object_(object) {}

    // Accepts low to high inclusive and writes out only on success. A number written with a
    // fraction, such as 1.0, is parsed as floating point and refused.
    bool integer(const char* key, std::int64_t low, std::int64_t high, std::int64_t& out) {
        const json* v = take(key);
        if (!v || !v->is_number_integer()) return fail(key, "a whole number");
        // Unsigned values above the signed range are out of range in any case.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxInteger)) return fail(key, "in range");
        const std::int64_t n = v->get<std::int64_t>();
        if (n < low || n > high) return fail(key, "in range");
        out = n;
        return true;
    }
    bool integer(const char* key, int low, int high, int& out) {
        std::int64_t n = 0;
        if (!integer(key, static_cast<std::int64_t>(low), static_cast<std::int64_t>(high), n)) return false;
        // Cannot lose anything: the value already lies between two ints.
        out = static_cast<int>(n);
        return true;
    }
    template <typename Valid>
    bool text(const char* key, Valid&& valid, std::string& out) {
        const json* v = take(key);
        if (!v || !v->is_string()) return fail(key, "a string");
        const std::string& s = v->get_ref<const std::string&>();
        if (!valid(s)) return fail(key, "valid");
        out = s;
        return true;
    }
    bool seat(const char* key, int& out) {
        std::string s;
        if (!text(key, [](const std::string& n) { return seat_of(n) != 0; }, s)) return false;
        out = seat_of(s);
        return true;
    }
    // Compares the number of fields found with the object's size. With "t", "id" and "pawn" asked
    // for, the count is 3, so a fourth key makes it fail. Asking for one key twice would upset the
    // count.
    bool done() {
        if (taken_ != object_.size()) return fail_text("a field this message does not have");
        return ok_;
    }
    const std::string& problem() const { return problem_; }

private:
    const json* take(const char* key) {
        auto it = object_.find(key);
        if (it == object_.end()) return nullptr;
        ++taken_;
        return &*it;
    }
    bool fail(const char* key, const char* wanted) { return fail_text(std::string("\"") + key + "\" must be " + wanted); }
    // Only the first problem is kept. Returns false so that callers can fail in one statement.
    bool fail_text(std::string problem) {
        if (ok_) problem_ = std::move(problem);
        ok_ = false;
        return false;
    }
    const json& object_;
    std::size_t taken_ = 1;   // "t"
    bool ok_ = true;
    std::string problem_;
};

struct TypeName {
    std::string_view name;
    CommandType type;
};
// A type must be listed here to be recognised; read_command() refuses other names before its
// switch.
constexpr TypeName kTypes[] = {
    {"create", CommandType::create}, {"join", CommandType::join},   {"rejoin", CommandType::rejoin},
    {"seat_computer", CommandType::seat_computer}, {"start", CommandType::start}, {"leave", CommandType::leave},
    {"roll", CommandType::roll},     {"move", CommandType::move},   {"emote", CommandType::emote},
    {"hand_over", CommandType::hand_over}, {"ping", CommandType::ping}, {"pong", CommandType::pong},
    {"sync", CommandType::sync},
};

}  // namespace

// Returns the command, or nothing with error filled in. The error carries the command's id
// whenever a usable one could be read.
std::optional<Command> read_command(std::string_view text, ReadError& error) {
    error = {};
    // Checked before parsing, so an oversized text costs no parse, and its error has no id.
    if (text.size() > kMaxClientMessage) {
        error = {"too_large", "a message is at most 1024 bytes", std::nullopt};
        return std::nullopt;
    }
    // The last argument turns exceptions off: malformed text yields a discarded value instead.
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = {"bad_message", "a message is one JSON object", std::nullopt};
        return std::nullopt;
    }
    // The id first, so that an error about any other field can name the command.
    if (auto it = j.find("id"); it != j.end() && it->is_number_integer()) {
        // The library holds non-negative numbers as unsigned, so they are compared as such before
        // conversion to signed. An id of 0 passes here but is dropped by the test for at least 1
        // below.
        const bool in_range = it->is_number_unsigned() ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxInteger)
                                                       : it->get<std::int64_t>() >= 1;
        if (in_range && it->get<std::int64_t>() >= 1) error.id = it->get<std::int64_t>();
    }
    auto t = j.find("t");
    if (t == j.end() || !t->is_string()) {
        error.code = "bad_message";
        error.message = "\"t\" must name the message's type";
        return std::nullopt;
    }
    const std::string& type_name = t->get_ref<const std::string&>();
    const auto type = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const TypeName& k) { return k.name == type_name; });
    if (type == std::end(kTypes)) {
        error.code = "bad_message";
        error.message = "no message is of that type";
        return std::nullopt;
    }
    Command c;
    c.type = type->type;
    Fields f(j);
    // Looks at "v" directly first, so that another version, say 2, gets its own error code rather
    // than "bad_message". A matching one still goes through f.integer(), because done() counts
    // only fields taken that way.
    const auto version = [&] {
        int v = 0;
        const auto it = j.find("v");
        if (it == j.end() || !it->is_number_integer()) return f.integer("v", 1, 1, v);
        if (it->get<std::int64_t>() != kVersion) {
            error.code = "version";
            error.message = "this server speaks version 1";
            return false;
        }
        return f.integer("v", 1, 1, v);
    };
    const auto id = [&] { return f.integer("id", std::int64_t{1}, kMaxInteger, c.id); };
    bool ok = true;
    // Each chain stops at its first failure, so the order of checks decides which problem is
    // reported. Version comes first where it is required.
    switch (c.type) {
        case CommandType::create:
            ok = version() && id() && f.text("name", valid_name, c.name) && f.text("avatar", valid_avatar, c.avatar);
            break;
        case CommandType::join:
            ok = version() && id() && f.text("code", valid_code, c.code) && f.text("name", valid_name, c.name) &&
                 f.text("avatar", valid_avatar, c.avatar);
            break;
        case CommandType::rejoin:
            ok = version() && id() && f.text("code", valid_code, c.code) &&
                 f.text("token", valid_token, c.token) &&
                 f.integer("last_event", std::int64_t{0}, kMaxInteger, c.last_event);
            break;
        case CommandType::seat_computer:
            ok = id() && f.seat("seat", c.seat) && f.integer("level", 0, 3, c.level);
            break;
        case CommandType::start:
        case CommandType::leave:
        case CommandType::roll:
            ok = id();
            break;
        case CommandType::move:
            ok = id() && f.integer("pawn", 0, 3, c.pawn);
            break;
        case CommandType::emote:
            ok = id() && f.text("emote", valid_emote, c.emote);
            break;
        case CommandType::hand_over:
            // Level starts at 1 here, while seat_computer also takes 0.
            ok = id() && f.seat("seat", c.seat) && f.integer("level", 1, 3, c.level);
            break;
        case CommandType::ping:
        case CommandType::pong:
            ok = f.integer("ts", std::int64_t{0}, kMaxInteger, c.ts);
            break;
        case CommandType::sync:
            ok = f.integer("last_event", std::int64_t{0}, kMaxInteger, c.last_event);
            break;
    }
    ok = ok && f.done();
    if (!ok) {
        // A code is already set only when version() refused the number; that error must not be
        // overwritten.
        if (error.code.empty()) {
            error.code = "bad_message";
            error.message = f.problem();
        }
        return std::nullopt;
    }
    return c;
}

// The ordered type keeps the keys as written here. Without an id the field is still sent, as null.
// dump() throws on invalid UTF-8, so code and message must be well formed.
std::string error_text(std::optional<std::int64_t> id, std::string_view code, std::string_view message) {
    nlohmann::ordered_json j = {{"t", "error"}, {"id", nullptr}, {"code", code}, {"message", message}};
    if (id) j["id"] = *id;
    return j.dump();
}

std::string ack_text(std::int64_t id, bool duplicate) {
    nlohmann::ordered_json j = {{"t", "ack"}, {"id", id}};
    // Present only for a repeat: id 7 gives {"t":"ack","id":7}, with "dup":true added at the end
    // for a duplicate.
    if (duplicate) j["dup"] = true;
    return j.dump();
}

}  // namespace online
