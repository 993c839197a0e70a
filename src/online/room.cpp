/*
 * Folds a room's events into its state, writes that state out as JSON and rebuilds a room from
 * such JSON. During a match the stage field says whether a roll or a move comes next, and apply()
 * throws on a turn, roll or move that disagrees with the rules library. snapshot() and
 * load_snapshot() are two halves of one format, so a field or phase word added to one needs its
 * counterpart in the other. A last function compares the rolls seen with the revealed seed.
 */
#include "online/room.h"

#include <stdexcept>

#include "rules/final_places.h"

namespace online {

namespace {

// Gives a player id from 1 to 4. Throwing on 0 matters because seat() indexes with id - 1, so an
// id of 0 would reach outside the array.
int seat_field(const Json& e) {
    const int seat = seat_of(e.at("seat").get<std::string>());
    if (seat == 0) throw std::runtime_error("an event names no seat");
    return seat;
}

const char* phase_name(Phase p) {
    switch (p) {
        case Phase::lobby: return "lobby";
        case Phase::match: return "match";
        case Phase::ended: return "ended";
        case Phase::closed: return "closed";
    }
    return "";
}

}  // namespace

int Room::persons() const {
    int n = 0;
    for (const Seat& s : seats) n += s.person();
    return n;
}

int Room::free_seat() const {
    for (int id : {1, 3, 2, 4})
        if (seat(id).kind == SeatKind::empty) return id;
    return 0;
}

int Room::first_present() const {
    for (int id = 1; id <= 4; ++id)
        if (seat(id).present() && !seat(id).left) return id;
    return 0;
}

void Room::apply(const Json& e, const std::string& secret, std::int64_t at) {
    const std::string kind = e.at("e").get<std::string>();
    last_event = e.at("n").get<std::int64_t>();
    if (kind == "joined") {
        Seat& s = seat(seat_field(e));
        // The reset also clears the seat's connection and last command, so whatever ties a
        // connection to the seat has to do it after this event is applied.
        s = Seat{};
        s.kind = SeatKind::person;
        s.name = e.at("name").get<std::string>();
        s.avatar = e.at("avatar").get<std::string>();
        if (const auto hash = from_hex<32>(secret)) s.token_hash = *hash;
        if (host == 0) host = seat_field(e);
    } else if (kind == "left") {
        Seat& s = seat(seat_field(e));
        // In the lobby the seat becomes free again. Later it has to stay a person's, because the
        // turn order still holds it and snapshots still list it by name.
        if (phase == Phase::lobby) {
            s = Seat{};
        } else {
            s.left = true;
            s.away = true;
            s.away_since = at;
        }
    } else if (kind == "host") {
        host = seat_field(e);
    } else if (kind == "computer") {
        Seat& s = seat(seat_field(e));
        const int level = e.at("level").get<int>();
        // The roll counts belong to the seat, not to who plays it, so they are saved before the
        // reset and given to the computer. The token hash is copied to handed first for the same
        // reason. Level 0 leaves the seat empty.
        const std::array<int, 6> faces = s.faces;
        if (s.person()) handed.push_back(s.token_hash);
        s = Seat{};
        if (level > 0) {
            s.kind = SeatKind::computer;
            s.level = level;
            s.faces = faces;
            // A computer that takes over in the middle of the seat's turn has missed the turn
            // event that sets its pause, so the pause is set here. The turn's deadline stays as it
            // was.
            if (phase == Phase::match && match.turn == seat_field(e)) computer_due = at + kComputerThinkMs;
        }
    } else if (kind == "away") {
        Seat& s = seat(seat_field(e));
        s.away = true;
        s.away_since = at;
    } else if (kind == "back") {
        seat(seat_field(e)).away = false;
        seat(seat_field(e)).left = false;
    } else if (kind == "started") {
        std::vector<int> order;
        for (const Json& s : e.at("seats")) order.push_back(seat_of(s.at("seat").get<std::string>()));
        match = rules::new_match(order, order.front());
        // The server keeps the seed beside the event; a client has the commitment alone.
        if (const auto s = from_hex<32>(secret)) seed = *s;
        if (const auto c = from_hex<32>(e.at("commitment").get<std::string>())) commitment_digest = *c;
        phase = Phase::match;
    } else if (kind == "turn") {
        // The event does not choose who plays, it only has to agree with match.turn. The clocks
        // start from the event's own time, so a replay gets the same ones: at 1,000,000 the
        // deadline is 1,060,000 and a computer is due at 1,000,900.
        if (seat_field(e) != match.turn) throw std::runtime_error("a turn for a seat not on turn");
        stage = Stage::roll;
        face = 0;
        turn_deadline = at + kTurnMs;
        computer_due = at + kComputerThinkMs;
    } else if (kind == "rolled") {
        const int s = seat_field(e);
        const int f = e.at("face").get<int>();
        if (s != match.turn || stage != Stage::roll || f < 1 || f > 6) throw std::runtime_error("a roll out of turn");
        rolls.push_back(static_cast<std::uint8_t>(f));
        seat(s).faces[static_cast<std::size_t>(f - 1)] += 1;
        last_roll = rules::roll(match, f);
        face = f;
        // A lost roll leaves nothing to move, so another roll may follow; otherwise a moved event
        // must come first.
        stage = last_roll.lost ? Stage::roll : Stage::move;
        computer_due = at + kComputerThinkMs;
    } else if (kind == "moved") {
        const int pawn = e.at("pawn").get<int>();
        if (seat_field(e) != match.turn || stage != Stage::move || !rules::may_move(match, pawn, face))
            throw std::runtime_error("a move the rules do not allow");
        const rules::MoveResult r = rules::move(match, pawn, face);
        // The rules work out the landing place themselves and the event's value is only compared
        // with it, so a log and rules that have drifted apart are noticed here.
        if (r.to != e.at("to").get<int>()) throw std::runtime_error("a move that ends elsewhere than the rules put it");
        stage = Stage::roll;
    } else if (kind == "ended") {
        if (const auto s = from_hex<32>(e.at("seed").get<std::string>())) seed = *s;
        phase = Phase::ended;
        ended_at = at;
    } else if (kind == "closed") {
        phase = Phase::closed;
    }
    // "lost_turn", "finished" and "emote" tell what the events before them did.
}

// Token hashes are left out, and the seed stays null until the match has ended, since it would
// give away the coming rolls.
Json Room::snapshot(std::int64_t now) const {
    Json room = {{"code", code}, {"phase", phase_name(phase)}, {"host", host ? Json(seat_name(host)) : Json(nullptr)}};
    Json list = Json::array();
    for (int id = 1; id <= 4; ++id) {
        const Seat& s = seat(id);
        Json j = {{"seat", seat_name(id)}};
        if (s.kind == SeatKind::empty) {
            j["kind"] = "empty";
        } else if (s.kind == SeatKind::computer) {
            j["kind"] = "computer";
            j["level"] = s.level;
        } else {
            j["kind"] = "person";
            j["name"] = s.name;
            j["avatar"] = s.avatar;
            j["away"] = s.away;
            j["left"] = s.left;
        }
        list.push_back(std::move(j));
    }
    room["seats"] = std::move(list);
    if (phase == Phase::lobby) {
        room["match"] = nullptr;
        return room;
    }
    Json pawns = Json::object(), faces = Json::object();
    for (int id : match.turn_order) {
        pawns[std::string(seat_name(id))] = match.totals[static_cast<std::size_t>(id - 1)];
        faces[std::string(seat_name(id))] = seat(id).faces;
    }
    Json order = Json::array();
    for (int id : match.turn_order) order.push_back(seat_name(id));
    Json places = Json::array();
    // At the end, seats still playing are placed too, by their progress. Before that only finished
    // seats are listed: with win at 1, 0, 0, 2, red has place 1, blue has place 2 and the others
    // are absent.
    if (phase == Phase::ended) {
        std::array<int, 4> progress{};
        for (int id = 1; id <= 4; ++id) progress[static_cast<std::size_t>(id - 1)] = match.progress(id);
        for (const rules::FinalPlace& p : rules::final_places(match.win, progress, match.turn_order))
            places.push_back({{"seat", seat_name(p.player_id)}, {"place", p.place}});
    } else {
        for (int id : match.turn_order)
            if (match.win[static_cast<std::size_t>(id - 1)] >= 1)
                places.push_back({{"seat", seat_name(id)}, {"place", match.win[static_cast<std::size_t>(id - 1)]}});
    }
    // The time left is sent instead of the deadline, so the reader's clock need not agree with
    // this one: a deadline of 160,000 at 130,000 gives 30,000, and one already past gives 0.
    room["match"] = {
        {"commitment", to_hex(commitment_digest)},
        {"order", order},
        {"turn", seat_name(match.turn)},
        {"stage", stage == Stage::move ? "move" : "roll"},
        {"face", stage == Stage::move ? face : 0},
        {"sixes", match.sixes},
        {"pawns", std::move(pawns)},
        {"places", std::move(places)},
        {"rolls", rolls},
        {"turn_ms_left", phase == Phase::match ? std::max<std::int64_t>(0, turn_deadline - now) : 0},
        {"turn_seconds", kTurnMs / 1000},
        {"hold_seconds", kHoldMs / 1000},
        {"seed", phase == Phase::ended ? Json(to_hex(seed)) : Json(nullptr)},
        {"faces", std::move(faces)},
    };
    return room;
}

// The room is rebuilt from nothing, so what a snapshot does not carry, such as connections and
// token hashes, returns to its default. The phase must be read before match.over, and the pawn
// totals before the places.
void Room::load_snapshot(const Json& room, std::int64_t last, std::int64_t now) {
    *this = Room(room.at("code").get<std::string>());
    last_event = last;
    const std::string p = room.at("phase").get<std::string>();
    phase = p == "match" ? Phase::match : p == "ended" ? Phase::ended : p == "closed" ? Phase::closed : Phase::lobby;
    host = room.at("host").is_string() ? seat_of(room.at("host").get<std::string>()) : 0;
    for (const Json& j : room.at("seats")) {
        Seat& s = seat(seat_of(j.at("seat").get<std::string>()));
        const std::string kind = j.at("kind").get<std::string>();
        if (kind == "computer") {
            s.kind = SeatKind::computer;
            s.level = j.at("level").get<int>();
        } else if (kind == "person") {
            s.kind = SeatKind::person;
            s.name = j.at("name").get<std::string>();
            s.avatar = j.at("avatar").get<std::string>();
            s.away = j.at("away").get<bool>();
            s.left = j.at("left").get<bool>();
        }
    }
    const Json& m = room.at("match");
    if (m.is_null()) return;
    std::vector<int> order;
    for (const Json& id : m.at("order")) order.push_back(seat_of(id.get<std::string>()));
    match = rules::new_match(order, order.front());
    for (const auto& [name, totals] : m.at("pawns").items())
        match.totals[static_cast<std::size_t>(seat_of(name) - 1)] = totals.get<std::array<int, 4>>();
    for (const auto& [name, counts] : m.at("faces").items()) seat(seat_of(name)).faces = counts.get<std::array<int, 6>>();
    for (const Json& place : m.at("places")) {
        const int id = seat_of(place.at("seat").get<std::string>());
        const int k = place.at("place").get<int>();
        // A seat still playing when the match ended has a place but no finish.
        bool finished = true;
        // If the places say red 1 and blue 2 but only red has all four pawns home, red's win
        // becomes 1, blue's is left alone and places_taken is 1.
        for (int t : match.totals[static_cast<std::size_t>(id - 1)]) finished = finished && t == rules::kHomeTotal;
        if (!finished) continue;
        match.win[static_cast<std::size_t>(id - 1)] = k;
        match.places_taken = std::max(match.places_taken, k);
    }
    match.turn = seat_of(m.at("turn").get<std::string>());
    match.sixes = m.at("sixes").get<int>();
    match.over = phase == Phase::ended;
    stage = m.at("stage") == "move" ? Stage::move : Stage::roll;
    face = m.at("face").get<int>();
    if (stage == Stage::move) {
        // What the roll left: the time-out's move and the automatic one, for the face shown.
        last_roll = rules::RollResult{};
        last_roll.face = face;
        // Neither move is in the snapshot. Both are worked out from the pawns of the seat on turn,
        // so the totals and match.turn have to be restored by now.
        last_roll.automatic = rules::automatic_move(match.seat_pawns(match.turn), face, rules::kHomeTotal);
        last_roll.forced = rules::forced_move(match.seat_pawns(match.turn), face, rules::kHomeTotal);
    }
    rolls = m.at("rolls").get<std::vector<std::uint8_t>>();
    if (const auto c = from_hex<32>(m.at("commitment").get<std::string>())) commitment_digest = *c;
    if (m.at("seed").is_string())
        if (const auto s = from_hex<32>(m.at("seed").get<std::string>())) seed = *s;
    turn_deadline = now + m.at("turn_ms_left").get<std::int64_t>();
}

std::vector<std::int64_t> rolls_not_matching(const Seed& seed, const Digest& published,
                                             const std::vector<std::pair<std::int64_t, int>>& seen) {
    std::vector<std::int64_t> bad;
    if (!same_digest(commitment(seed), published)) bad.push_back(0);
    // Numbers below 1 are caught before the cast, which would turn -1 into a huge roll number. If
    // the seed gives 4 and 5 for rolls seen as 4 and 6, the result holds just 2.
    for (const auto& [roll, face] : seen)
        if (roll < 1 || face_of_roll(seed, static_cast<std::uint64_t>(roll)) != face) bad.push_back(roll);
    return bad;
}

}  // namespace online
