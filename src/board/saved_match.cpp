/*
 * Turns a match in progress into JSON kept under one key of the preferences store, and gives it
 * back only when the whole text holds together. Reading goes in stages: the version, then each
 * field by kind and range through Fields, then the rules that tie seats, places, pawns and cells
 * to one another. The later stages index arrays with numbers the earlier ones have bounded, so
 * their order matters. The first failure supplies the reason and ends in nullopt; the store then
 * copies such a text to a file of its own and drops the key once that file is written.
 */
#include "board/saved_match.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <span>

#include "ai/levels.h"
#include "board/board_layout.h"
#include "board/seating.h"
#include "engine/log.h"

namespace board {

namespace {

nlohmann::json list(std::span<const int> a) { return nlohmann::json(std::vector<int>(a.begin(), a.end())); }

// The cell a pawn of board position `position` stands on at `total` (1..57).
std::string cell_name(int position, int total) {
    // The names must stay those that snapshot_board() gives the cells. With an initial index of
    // 13, a total of 45 gives (13 + 45 + 52) % 52 = 6, so "c6"; adding kCommonCells first keeps a
    // negative sum from leaving a negative remainder.
    if (total <= 51) return "c" + std::to_string((kInitialIndex[position] + total + kCommonCells) % kCommonCells);
    // Totals 52 to 57 become column indexes 0 to 5: a pawn of position 2 at 57 is home, on "h2_5".
    return "h" + std::to_string(position) + "_" + std::to_string(total - 52);
}

// Passes `ok` through so that checks can be chained with &&. A reason already noted is kept, so
// `why` must be empty at the start; it may also be null.
bool check(bool ok, const std::string& what, std::string* why) {
    if (!ok && why && why->empty()) *why = what;
    return ok;
}

}  // namespace

// from_json() compares a save's `dice` with this result as a whole, so changing a sequence or a
// key here makes saves holding the old ones unreadable. The level plays no part for
// "4Player_Online".
nlohmann::json dice_in_use(const std::string& scene, int level) {
    if (scene == "4Player_Online") return {{"local", list(ai::local_dice_array)}, {"local_all_in_base", list(ai::local_dice_array2)}};
    const ai::Level& played = ai::level_or_first(level);
    return {{"human", list(played.human_dice)}, {"computer", list(played.computer_dice)}, {"all_in_base", list(ai::all_in_base_dice)}};
}

// Counts seats from the person's own, which is position 0. With my_player_id 3, player 1 is at (1
// - 3 + 4) % 4 = 2; without the + 4 the remainder would be -2.
int board_position(const SavedMatch& m, int player_id) { return (player_id - m.my_player_id + 4) % 4; }

// The keys are the ones from_json() looks up, and all but "history_last_row" are required there. A
// change of keys or meaning therefore needs a new kVersion, or old saves fail on a field instead
// of on their version.
nlohmann::json SavedMatch::to_json() const {
    nlohmann::json cell_list = nlohmann::json::array();
    for (const auto& [name, pawns] : cells) cell_list.push_back({{"cell", name}, {"pawns", pawns}});
    return {{"version", kVersion},       {"scene", scene},
            {"my_player_id", my_player_id}, {"number_of_player", number_of_player},
            {"level", level},            {"turn", turn},
            {"player_turn", player_turn}, {"num_of_six", num_of_six},
            {"rolls", rolls},            {"player_position", player_position},
            {"win", win},                {"turn_elapsed", turn_elapsed},
            {"names", names},            {"avatars", avatars},
            {"totals", totals},          {"cells", cell_list},
            {"looks", looks},
            {"dice", dice},              {"stake", stake},
            {"history_last_row", history_last_row}};
}

namespace {

// The fields of a save, each taken only when it is of its kind and in its
// range: nothing read from disk may throw, overflow a conversion or end the
// program. The first field that fails names the reason.
class Fields {
public:
    // Keeps a reference to `j`, which must outlive this object. `why` may be null.
    Fields(const nlohmann::json& j, std::string* why) : j_(j), why_(why) {}
    bool ok() const { return ok_; }

