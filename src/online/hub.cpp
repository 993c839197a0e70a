/*
 * Runs the online rooms: it takes in connections, their messages and the passing of time, and
 * queues the texts to send and the connections to close in Output. A message goes through
 * received() to seated(), which checks it against the room and, for play, goes on to roll() or
 * move(); what happens is then told through emit(), which numbers, stores, applies and sends one
 * event. tick() supplies what no message does: time-outs, computer moves, heartbeats and the
 * closing of rooms. A seat and its connection point at each other through Seat::conn and
 * Conn::room and seat, so both sides have to change together. restore() rebuilds a room by
 * applying its stored events again.
 */
#include "online/hub.h"

#include <algorithm>

#include "rules/final_places.h"

namespace online {

namespace {

// The English line beside each error code, for logs; clients show their own text.
std::string_view message_for(std::string_view code) {
    static constexpr std::pair<std::string_view, std::string_view> kMessages[] = {
        {"no_room", "There is no room with that code."},
        {"room_full", "The room's four seats are taken."},
        {"started", "The match has begun: only its seats may rejoin."},
        {"rate_limited", "Too many attempts to join from this address: wait a little."},
        {"bad_token", "That token holds no seat of this room."},
        {"seat_handed", "The seat was handed to the computer."},
        {"already_seated", "This connection already holds a seat."},
        {"not_seated", "This connection holds no seat: create, join or rejoin first."},
        {"not_host", "Only the host may do that."},
        {"seat_taken", "A person sits there."},
        {"not_enough_people", "A match needs two to four people."},
        {"not_in_lobby", "The match has begun."},
        {"not_in_match", "There is no match under way."},
        {"match_over", "The match is over."},
        {"not_your_turn", "It is not your seat's turn."},
        {"cannot_roll", "The seat has rolled already."},
        {"cannot_move", "There is no roll to move with."},
        {"illegal_move", "That pawn cannot walk the face rolled."},
        {"too_fast", "One emote every three seconds."},
        {"not_away", "The seat is not away."},
        {"hold", "The seat is held for two minutes after it went away."},
        {"stale", "A later command of this seat has been answered already."},
    };
    for (const auto& [c, m] : kMessages)
        if (c == code) return m;
    // An unlisted code serves as its own text. The result may then point into the caller's string,
    // so it must be used while that string lives.
    return code;
}

std::string seat_text(int seat) { return std::string(seat_name(seat)); }

}  // namespace

// The store may be null; each use checks for it, and the rooms then live in memory alone.
Hub::Hub(RandomSource& random, Store* store, Limits limits) : random_(random), store_(store), limits_(limits) {}

const Room* Hub::room(const std::string& code) const {
    const auto it = rooms_.find(code);
    return it == rooms_.end() ? nullptr : it->second.get();
}

void Hub::opened(ConnId conn, std::string address, std::int64_t now) {
    Conn c;
    c.address = std::move(address);
    c.last_received = c.last_sent = c.rate_at = c.seatless_since = now;
    // The bucket starts full, so a new connection may send its burst of two seconds' worth at
    // once.
    c.rate_tokens = 2 * limits_.messages_per_second;
    conns_[conn] = std::move(c);
}

bool Hub::seated(ConnId conn) const {
    const auto it = conns_.find(conn);
    return it != conns_.end() && it->second.seat != 0;
}

// Takes a connection out of this hub and returns its address to the caller. One that holds a seat
// is refused, because the seat would go on pointing at it.
std::optional<std::string> Hub::hand_over(ConnId conn) {
    const auto it = conns_.find(conn);
    if (it == conns_.end() || it->second.seat != 0) return std::nullopt;
    std::string address = std::move(it->second.address);
    conns_.erase(it);
    return address;
}

// Anything sent counts as traffic, so it puts off the next ping that tick() would send.
void Hub::send(ConnId conn, std::string text, std::int64_t now, Output& out) {
    if (auto it = conns_.find(conn); it != conns_.end()) it->second.last_sent = now;
    out.sends.emplace_back(conn, std::move(text));
}

// Queues the close and at once does what a lost connection needs. A second close, or the report
// that the connection is gone, then finds nothing and has no effect.
void Hub::close(ConnId conn, int code, std::int64_t now, Output& out) {
    if (!conns_.count(conn)) return;
    out.closes.emplace_back(conn, code);
    closed(conn, now, out);
}

void Hub::closed(ConnId conn, std::int64_t now, Output& out) {
    const auto it = conns_.find(conn);
    if (it == conns_.end()) return;
    // A copy, because erasing the entry on the next line would leave a reference dangling.
    const Conn c = it->second;
    conns_.erase(it);
    if (c.seat == 0) return;
    const auto r = rooms_.find(c.room);
    if (r == rooms_.end() || r->second->phase == Phase::closed) return;
    Room& room = *r->second;
    Seat& s = room.seat(c.seat);
    // The seat may have passed to a newer connection; the end of the old one must not mark its
    // player as away.
    if (s.conn != conn) return;
    // Cleared before the event goes out, so that emit() does not send to the connection that has
    // just gone.
    s.conn = 0;
    if (s.person() && !s.left) emit(room, {{"e", "away"}, {"seat", seat_text(c.seat)}}, "", now, out);
}

// A token bucket for each address, behind a mutex. It gains one attempt per join_refill_ms, in
// fractions, up to join_attempts. With a refill of 10,000 ms, say, 5,000 ms of waiting add half an
// attempt. A refused attempt costs nothing.
bool JoinAttempts::take(const std::string& address, const Limits& limits, std::int64_t now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto [it, fresh] = buckets_.try_emplace(address);
    Bucket& b = it->second;
    if (fresh) {
        b.at = now;
        b.tokens = limits.join_attempts;
    }
    b.tokens = std::min(limits.join_attempts, b.tokens + static_cast<double>(now - b.at) / static_cast<double>(limits.join_refill_ms));
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

// An address unused for a minute is dropped. If it comes back, take() treats it as new and gives
// it a full bucket.
void JoinAttempts::sweep(std::int64_t now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(buckets_, [now](const auto& entry) { return now - entry.second.at >= 60'000; });
}

bool Hub::take_join_attempt(const std::string& address, std::int64_t now) { return join_attempts_->take(address, limits_, now); }

void Hub::received(ConnId conn, std::string_view text, std::int64_t now, Output& out) {
    const auto it = conns_.find(conn);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    // Set before the checks, so that even a refused message shows the connection is alive.
    c.last_received = now;
    // At most so many messages a second, a burst of twice as many.
    c.rate_tokens = std::min(2 * limits_.messages_per_second,
                             c.rate_tokens + static_cast<double>(now - c.rate_at) * limits_.messages_per_second / 1000.0);
    c.rate_at = now;
    // With a limit of 10 messages a second, for example, the bucket holds 20 and 100 ms bring back
    // one. The check comes before parsing, so a flood costs little work. After close() the
    // reference c is no longer valid, hence the immediate return.
    if (c.rate_tokens < 1) return close(conn, kClosePolicy, now, out);
    c.rate_tokens -= 1;
    if (text.size() > kMaxClientMessage) return close(conn, kCloseTooBig, now, out);

    ReadError error;
    const std::optional<Command> command = read_command(text, error);
    if (!command) {
        // The error is queued before a possible close, so the client is told why. A wrong version
        // ends the connection at once, other unreadable messages at the third; the count is not
        // reset by good ones in between.
        send(conn, error_text(error.id, error.code, error.message), now, out);
        if (error.code == "version") return close(conn, kCloseVersion, now, out);
        if (++c.bad_messages >= 3) return close(conn, kClosePolicy, now, out);
        return;
    }
    const Command& cmd = *command;
    switch (cmd.type) {
        case CommandType::ping:
            return send(conn, Json({{"t", "pong"}, {"ts", cmd.ts}}).dump(), now, out);
        case CommandType::pong:
            return;
        case CommandType::create:
        case CommandType::join:
        case CommandType::rejoin:
            // Asked before an attempt is taken, so a seated client's mistake does not use up its
            // address's attempts. Creating a room draws on the same attempts as joining one.
            if (c.seat != 0) return send(conn, error_text(cmd.id, "already_seated", message_for("already_seated")), now, out);
            if (!take_join_attempt(c.address, now))
                return send(conn, error_text(cmd.id, "rate_limited", message_for("rate_limited")), now, out);
            if (cmd.type == CommandType::create) return create(conn, cmd, now, out);
            if (cmd.type == CommandType::join) return join(conn, cmd, now, out);
            return rejoin(conn, cmd, now, out);
        default:
            break;
    }
    const auto r = rooms_.find(c.room);
    if (c.seat == 0 || r == rooms_.end() || r->second->phase == Phase::closed) {
        // A sync has no command id to answer to, so its error carries none.
        return send(conn, error_text(cmd.type == CommandType::sync ? std::nullopt : std::optional(cmd.id), "not_seated",
                                     message_for("not_seated")),
                    now, out);
    }
    Room& room = *r->second;
    const int seat = c.seat;
    // Handled ahead of the repeat check below, which needs an id. It changes nothing in the room,
    // so repeating it does no harm.
    if (cmd.type == CommandType::sync) return catch_up(conn, room, seat, std::nullopt, cmd.last_event, now, out);
    Seat& s = room.seat(seat);
    // A command sent again is answered again and applied once; one overtaken by a later one, never.
    if (cmd.id == s.last_command) {
        // A stored ack is written anew with its flag set to true, while a stored error goes back
        // word for word. The test looks at the text's beginning, so it depends on "t" being the
        // first key of an ack.
        const bool was_ack = s.last_answer.rfind(R"({"t":"ack")", 0) == 0;
        return send(conn, was_ack ? ack_text(cmd.id, true) : s.last_answer, now, out);
    }
    if (cmd.id < s.last_command) return send(conn, error_text(cmd.id, "stale", message_for("stale")), now, out);
    // An empty code means success. The events of the command are queued while it runs, so the
    // client gets them ahead of the ack.
    const std::string code = seated(room, seat, conn, cmd, now, out);
    answer(room, seat, conn, cmd.id, code.empty() ? ack_text(cmd.id, false) : error_text(cmd.id, code, message_for(code)), now,
           out);
}

void Hub::answer(Room& room, int seat, ConnId conn, std::int64_t id, std::string text, std::int64_t now, Output& out) {
    Seat& s = room.seat(seat);
    if (s.person()) {
        // Kept before it is sent, so that a client which never got the answer can repeat the
        // command without it being applied twice. A command that ends the person's hold on the
        // seat leaves nothing to remember.
        s.last_command = id;
        s.last_answer = text;
        if (store_) store_->answer({room.code, seat, id, text});
    }
    send(conn, std::move(text), now, out);
}

// Stores the event, applies it to the room, then sends it to the connected seats. The secret, such
// as a token's hash or the seed, goes to the store and to apply() but not into the text the
// clients get.
void Hub::emit(Room& room, Json event, const std::string& secret, std::int64_t now, Output& out) {
    Json full = {{"t", "event"}, {"n", room.last_event + 1}};
    for (auto& [key, value] : event.items()) full[key] = std::move(value);
    std::string text = full.dump();
    // The number is read here while last_event is still the previous one, which is why storing
    // comes before apply().
    if (store_) store_->event({room.code, room.last_event + 1, now, text, secret});
    room.apply(full, secret, now);
    // The seats are read after apply(). A connection that is not yet, or no longer, set on its
    // seat gets nothing from here; join(), leave and closed() count on that.
    for (const Seat& s : room.seats)
        if (s.conn) send(s.conn, text, now, out);
    // Keeps the newest kMaxGap texts with no number left out, which is what lets catch_up() work
    // out an index from an event's number. Moving the text is fine here because it has had its
    // last use.
    room.recent.push_back(std::move(text));
    if (room.recent.size() > kMaxGap) room.recent.pop_front();
}

std::string Hub::new_code() {
    for (;;) {
        std::array<std::uint8_t, kCodeLength> bytes{};
        random_.fill(bytes);
        std::string code;
        // Takes the low five bits: a byte of 200 gives 200 & 31 = 8, so symbol 8. Eight byte
        // values fall on each symbol.
        for (std::uint8_t b : bytes) code.push_back(kCodeAlphabet[b & 31]);   // 32 symbols: every one as likely
        // Draws again when the code is in use here or when owns_ is set and turns it down.
        if (!rooms_.count(code) && (!owns_ || owns_(code))) return code;
    }
}

void Hub::create(ConnId conn, const Command& c, std::int64_t now, Output& out) {
    const std::string code = new_code();
    Room& room = *rooms_.emplace(code, std::make_unique<Room>(code)).first->second;
    std::array<std::uint8_t, 16> token{};
    random_.fill(token);
    // The welcome is the one message that carries the token itself; the event below takes its hash
    // along as the secret.
    const std::string welcome =
        Json({{"t", "welcome"}, {"id", c.id}, {"code", code}, {"seat", "red"}, {"token", to_hex(token)}}).dump();
    send(conn, welcome, now, out);
    emit(room, {{"e", "joined"}, {"seat", "red"}, {"name", c.name}, {"avatar", c.avatar}}, to_hex(sha256(token)), now, out);
    Seat& s = room.seat(1);
    // The connection is set after the event, so emit() has not sent it here. The newest kept text
    // is therefore sent by hand just below, and the creator gets it exactly once.
    s.conn = conn;
    conns_[conn].room = code;
    conns_[conn].seat = 1;
    send(conn, room.recent.back(), now, out);
    remember_seating(room, 1, c.id);
}

void Hub::remember_seating(Room& room, int seat, std::int64_t id) {
    // The seat's counter starts at its create or join. What is kept is an ack, not
    // the welcome: the token is never stored in the clear.
    Seat& s = room.seat(seat);
    s.last_command = id;
    s.last_answer = ack_text(id, false);
    if (store_) store_->answer({room.code, seat, id, s.last_answer});
}

void Hub::join(ConnId conn, const Command& c, std::int64_t now, Output& out) {
    const auto it = rooms_.find(c.code);
    if (it == rooms_.end() || it->second->phase == Phase::closed)
        return send(conn, error_text(c.id, "no_room", message_for("no_room")), now, out);
    Room& room = *it->second;
    // Order matters for the answer: a room under way says "started" even when its seats are also
    // full. A free seat of 0 means there is none.
    if (room.phase != Phase::lobby) return send(conn, error_text(c.id, "started", message_for("started")), now, out);
    const int seat = room.free_seat();
    if (seat == 0) return send(conn, error_text(c.id, "room_full", message_for("room_full")), now, out);
    std::array<std::uint8_t, 16> token{};
    random_.fill(token);
    const std::string welcome =
        Json({{"t", "welcome"}, {"id", c.id}, {"code", room.code}, {"seat", seat_text(seat)}, {"token", to_hex(token)}}).dump();
    send(conn, welcome, now, out);
    // A last event of 0 forces a snapshot. It shows the room before the newcomer sits down, and
    // the joined event with the next number follows, so the client's numbering has no gap.
    catch_up(conn, room, seat, c.id, 0, now, out);
    emit(room, {{"e", "joined"}, {"seat", seat_text(seat)}, {"name", c.name}, {"avatar", c.avatar}}, to_hex(sha256(token)), now,
         out);
    Seat& s = room.seat(seat);
    s.conn = conn;
    conns_[conn].room = room.code;
    conns_[conn].seat = seat;
    send(conn, room.recent.back(), now, out);
    remember_seating(room, seat, c.id);
}

void Hub::rejoin(ConnId conn, const Command& c, std::int64_t now, Output& out) {
    const auto it = rooms_.find(c.code);
    if (it == rooms_.end() || it->second->phase == Phase::closed)
        return send(conn, error_text(c.id, "no_room", message_for("no_room")), now, out);
    Room& room = *it->second;
    const auto token = from_hex<16>(c.token);
    // A token that is not 16 bytes of hex still goes through the same comparisons, but the test of
    // token keeps it from being given a seat.
    const Digest hash = token ? sha256(*token) : Digest{};
    // Every seat is compared, in constant time, whichever matches.
    int seat = 0;
    for (int id = 1; id <= 4; ++id)
        if (same_digest(hash, room.seat(id).token_hash) && room.seat(id).person() && token) seat = id;
    if (seat == 0) {
        bool handed = false;
        // Also compares with all the hashes of seats handed to the computer, so that a player who
        // came back too late is told so and not that the token is wrong. The comparison stands
        // left of the || so that it runs even after a match.
        for (const Digest& d : room.handed) handed = same_digest(hash, d) || handed;
        const char* code = handed && token ? "seat_handed" : "bad_token";
        return send(conn, error_text(c.id, code, message_for(code)), now, out);
    }
    Seat& s = room.seat(seat);
    if (s.conn != 0) {
        // The older connection is removed directly and not through close(), which would tell the
        // room that the player went away although the same player is just taking over.
        const ConnId old = s.conn;
        conns_[old].seat = 0;
        conns_[old].room.clear();
        s.conn = 0;
        out.closes.emplace_back(old, kCloseReplaced);
        conns_.erase(old);
    }
    s.conn = conn;
    conns_[conn].room = room.code;
    conns_[conn].seat = seat;
    // Sent before the back event, which carries the next number, so the client receives the events
    // in order.
    catch_up(conn, room, seat, c.id, c.last_event, now, out);
    if (s.away) emit(room, {{"e", "back"}, {"seat", seat_text(seat)}}, "", now, out);
}

void Hub::catch_up(ConnId conn, Room& room, int seat, std::optional<std::int64_t> id, std::int64_t last_event,
                   std::int64_t now, Output& out) {
    const Seat& s = room.seat(seat);
    // With last_event at 50 and ten texts kept, the first kept is 41.
    const std::int64_t first_kept = room.last_event - static_cast<std::int64_t>(room.recent.size()) + 1;
    Json head = {{"t", "resumed"}};
    if (id) head["id"] = *id;
    head["seat"] = seat_text(seat);
    head["last_command"] = s.last_command;
    // In that example a client that last saw 40 gets events 41 to 50, and one that saw 50 gets an
    // empty list. One that saw 39, or claims a number beyond 50, gets a snapshot, as the kept
    // texts cannot bridge the gap.
    if (last_event >= 1 && last_event <= room.last_event && last_event + 1 >= first_kept) {
        // The gap, as the events' own texts.
        head["events"] = Json::array();
        // The text ends with the empty array and the closing brace. Cutting both off leaves the
        // array open for the stored texts, which go in as they are without being parsed again.
        // This needs "events" to stay the last key of head.
        std::string text = head.dump();
        text.pop_back();   // "]}"
        text.pop_back();
        bool first = true;
        for (std::int64_t n = last_event + 1; n <= room.last_event; ++n) {
            if (!first) text += ',';
            text += room.recent[static_cast<std::size_t>(n - first_kept)];
            first = false;
        }
        text += "]}";
        return send(conn, std::move(text), now, out);
    }
    Json snapshot = {{"t", "snapshot"}};
    if (id) snapshot["id"] = *id;
    snapshot["seat"] = seat_text(seat);
    snapshot["last_command"] = s.last_command;
    snapshot["last_event"] = room.last_event;
    snapshot["room"] = room.snapshot(now);
    send(conn, snapshot.dump(), now, out);
}

// Carries out a command from someone who holds a seat and returns an error code, or an empty
// string when it is done. The checks come before the first change, so a refused command leaves the
// room as it was.
std::string Hub::seated(Room& room, int seat, ConnId conn, const Command& c, std::int64_t now, Output& out) {
    Seat& s = room.seat(seat);
    const bool is_host = room.host == seat;
    switch (c.type) {
        case CommandType::seat_computer: {
            if (!is_host) return "not_host";
            if (room.phase != Phase::lobby) return "not_in_lobby";
            const Seat& target = room.seat(c.seat);
            if (target.person()) return "seat_taken";
            // Asking for what is already so, an empty seat left empty or a computer at the same
            // level, is acknowledged without an event.
            if (target.kind == SeatKind::empty && c.level == 0) return "";
            if (target.kind == SeatKind::computer && target.level == c.level) return "";
            emit(room, {{"e", "computer"}, {"seat", seat_text(c.seat)}, {"level", c.level}}, "", now, out);
            return "";
        }
        case CommandType::start: {
            if (!is_host) return "not_host";
            if (room.phase != Phase::lobby) return "not_in_lobby";
            // Computers do not count here: one person with three computers cannot start.
            if (room.persons() < 2) return "not_enough_people";
            // The host's seat rolls first; the turn goes up the seat ids from it.
            Json seats = Json::array();
            // With the host on seat 3 the order is 3, 4, 1, 2. Empty seats are left out of the
            // list.
            for (int k = 0; k < 4; ++k) {
                const int id = (room.host - 1 + k) % 4 + 1;
                const Seat& t = room.seat(id);
                if (t.kind == SeatKind::person)
                    seats.push_back({{"seat", seat_text(id)}, {"kind", "person"}, {"name", t.name}, {"avatar", t.avatar}});
                else if (t.kind == SeatKind::computer)
                    seats.push_back({{"seat", seat_text(id)}, {"kind", "computer"}, {"level", t.level}});
            }
            Seed seed{};
            random_.fill(seed);
            // The clients see just the commitment. The seed travels as the secret, so the stored
            // event holds what the later rolls are worked out from, also after a restart.
            emit(room,
                 {{"e", "started"}, {"seats", std::move(seats)}, {"commitment", to_hex(commitment(seed))},
                  {"turn_seconds", kTurnMs / 1000}, {"hold_seconds", kHoldMs / 1000}},
                 to_hex(seed), now, out);
            next_turn(room, now, out);
            return "";
        }
        case CommandType::leave: {
            // The seat lets go of the connection first. The leaver then does not get the left
            // event, and is not disconnected if the room closes below, so the ack can still reach
            // it and it may take another seat.
            s.conn = 0;
            conns_[conn].seat = 0;
            conns_[conn].room.clear();
            conns_[conn].seatless_since = now;
            emit(room, {{"e", "left"}, {"seat", seat_text(seat)}}, "", now, out);
            // An empty lobby goes at once. In a match the room stays, and tick_room() decides when
            // nobody has been there for long enough.
            if (room.phase == Phase::lobby && room.persons() == 0) close_room(room, "empty", now, out);
            else if (is_host) pass_host(room, now, out);
            return "";
        }
        case CommandType::roll:
            if (room.phase == Phase::lobby) return "not_in_match";
            if (room.phase != Phase::match) return "match_over";
            if (room.match.turn != seat) return "not_your_turn";
            if (room.stage != Stage::roll) return "cannot_roll";
            roll(room, false, now, out);
            return "";
        case CommandType::move:
            if (room.phase == Phase::lobby) return "not_in_match";
            if (room.phase != Phase::match) return "match_over";
            if (room.match.turn != seat) return "not_your_turn";
            if (room.stage != Stage::move) return "cannot_move";
            // The pawn comes from the client, so it is checked against the rules with the face
            // rolled before move() relies on it.
            if (!rules::may_move(room.match, c.pawn, room.face)) return "illegal_move";
            move(room, c.pawn, "player", now, out);
            return "";
        case CommandType::emote:
            if (now - s.last_emote < kEmoteGapMs) return "too_fast";
            s.last_emote = now;
            emit(room, {{"e", "emote"}, {"seat", seat_text(seat)}, {"emote", c.emote}}, "", now, out);
            return "";
        case CommandType::hand_over: {
            if (!is_host) return "not_host";
            if (room.phase == Phase::lobby) return "not_in_match";
            if (room.phase != Phase::match) return "match_over";
            const Seat& target = room.seat(c.seat);
            if (!target.person() || !(target.away || target.left)) return "not_away";
            // A player who left for good can be replaced at once; one who is merely away keeps the
            // seat until kHoldMs have passed since away_since.
            if (!target.left && now - target.away_since < kHoldMs) return "hold";
            emit(room, {{"e", "computer"}, {"seat", seat_text(c.seat)}, {"level", c.level}}, "", now, out);
            return "";
        }
        default:
            return "bad_message";
    }
}

// Announces the turn and does not choose it: room.match.turn must already be the next seat, which
// is why the events of the roll or move go out first.
void Hub::next_turn(Room& room, std::int64_t now, Output& out) {
    emit(room, {{"e", "turn"}, {"seat", seat_text(room.match.turn)}, {"seconds", kTurnMs / 1000}}, "", now, out);
}

void Hub::roll(Room& room, bool by_timer, std::int64_t now, Output& out) {
    // Read before the event is applied, because a lost roll may pass the turn on, and lost_turn
    // must still name the seat that rolled.
    const int seat = room.match.turn;
    // Rolls are counted from 1 over the whole match: after 12 kept rolls this is roll 13. The
    // number is published with the face so that a player can work it out again.
    const auto number = static_cast<std::int64_t>(room.rolls.size()) + 1;
    const int face = face_of_roll(room.seed, static_cast<std::uint64_t>(number));
    emit(room, {{"e", "rolled"}, {"seat", seat_text(seat)}, {"roll", number}, {"face", face}, {"timer", by_timer}}, "", now,
         out);
    // Taken after emit(), since applying the roll is what works out the result, and copied because
    // the events below change the room further.
    const rules::RollResult r = room.last_roll;
    if (r.lost) {
        emit(room, {{"e", "lost_turn"}, {"seat", seat_text(seat)}, {"reason", r.three_sixes ? "three_sixes" : "no_move"}}, "",
             now, out);
        return next_turn(room, now, out);
    }
    // A time-out's roll makes the time-out's move; a roll with one sensible move makes it.
    if (by_timer) return move(room, r.forced, "timer", now, out);
    // A negative value means there is a real choice, so nothing happens until the player moves or
    // the deadline passes. The timer's case stands first so that its move is marked "timer" even
    // if it was the sole one.
    if (r.automatic >= 0) return move(room, r.automatic, "auto", now, out);
}

void Hub::move(Room& room, int pawn, const char* by, std::int64_t now, Output& out) {
    // The move is tried on a copy to learn its outcome. The room's own match changes when emit()
    // applies the event, the same way as in restore(), so a live room and a rebuilt one go through
    // the same steps.
    rules::Match after = room.match;
    const rules::MoveResult r = rules::move(after, pawn, room.face);
    Json e = {{"e", "moved"}, {"seat", seat_text(r.seat)}, {"pawn", pawn}, {"from", r.from}, {"to", r.to}, {"by", by}};
    if (r.captured_seat) e["captured"] = {{"seat", seat_text(r.captured_seat)}, {"pawn", r.captured_pawn}};
    emit(room, std::move(e), "", now, out);
    if (r.place) emit(room, {{"e", "finished"}, {"seat", seat_text(r.seat)}, {"place", r.place}}, "", now, out);
    // As long as the match goes on the next seat is announced; otherwise the final places are
    // worked out below.
    if (!r.over) return next_turn(room, now, out);
    // Read from the room and not from the copy; the moved event has been applied by now, so the
    // last move counts.
    std::array<int, 4> progress{};
    for (int id = 1; id <= 4; ++id) progress[static_cast<std::size_t>(id - 1)] = room.match.progress(id);
    Json places = Json::array(), faces = Json::object();
    for (const rules::FinalPlace& p : rules::final_places(room.match.win, progress, room.match.turn_order))
        places.push_back({{"seat", seat_text(p.player_id)}, {"place", p.place}});
    for (int id : room.match.turn_order) faces[seat_text(id)] = room.seat(id).faces;
    // The seed is made public here, when no roll is left that it could give away. Players can now
    // check it against the commitment.
    emit(room, {{"e", "ended"}, {"places", std::move(places)}, {"seed", to_hex(room.seed)}, {"faces", std::move(faces)}}, "",
         now, out);
}

void Hub::pass_host(Room& room, std::int64_t now, Output& out) {
    // A result of 0 means nobody is present; the host then stays as it is. Comparing with the
    // present host keeps tick_room(), which may ask on each tick, from repeating the event.
    const int next = room.first_present();
    if (next != 0 && next != room.host) emit(room, {{"e", "host"}, {"seat", seat_text(next)}}, "", now, out);
}

void Hub::close_room(Room& room, const char* reason, std::int64_t now, Output& out) {
    // Goes out while the seats still have their connections, so the clients read the reason before
    // they are disconnected.
    emit(room, {{"e", "closed"}, {"reason", reason}}, "", now, out);
    for (Seat& s : room.seats) {
        if (!s.conn) continue;
        const ConnId conn = s.conn;
        // Both directions are undone before the connection is erased, so its later end is not
        // taken for a player going away. The room object itself stays in rooms_ until tick()
        // removes it, because callers still hold a reference to it.
        s.conn = 0;
        conns_[conn].seat = 0;
        conns_[conn].room.clear();
        out.closes.emplace_back(conn, kCloseNormal);
        conns_.erase(conn);
    }
    if (store_) store_->room_closed(room.code);
}

void Hub::tick(std::int64_t now, Output& out) {
    // Heartbeats: a ping after 15 s of silence; nothing heard for 45 s is a half-open connection.
    // A connection that takes no seat within 30 s has no business here.
    std::vector<std::pair<ConnId, int>> ending;
    // Connections to close are just collected here: close() erases from conns_, which would break
    // this loop.
    for (auto& [id, c] : conns_) {
        if (now - c.last_received >= kHalfOpenMs) ending.emplace_back(id, kCloseHalfOpen);
        else if (c.seat == 0 && now - c.seatless_since >= kSeatlessMs) ending.emplace_back(id, kClosePolicy);
        else if (now - c.last_sent >= kPingAfterMs) send(id, Json({{"t", "ping"}, {"ts", now}}).dump(), now, out);
    }
    for (const auto& [id, code] : ending) close(id, code, now, out);
    for (auto& [code, room] : rooms_) tick_room(*room, now, out);
    // Closed rooms are removed after the loop, for the same reason.
    std::erase_if(rooms_, [](const auto& entry) { return entry.second->phase == Phase::closed; });
    // Addresses whose bucket is full again are forgotten.
    if (now - last_sweep_ >= 60'000) {
        last_sweep_ = now;
        join_attempts_->sweep(now);
    }
}

void Hub::tick_room(Room& room, std::int64_t now, Output& out) {
    if (room.phase == Phase::closed) return;
    // quiet_since marks when the last present person was gone, with 0 for a room that has someone.
    // It is set once, so later ticks do not push the time on.
    if (room.first_present() == 0) {
        if (room.quiet_since == 0) room.quiet_since = now;
    } else {
        room.quiet_since = 0;
    }
    // True for a seat whose player left, or has been away for the whole hold time; until then a
    // lost connection costs neither the lobby seat nor the host's part.
    const auto held_out = [&](const Seat& s) { return s.left || (s.away && now - s.away_since >= kHoldMs); };
    if (room.phase == Phase::lobby) {
        // The lobby frees such seats itself, so the check for an empty room comes after it.
        for (int id = 1; id <= 4; ++id)
            if (room.seat(id).person() && held_out(room.seat(id))) emit(room, {{"e", "left"}, {"seat", seat_text(id)}}, "", now, out);
        if (room.persons() == 0) return close_room(room, "empty", now, out);
        if (!room.seat(room.host).person() || held_out(room.seat(room.host))) pass_host(room, now, out);
        return;
    }
    if (room.phase == Phase::ended) {
        // Kept a while for those coming back to see the end; at once gone when everyone has left it.
        bool everyone_left = true;
        // Computer seats do not keep an ended room open.
        for (const Seat& s : room.seats) everyone_left = everyone_left && (!s.person() || s.left);
        if (everyone_left || now - room.ended_at >= kEndedRoomMs) close_room(room, "ended", now, out);
        return;
    }
    // (A host's seat handed to the computer hands the host's part on too.)
    if (!room.seat(room.host).person() || held_out(room.seat(room.host))) pass_host(room, now, out);
    // A match without anyone present plays on by computer and timer until kEmptyRoomMs have
    // passed.
    if (room.quiet_since != 0 && now - room.quiet_since >= kEmptyRoomMs) return close_room(room, "empty", now, out);
    if (room.on_turn_is_computer() && now >= room.computer_due) {
        // One tick makes one step: the computer rolls now and, unless the roll already settled its
        // move, chooses a pawn on a later tick.
        if (room.stage == Stage::roll) return roll(room, false, now, out);
        const int level = room.seat(room.match.turn).level;
        return move(room, computers_.choose(room.match, room.face, level), "computer", now, out);
    }
    // A seat that has not rolled gets both roll and move from the timer. One that has rolled keeps
    // its face and gets the forced move worked out with that roll.
    if (now >= room.turn_deadline) {
        if (room.stage == Stage::roll) return roll(room, true, now, out);
        return move(room, room.last_roll.forced, "timer", now, out);
    }
}

void Hub::restore(const std::string& code, const std::vector<StoredEvent>& events, const std::vector<StoredAnswer>& answers,
                  std::int64_t now, Output& out) {
    auto room = std::make_unique<Room>(code);
    for (const StoredEvent& e : events) {
        // Applied with the time it first happened, so clocks such as the hold time count from then
        // and not from the restart.
        room->apply(Json::parse(e.body), e.secret, e.at);
        // Refills the kept texts too, so a returning client can still be sent just the events it
        // missed.
        room->recent.push_back(e.body);
        if (room->recent.size() > kMaxGap) room->recent.pop_front();
    }
    if (room->phase == Phase::closed) return;
    for (const StoredAnswer& a : answers) {
        // Answers for seat numbers out of range, or for seats no longer held by a person, are
        // skipped. If a seat has several, the last in the list stands.
        if (a.seat < 1 || a.seat > 4 || !room->seat(a.seat).person()) continue;
        room->seat(a.seat).last_command = a.id;
        room->seat(a.seat).last_answer = a.answer;
    }
    Room& r = *rooms_.emplace(code, std::move(room)).first->second;
    // Nobody is connected to a server that has just started; the turn on hand starts afresh.
    for (int id = 1; id <= 4; ++id)
        if (r.seat(id).person() && !r.seat(id).away) emit(r, {{"e", "away"}, {"seat", seat_text(id)}}, "", now, out);
    if (r.phase == Phase::match) {
        // The stored turn's deadline may be long past; without a new one the first tick could play
        // the move before the player had a chance to come back.
        r.turn_deadline = now + kTurnMs;
        r.computer_due = now + kComputerThinkMs;
    }
}

}  // namespace online
