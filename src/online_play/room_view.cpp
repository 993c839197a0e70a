/*
 * Turns the server's JSON into the state of a room that the rest of the game reads. apply_event()
 * changes the existing view by one step, while apply_snapshot() builds a whole new view and swaps
 * it in; to_json() writes the view out again. Both readers go through the small typed helpers,
 * which turn a missing or mistyped field into an empty value, so that each case can check its
 * fields before it uses them.
 */
#include "online_play/room_view.h"

#include <nlohmann/json.hpp>

namespace online_play {

namespace {

using nlohmann::json;

// Fields read with their type checked: a field of another type reads as absent.
const json* field(const json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
// A number written as a float is absent too: 3 is read, 3.0 is not.
std::optional<long long> integer(const json& j, const char* key) {
    const json* f = field(j, key);
    if (!f || !f->is_number_integer()) return std::nullopt;
    return f->get<long long>();
}
std::optional<std::string> text(const json& j, const char* key) {
    const json* f = field(j, key);
    if (!f || !f->is_string()) return std::nullopt;
    return f->get<std::string>();
}
std::optional<bool> flag(const json& j, const char* key) {
    const json* f = field(j, key);
    if (!f || !f->is_boolean()) return std::nullopt;
    return f->get<bool>();
}
std::optional<int> seat_of(const json& j, const char* key = "seat") {
    auto s = text(j, key);
    return s ? seat_index(*s) : std::nullopt;
}
// Both ends are included and an empty value is out of range, so callers may read the value once
// this has passed.
bool in_range(std::optional<long long> v, long long lo, long long hi) { return v && *v >= lo && *v <= hi; }

bool read_places(const json& list, std::vector<std::pair<int, int>>& places) {
    if (!list.is_array()) return false;
    // Emptied first, so the new list replaces the old one. On failure the entries read so far
    // remain in it.
    places.clear();
    for (const json& p : list) {
        auto s = seat_of(p);
        auto place = integer(p, "place");
        if (!s || !in_range(place, 1, kSeats)) return false;
        places.emplace_back(*s, static_cast<int>(*place));
    }
    return true;
}

bool read_faces(const json& j, std::array<std::array<int, 6>, kSeats>& faces) {
    if (!j.is_object()) return false;
    // Seats that the object does not name keep six zeros; an unknown seat name or a list of
    // another length refuses the whole.
    faces = {};
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto s = seat_index(it.key());
        if (!s || !it->is_array() || it->size() != 6) return false;
        for (int f = 0; f < 6; ++f) {
            if (!(*it)[f].is_number_integer()) return false;
            faces[*s][f] = (*it)[f].get<int>();
        }
    }
    return true;
}

}  // namespace

std::optional<int> seat_index(const std::string& name) {
    for (int i = 0; i < kSeats; ++i)
        if (name == kSeatNames[i]) return i;
    return std::nullopt;
}

int RoomView::people() const {
    int n = 0;
    // Adds 1 for each match. Someone who is away, or has left during a match, still counts,
    // because the kind stays Person.
    for (const SeatView& s : seats) n += s.kind == SeatView::Kind::Person;
    return n;
}

const char* phase_name(RoomView::Phase phase) {
    switch (phase) {
    case RoomView::Phase::None: return "none";
    case RoomView::Phase::Lobby: return "lobby";
    case RoomView::Phase::Match: return "match";
    case RoomView::Phase::Ended: return "ended";
    case RoomView::Phase::Closed: return "closed";
    }
    return "none";
}

// False means the event was not understood, but a part of it may already be in the view: a move
// with a bad captured entry has by then placed its own pawn.
bool RoomView::apply_event(const json& event) {
    const auto e = text(event, "e");
    if (!e) return false;
    const auto seat = seat_of(event);
    if (*e == "joined") {
        auto name = text(event, "name");
        auto avatar = text(event, "avatar");
        if (!seat || !name || !avatar) return false;
        seats[*seat] = SeatView{SeatView::Kind::Person, *name, *avatar, 0, false, false};
        // Only an untouched view moves to the lobby; someone joining later must not set a running
        // match back.
        if (phase == Phase::None) phase = Phase::Lobby;
    } else if (*e == "left") {
        if (!seat) return false;
        // In the lobby the seat becomes free again. Later it is only marked, so its name stays and
        // its pawns keep their owner.
        if (phase == Phase::Lobby) seats[*seat] = SeatView{};
        else seats[*seat].left = true;
    } else if (*e == "host") {
        if (!seat) return false;
        host = *seat;
    } else if (*e == "computer") {
        auto level = integer(event, "level");
        if (!seat || !in_range(level, 0, 3)) return false;
        // Level 0 takes the computer away, and 1 to 3 put one in place of whoever had the seat;
        // pawns are kept by seat and are not touched.
        if (*level == 0) seats[*seat] = SeatView{};
        else seats[*seat] = SeatView{SeatView::Kind::Computer, {}, {}, static_cast<int>(*level), false, false};
    } else if (*e == "away" || *e == "back") {
        if (!seat) return false;
        seats[*seat].away = *e == "away";
    } else if (*e == "started") {
        const json* list = field(event, "seats");
        auto commitment = text(event, "commitment");
        if (!list || !list->is_array() || !commitment) return false;
        // A fresh match drops the rolls, places and seed of an earlier one in the same room.
        match = MatchView{};
        match.commitment = *commitment;
        match.turn_seconds = static_cast<int>(integer(event, "turn_seconds").value_or(60));
        match.hold_seconds = static_cast<int>(integer(event, "hold_seconds").value_or(120));
        for (const json& s : *list) {
            auto i = seat_of(s);
            if (!i) return false;
            match.playing[*i] = true;
        }
        phase = Phase::Match;
    } else if (*e == "turn") {
        if (!seat) return false;
        match.turn = *seat;
        match.rolled = false;
        match.face = 0;
    } else if (*e == "rolled") {
        auto roll = integer(event, "roll");
        auto face = integer(event, "face");
        // Roll numbers start at 1 and end at 2^53 - 1, the largest integer up to which a double
        // holds every whole number exactly.
        if (!seat || !in_range(roll, 1, (1LL << 53) - 1) || !in_range(face, 1, 6)) return false;
        match.rolls[*roll] = static_cast<int>(*face);
        match.roll_seats[*roll] = *seat;
        match.turn = *seat;
        // From here a move is due; moved, lost_turn or the next turn sets it back.
        match.rolled = true;
        match.face = static_cast<int>(*face);
    } else if (*e == "moved") {
        auto pawn = integer(event, "pawn");
        auto to = integer(event, "to");
        if (!seat || !in_range(pawn, 0, 3) || !in_range(to, 0, 57)) return false;
        match.pawns[*seat][*pawn] = static_cast<int>(*to);
        // A capture is optional. If pawn 2 moves to 20 and takes pawn 1 of another seat, the first
        // becomes 20 and the second goes back to 0.
        if (const json* c = field(event, "captured"); c && c->is_object()) {
            auto cs = seat_of(*c);
            auto cp = integer(*c, "pawn");
            if (!cs || !in_range(cp, 0, 3)) return false;
            match.pawns[*cs][*cp] = 0;
        }
        match.rolled = false;
    } else if (*e == "lost_turn") {
        if (!seat) return false;
        match.rolled = false;
    } else if (*e == "finished") {
        auto place = integer(event, "place");
        if (!seat || !in_range(place, 1, kSeats)) return false;
        match.places.emplace_back(*seat, static_cast<int>(*place));
    } else if (*e == "emote") {
        // Nothing is kept in the view, but the event counts as understood and listeners receive
        // it.
        if (!seat) return false;
    } else if (*e == "ended") {
        const json* places = field(event, "places");
        const json* faces = field(event, "faces");
        auto seed = text(event, "seed");
        if (!places || !faces || !seed) return false;
        // The final list replaces the entries gathered from finished events, so no place appears
        // twice because of both.
        if (!read_places(*places, match.places) || !read_faces(*faces, match.faces)) return false;
        match.seed = *seed;
        // Set last, when seed, places and faces are in, because the session starts its dice check
        // on seeing this phase.
        phase = Phase::Ended;
    } else if (*e == "closed") {
        phase = Phase::Closed;
    } else {
        return false;
    }
    return true;
}

bool RoomView::apply_snapshot(const json& room) {
    // Everything is read into a separate view and moved over at the very end, so a refusal on the
    // way leaves the present one untouched.
    RoomView v;
    // Carried over because the room object is not asked which seat is this device's.
    v.seat = seat;
    auto code = text(room, "code");
    auto phase_text = text(room, "phase");
    auto host_seat = seat_of(room, "host");
    const json* list = field(room, "seats");
    if (!code || !phase_text || !list || !list->is_array() || list->size() != kSeats) return false;
    v.code = *code;
    v.host = host_seat.value_or(-1);
    if (*phase_text == "lobby") v.phase = Phase::Lobby;
    else if (*phase_text == "match") v.phase = Phase::Match;
    else if (*phase_text == "ended") v.phase = Phase::Ended;
    else return false;
    for (const json& s : *list) {
        auto i = seat_of(s);
        auto kind = text(s, "kind");
        if (!i || !kind) return false;
        SeatView& sv = v.seats[*i];
        if (*kind == "person") {
            sv.kind = SeatView::Kind::Person;
            sv.name = text(s, "name").value_or("");
            sv.avatar = text(s, "avatar").value_or("avatar_0");
            sv.away = flag(s, "away").value_or(false);
            sv.left = flag(s, "left").value_or(false);
        } else if (*kind == "computer") {
            sv.kind = SeatView::Kind::Computer;
            sv.level = static_cast<int>(integer(s, "level").value_or(1));
        } else if (*kind != "empty") {
            return false;
        }
    }
    const json* m = field(room, "match");
    if (m && m->is_object()) {
        MatchView& mv = v.match;
        mv.commitment = text(*m, "commitment").value_or("");
        mv.turn = seat_of(*m, "turn").value_or(-1);
        mv.rolled = text(*m, "stage").value_or("roll") == "move";
        mv.face = static_cast<int>(integer(*m, "face").value_or(0));
        mv.turn_seconds = static_cast<int>(integer(*m, "turn_seconds").value_or(60));
        mv.hold_seconds = static_cast<int>(integer(*m, "hold_seconds").value_or(120));
        if (const json* pawns = field(*m, "pawns"); pawns && pawns->is_object()) {
            for (auto it = pawns->begin(); it != pawns->end(); ++it) {
                auto i = seat_index(it.key());
                if (!i || !it->is_array() || it->size() != 4) return false;
                // Having pawns in the snapshot is what marks a seat as playing, as the seat list
                // does in a started event.
                mv.playing[*i] = true;
                for (int p = 0; p < 4; ++p) {
                    if (!(*it)[p].is_number_integer()) return false;
                    mv.pawns[*i][p] = (*it)[p].get<int>();
                }
            }
        }
        if (const json* places = field(*m, "places"); places && !read_places(*places, mv.places)) return false;
        if (const json* rolls = field(*m, "rolls"); rolls && rolls->is_array()) {
            // The list has no numbers of its own, so they are counted from 1 as in rolled events:
            // 3, 5 gives roll 1 the face 3 and roll 2 the face 5.
            long long r = 1;
            for (const json& f : *rolls) {
                if (!f.is_number_integer()) return false;
                mv.rolls[r++] = f.get<int>();
            }
        }
        mv.seed = text(*m, "seed").value_or("");
        // Faces that are null or no object are passed over, while an object must be complete for
        // the seats it names.
        if (const json* faces = field(*m, "faces"); faces && faces->is_object() && !read_faces(*faces, mv.faces)) return false;
    }
    *this = std::move(v);
    return true;
}

nlohmann::json RoomView::to_json() const {
    json seats_json = json::array();
    for (int i = 0; i < kSeats; ++i) {
        const SeatView& s = seats[i];
        json o = {{"seat", kSeatNames[i]}};
        switch (s.kind) {
        case SeatView::Kind::Empty: o["kind"] = "empty"; break;
        case SeatView::Kind::Person:
            o["kind"] = "person";
            o["name"] = s.name;
            o["avatar"] = s.avatar;
            o["away"] = s.away;
            o["left"] = s.left;
            break;
        case SeatView::Kind::Computer: o["kind"] = "computer"; o["level"] = s.level; break;
        }
        seats_json.push_back(o);
    }
    // A seat or host of -1 has no name to look up and is written as null.
    json out = {{"phase", phase_name(phase)}, {"code", code}, {"seat", seat >= 0 ? json(kSeatNames[seat]) : json()},
                {"host", host >= 0 ? json(kSeatNames[host]) : json()}, {"seats", seats_json}};
    if (phase == Phase::Match || phase == Phase::Ended) {
        json pawns = json::object();
        for (int i = 0; i < kSeats; ++i)
            if (match.playing[i]) pawns[kSeatNames[i]] = match.pawns[i];
        json places = json::array();
        for (auto [s, p] : match.places) places.push_back({{"seat", kSeatNames[s]}, {"place", p}});
        // Rolls are given as their number only, not as the faces themselves.
        out["match"] = {{"turn", match.turn >= 0 ? json(kSeatNames[match.turn]) : json()},
                        {"stage", match.rolled ? "move" : "roll"},
                        {"face", match.face},
                        {"pawns", pawns},
                        {"places", places},
                        {"rolls", match.rolls.size()}};
    }
    return out;
}

}  // namespace online_play