    void integer(const char* key, int lo, int hi, int& out) {
        if (const nlohmann::json* v = find(key)) take(read_int(*v, lo, hi, out), key);
    }
    void real(const char* key, double lo, double hi, float& out) {
        if (const nlohmann::json* v = find(key)) take(read_real(*v, lo, hi, out), key);
    }
    void text(const char* key, std::size_t max_bytes, std::string& out) {
        if (const nlohmann::json* v = find(key)) take(read_text(*v, max_bytes, out), key);
    }
    template <std::size_t N>
    void integers(const char* key, int lo, int hi, std::array<int, N>& out) {
        if (const nlohmann::json* v = find(key)) take(read_list(*v, out, [&](const auto& e, int& x) { return read_int(e, lo, hi, x); }), key);
    }
    template <std::size_t N>
    void texts(const char* key, std::size_t max_bytes, std::array<std::string, N>& out) {
        if (const nlohmann::json* v = find(key))
            take(read_list(*v, out, [&](const auto& e, std::string& x) { return read_text(e, max_bytes, x); }), key);
    }
    // The field, or nullptr (and the reason noted) when it is missing.
    const nlohmann::json* find(const char* key) {
        // After one failure the remaining fields are skipped, so from_json() can read them in a
        // row and ask ok() once at the end.
        if (!ok_) return nullptr;
        const auto it = j_.find(key);
        if (it != j_.end()) return &*it;
        fail(std::string("the field \"") + key + "\" is missing");
        return nullptr;
    }
    void take(bool good, const char* key) {
        if (!good) fail(std::string("the field \"") + key + "\" is of the wrong kind or out of range");
    }

    static bool read_int(const nlohmann::json& v, int lo, int hi, int& out) {
        // The parser stores non-negative numbers as unsigned and negative ones as signed, hence
        // two branches. Comparing at full width before narrowing matters: 4294967297 would become
        // 1 as an int. `hi` must not be negative, since it is cast to unsigned here. A number
        // written as 3.0 is a float and is refused.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(hi) || static_cast<long long>(u) < lo) return false;
            out = static_cast<int>(u);
            return true;
        }
        if (!v.is_number_integer()) return false;
        const auto i = v.get<std::int64_t>();
        if (i < lo || i > hi) return false;
        out = static_cast<int>(i);
        return true;
    }
    static bool read_real(const nlohmann::json& v, double lo, double hi, float& out) {
        if (!v.is_number()) return false;
        const double d = v.get<double>();
        if (!(d >= lo && d <= hi)) return false;   // NaN fails too
        out = static_cast<float>(d);
        return true;
    }
    static bool read_text(const nlohmann::json& v, std::size_t max_bytes, std::string& out) {
        // The kind is tested first because get_ref() throws on a value that is not a string. The
        // limit counts bytes, not letters.
        if (!v.is_string() || v.get_ref<const std::string&>().size() > max_bytes) return false;
        out = v.get<std::string>();
        return true;
    }
    template <typename Array, typename Read>
    static bool read_list(const nlohmann::json& v, Array& out, Read read) {
        // The length must match exactly, so no element of `out` keeps its default unnoticed. On a
        // failure the elements before it are already written; from_json() then drops the whole
        // match.
        if (!v.is_array() || v.size() != out.size()) return false;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (!read(v[i], out[i])) return false;
        return true;
    }

private:
    void fail(std::string what) {
        if (ok_ && why_) *why_ = std::move(what);
        ok_ = false;
    }
    const nlohmann::json& j_;
    std::string* why_;
    bool ok_ = true;
};

constexpr int kMostCount = 100'000'000;     // hand-overs and rolls: far beyond any match
constexpr std::size_t kMostNameBytes = 512;  // a name of the longest letters the names panel takes
constexpr std::size_t kMostAvatarBytes = 32;

bool is_avatar(const std::string& name) {
    // Empty is allowed, as MatchSaver leaves the name empty for a seat without a sprite and skips
    // it on resuming. Otherwise one digit must follow, as in "avatar_7"; the size test comes
    // before name[7] is read.
    return name.empty() || (name.size() == 8 && name.starts_with("avatar_") && name[7] >= '0' && name[7] <= '9');
}

}  // namespace

std::optional<SavedMatch> SavedMatch::from_json(const nlohmann::json& j, std::string* why) {
    // check() writes to an empty reason only, so one left from an earlier call would hide this
    // one.
    if (why) why->clear();
    if (!check(j.is_object(), "not a saved match", why)) return std::nullopt;
    int version = 0;
    // A missing version or one of the wrong kind counts as 0. The version is judged before the
    // other fields, so a save of another layout is named as such rather than by its first missing
    // field.
    if (const auto v = j.find("version"); v != j.end() && !Fields::read_int(*v, 0, kMostCount, version)) version = 0;
    if (!check(version == kVersion, "a save of version " + std::to_string(version) + ", this game reads " +
                                        std::to_string(kVersion), why))
        return std::nullopt;
    SavedMatch m;
    Fields f(j, why);
    f.text("scene", 32, m.scene);
    f.integer("my_player_id", 1, 4, m.my_player_id);
    f.integer("number_of_player", 2, 4, m.number_of_player);
    f.integer("level", 0, 100, m.level);
    f.integer("turn", 0, kMostCount, m.turn);
    f.integer("player_turn", 1, 4, m.player_turn);
    // Two is the most, since a third six in a row loses the turn.
    f.integer("num_of_six", 0, 2, m.num_of_six);
    f.integer("rolls", 0, kMostCount, m.rolls);
    f.integer("player_position", 0, 3, m.player_position);
    // -1 is a seat still playing, 0 one that does not take part, and 1 to 3 the place of a
    // finished seat.
    f.integers("win", -1, 3, m.win);
    f.real("turn_elapsed", 0, 60.5, m.turn_elapsed);
    f.texts("names", kMostNameBytes, m.names);
    f.texts("avatars", kMostAvatarBytes, m.avatars);
    if (const nlohmann::json* v = f.find("totals"))
        f.take(Fields::read_list(*v, m.totals, [](const auto& row, std::array<int, 4>& out) {
                   return Fields::read_list(row, out, [](const auto& e, int& x) { return Fields::read_int(e, 0, 57, x); });
               }),
               "totals");
    // Four numbers a pawn: x, y, depth and the "idle2" flag as 0 or 1. The counter `i` lives in
    // the innermost lambda, made anew for each pawn, and picks the bounds in the order read_list()
    // visits; it moves on even after a bad number.
    if (const nlohmann::json* v = f.find("looks"))
        f.take(Fields::read_list(*v, m.looks, [](const auto& seat, auto& pawns) {
                   return Fields::read_list(seat, pawns, [](const auto& pawn, std::array<float, 4>& look) {
                       const double far = 2.0 * kBoardSize;
                       const double bounds[4][2] = {{-far, far}, {-far, far}, {-4.0 * kBoardDepth, 4.0 * kBoardDepth}, {0, 1}};
                       return Fields::read_list(pawn, look, [&, i = 0](const auto& e, float& x) mutable {
                           const bool good = Fields::read_real(e, bounds[i][0], bounds[i][1], x);
                           ++i;
                           return good;
                       });
                   });
               }),
               "looks");
    if (const nlohmann::json* v = f.find("cells")) {
        // Four seats of four pawns can occupy 16 cells at most, or all share one.
        bool good = v->is_array() && v->size() <= 16;
        for (std::size_t i = 0; good && i < v->size(); ++i) {
            const nlohmann::json& c = (*v)[i];
            std::string name;
            std::vector<std::array<int, 2>> pawns;
            // contains() must come before c["cell"] and c["pawns"]: indexing a const object by a
            // missing key is undefined.
            good = c.is_object() && c.contains("cell") && c.contains("pawns") && Fields::read_text(c["cell"], 8, name) &&
                   c["pawns"].is_array() && c["pawns"].size() <= 16;
            for (std::size_t k = 0; good && k < c["pawns"].size(); ++k) {
                std::array<int, 2> pawn{};
                // A pair is the player id (1 to 4) and the pawn's index (0 to 3). One range covers
                // both here; the exact ones are checked below, before the pair indexes `totals`.
                good = Fields::read_list(c["pawns"][k], pawn, [](const auto& e, int& x) { return Fields::read_int(e, 0, 4, x); });
                pawns.push_back(pawn);
            }
            if (good) m.cells.emplace_back(std::move(name), std::move(pawns));
        }
        f.take(good, "cells");
    }
    // Taken as it is, whatever its kind, because it is compared whole with dice_in_use() below.
    if (const nlohmann::json* v = f.find("dice")) m.dice = *v;
    f.integer("stake", 0, 400, m.stake);
    // Looked up in `j` directly, so a save without this field is still read and keeps the member's
    // default.
    if (const auto v = j.find("history_last_row"); f.ok() && v != j.end())
        f.take(Fields::read_int(*v, -1, std::numeric_limits<int>::max(), m.history_last_row), "history_last_row");
    if (!f.ok()) return std::nullopt;

    // The whole state must make one position of one match.
    const bool ai = m.scene == "2Player_AI";
    // The && chain stops at the first failure, so dice_in_use() is asked about a computer match's
    // level only once that level is known to exist. `::ai` is needed because the local `ai` hides
    // the namespace.
    bool ok = check(ai || m.scene == "4Player_Online", "an unknown kind of match", why) &&
              check(ai ? ::ai::find_level(m.level) != nullptr : m.level == 0, "no such level", why) &&
              check(m.stake == 100 * m.number_of_player, "a stake that no match of these seats plays for", why) &&
              check(m.dice == dice_in_use(m.scene, m.level), "other dice sequences than this game's", why) &&
              check(std::all_of(m.avatars.begin(), m.avatars.end(), is_avatar), "an avatar this game does not draw", why);
    if (!ok) return std::nullopt;
    // Who takes part, who still plays and the places taken fit the seats and the pawns at home.
    const std::vector<int> seats = joining_players(m.my_player_id, m.number_of_player);
    std::set<int> places;
    int playing = 0;
    for (int p = 1; p <= 4 && ok; ++p) {
        const auto& totals = m.totals[p - 1];
        const bool all_home = std::all_of(totals.begin(), totals.end(), [](int t) { return t == 57; });
        const bool none_out = std::all_of(totals.begin(), totals.end(), [](int t) { return t == 0; });
        const int w = m.win[p - 1];
        if (std::find(seats.begin(), seats.end(), p) == seats.end()) {
            // The seat must be untouched: win 0 and its four pawns in base.
            ok = check(w == 0 && none_out, "a seat that does not take part plays", why);
        } else if (w == -1) {
            ok = check(!all_home, "a seat with every pawn home still plays", why);
            ++playing;
        } else {
            // A place must be below the number of seats, since the match is over before the last
            // seat could earn one. A seat that takes part with win 0 lands here too and fails on w
            // >= 1. insert() refuses a place taken twice.
            ok = check(w >= 1 && w < m.number_of_player && all_home && places.insert(w).second,
                       "a finished seat's place does not fit the seats or its pawns", why);
        }
    }
    // Distinct places from 1 up whose largest equals their count are exactly 1 to n: {1, 2}
    // passes, {1, 3} does not. The count must also equal player_position, from which
    // seat_finished() derives the next place.
    ok = ok &&
         check(static_cast<int>(places.size()) == m.player_position &&
                   (places.empty() || *places.rbegin() == static_cast<int>(places.size())),
               "the places taken do not follow one another", why) &&
         check(playing >= 2, "fewer than two seats still play", why) &&
         check(m.win[m.player_turn - 1] == -1 &&
                   std::find(seats.begin(), seats.end(), m.player_turn) != seats.end(),
               "the seat on turn does not play", why) &&
         check(!ai || m.win[m.my_player_id - 1] == -1, "the person's seat has finished", why);
    if (!ok) return std::nullopt;
    // Every pawn that has left base stands on exactly the cell its total names, once.
    std::map<std::string, int> expected;   // cell -> pawns that must stand there
    std::set<std::array<int, 2>> seen;
    // Pawns may share a cell, so this counts them: two pawns on "c6" give 2, and each one listed
    // there takes 1 off. Pawns in base are left out.
    for (int p = 1; p <= 4; ++p)
        for (int k = 0; k < 4; ++k)
            if (const int t = m.totals[p - 1][k]; t > 0) ++expected[cell_name(board_position(m, p), t)];
    for (const auto& [name, pawns] : m.cells) {
        if (!ok) break;
        for (const auto& [p, k] : pawns) {
            // The range tests come first, as a player id of 0 would index `totals` at -1.
            // restore_board() uses these pairs as indexes without testing them again.
            ok = check(p >= 1 && p <= 4 && k >= 0 && k <= 3 && seen.insert({p, k}).second, "a pawn stands twice", why) &&
                 check(m.totals[p - 1][k] > 0 && cell_name(board_position(m, p), m.totals[p - 1][k]) == name,
                       "a pawn stands on another cell than its total names", why);
            if (!ok) break;
            --expected[name];
        }
    }
    // A count above 0 is a pawn with a total but no cell; restore_board() would leave it in base,
    // as it places only the pawns listed.
    for (const auto& [name, n] : expected) ok = ok && check(n == 0, "a pawn that left base stands nowhere", why);
    if (!ok) return std::nullopt;
    return m;
}

// A name that is not UTF-8 is written with its bad bytes replaced rather than throw.
void SavedMatchStore::save(const SavedMatch& match) {
    // -1 keeps the text on one line, and `false` leaves letters beyond ASCII unescaped.
    prefs_.set_text(kKey, match.to_json().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<SavedMatch> SavedMatchStore::load() {
    const auto text = prefs_.get_text(kKey);
    if (!text) {
        // A key that holds something other than text is set aside as an empty file; with no key
        // there is simply no match to resume, and no warning.
        if (prefs_.has(kKey)) set_aside("", "not a text");
        return std::nullopt;
    }
    std::string why;
    // With exceptions off, a text that is not JSON comes back as a discarded value, which must be
    // tested before from_json() is called.
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    auto m = j.is_discarded() ? std::nullopt : SavedMatch::from_json(j, &why);
    if (!m) set_aside(*text, j.is_discarded() ? "not readable as a saved match" : why);
    return m;
}

// Returns the path of the file the save was moved to. The result is empty when there is no save,
// when it can be read (it then stays in the store), or when it could not be written aside.
std::string SavedMatchStore::set_aside_if_unreadable() {
    if (!prefs_.has(kKey)) return "";
    const auto text = prefs_.get_text(kKey);
    std::string why = "not a text";
    if (text) {
        const auto j = nlohmann::json::parse(*text, nullptr, false);
        if (!j.is_discarded() && SavedMatch::from_json(j, &why)) return "";
        if (j.is_discarded()) why = "not readable as a saved match";
    }
    return set_aside(text.value_or(""), why);
}

// The text goes to the first free "saved_match.damaged-<n>" beside the store,
// synced, before the key leaves the store: nothing is lost on the way.
std::string SavedMatchStore::set_aside(const std::string& text, const std::string& why) {
    const std::filesystem::path folder = std::filesystem::path(prefs_.path()).parent_path();
    std::string target;
    for (int n = 1;; ++n) {
        target = (folder / ("saved_match.damaged-" + std::to_string(n))).string();
        std::error_code ec;
        // An error from exists() also ends the search; the open below then decides whether the
        // name can be used.
        if (!std::filesystem::exists(target, ec)) break;
    }
    bool written = false;
    // O_EXCL makes the open fail if the file has appeared since the search, so an earlier damaged
    // save is not overwritten. 0600 lets only the owner read it.
    if (int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); fd >= 0) {
        // A short write counts as a failure, and the key then stays in the store.
        written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        ::close(fd);
    }
    if (!written) {
        // It stays where it is rather than be lost; it is not offered.
        engine::warn("saved match: the save cannot be rebuilt (", why, ") and could not be written aside to ", target);
        return "";
    }
    engine::warn("saved match: the save cannot be rebuilt (", why, "); set it aside in ", target);
    prefs_.remove(kKey);
    return target;
}

}  // namespace board
