/*
 * Turns an unfinished match into JSON text and back, and keeps that text under one key of the
 * preference store. Reading is strict: the fields are extracted first, then checked against each
 * other, so that a match comes back only when turn, dice, pawn totals and cell lists agree. The
 * first check that fails leaves its reason in a string handed down through the calls. The store
 * parses and checks on each read, and moves text it cannot use into a numbered file, dropping the
 * key only once that file is written.
 */
#include "board/saved_match.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <span>

#include "ai/levels.h"
#include "board/board_layout.h"
#include "engine/log.h"

namespace board {

namespace {

nlohmann::json list(std::span<const int> a) { return nlohmann::json(std::vector<int>(a.begin(), a.end())); }

// The cell a pawn of board position `position` stands on at `total` (1..57).
std::string cell_name(int position, int total) {
    // Pawns of different seats can share a common cell, so its name carries no seat. A home column
    // belongs to one seat, so its name does: total 52 at position 2 is "h2_0" and total 57, home,
    // is "h2_5".
    if (total <= 51) return "c" + std::to_string((kInitialIndex[position] + total + kCommonCells) % kCommonCells);
    return "h" + std::to_string(position) + "_" + std::to_string(total - 52);
}

// Keeps only the first reason, since a later failure finds `why` already filled. The string must
// therefore be empty before a run of checks starts; `why` may be null.
bool check(bool ok, const std::string& what, std::string* why) {
    if (!ok && why && why->empty()) *why = what;
    return ok;
}

}  // namespace

nlohmann::json dice_in_use(const std::string& scene, int level) {
    // `level` plays no part for this scene; any other scene name is treated as the match against
    // the computer.
    if (scene == "4Player_Online") return {{"local", list(ai::local_dice_array)}, {"local_all_in_base", list(ai::local_dice_array2)}};
    const ai::Level& played = ai::level_or_first(level);
    return {{"human", list(played.human_dice)}, {"computer", list(played.computer_dice)}, {"all_in_base", list(ai::all_in_base_dice)}};
}

// Adding 4 keeps the remainder from going negative for ids 1 to 4: with my_player_id 3, player 1
// gives (1 - 3 + 4) % 4 = 2, and player 3 itself gives 0.
int board_position(const SavedMatch& m, int player_id) { return (player_id - m.my_player_id + 4) % 4; }

nlohmann::json SavedMatch::to_json() const {
    nlohmann::json cell_list = nlohmann::json::array();
    // Cells go out as an array, and the pawns of each in their list order, because that order is
    // part of the state to rebuild.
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
            {"dice", dice},              {"stake", stake}};
}

std::optional<SavedMatch> SavedMatch::from_json(const nlohmann::json& j, std::string* why) {
    // Callers may pass a string that already holds text; without clearing it, check() would keep
    // that text instead of the real reason.
    if (why) why->clear();
    if (!check(j.is_object(), "not a saved match", why)) return std::nullopt;
    const int version = j.value("version", 0);
    if (!check(version == kVersion, "a save of version " + std::to_string(version) + ", this game reads " +
                                        std::to_string(kVersion), why))
        return std::nullopt;
    SavedMatch m;
    // at() throws for a missing key and get() for a wrong type, so one handler covers every field
    // below. A field added to to_json() and read here with at() makes older saves without it
    // unreadable.
    try {
        m.scene = j.at("scene").get<std::string>();
        m.my_player_id = j.at("my_player_id").get<int>();
        m.number_of_player = j.at("number_of_player").get<int>();
        m.level = j.at("level").get<int>();
        m.turn = j.at("turn").get<int>();
        m.player_turn = j.at("player_turn").get<int>();
        m.num_of_six = j.at("num_of_six").get<int>();
        m.rolls = j.at("rolls").get<int>();
        m.player_position = j.at("player_position").get<int>();
        m.win = j.at("win").get<std::array<int, 4>>();
        m.turn_elapsed = j.at("turn_elapsed").get<float>();
        m.names = j.at("names").get<std::array<std::string, 4>>();
        m.avatars = j.at("avatars").get<std::array<std::string, 4>>();
        m.totals = j.at("totals").get<std::array<std::array<int, 4>, 4>>();
        m.looks = j.at("looks").get<std::array<std::array<std::array<float, 4>, 4>, 4>>();
        for (const auto& c : j.at("cells"))
            m.cells.emplace_back(c.at("cell").get<std::string>(), c.at("pawns").get<std::vector<std::array<int, 2>>>());
        m.dice = j.at("dice");
        m.stake = j.at("stake").get<int>();
    } catch (const nlohmann::json::exception& e) {
        check(false, std::string("a field is missing or of the wrong kind (") + e.what() + ")", why);
        return std::nullopt;
    }
    // The whole state must make one position of one match.
    const bool ai = m.scene == "2Player_AI";
    // The order matters, as && stops at the first failure: player_turn is known to be 1 to 4
    // before it indexes `win`, and the level is known to exist before its dice are looked up. A
    // `win` of -1 means the seat is still playing.
    bool ok = check(ai || m.scene == "4Player_Online", "an unknown kind of match", why) &&
              check(m.my_player_id >= 1 && m.my_player_id <= 4, "no such colour", why) &&
              check(m.number_of_player >= 2 && m.number_of_player <= 4, "no such number of players", why) &&
              check(ai ? ::ai::find_level(m.level) != nullptr : m.level == 0, "no such level", why) &&
              check(m.player_turn >= 1 && m.player_turn <= 4 && m.win[m.player_turn - 1] == -1,
                    "the seat on turn does not play", why) &&
              check(m.num_of_six >= 0 && m.num_of_six < 3 && m.rolls >= 0 && m.turn >= 0, "counts out of range", why) &&
              check(m.turn_elapsed >= 0 && m.turn_elapsed <= 60.5f, "the turn timer is out of range", why) &&
              check(m.dice == dice_in_use(m.scene, m.level), "other dice sequences than this game's", why);
    if (!ok) return std::nullopt;
    // Every pawn that has left base stands on exactly the cell its total names, once.
    std::map<std::string, int> expected;   // cell -> pawns that must stand there
    // Pawns already met in the cell lists, as [player id, pawn].
    std::set<std::array<int, 2>> seen;
    for (int p = 1; p <= 4 && ok; ++p)
        for (int k = 0; k < 4 && ok; ++k) {
            const int t = m.totals[p - 1][k];
            const auto& look = m.looks[p - 1][k];
            ok = check(t >= 0 && t <= 57, "a pawn's total is out of range", why) &&
                 check(std::fabs(look[0]) <= kBoardSize && std::fabs(look[1]) <= kBoardSize &&
                           std::fabs(look[2]) <= 2 * kBoardDepth && (look[3] == 0 || look[3] == 1),
                       "a pawn is drawn off the board", why);
            // Counted only after the range check. A total of 0 is a pawn in base, which must
            // appear in no cell list.
            if (ok && t > 0) ++expected[cell_name(board_position(m, p), t)];
        }
    for (const auto& [name, pawns] : m.cells) {
        if (!ok) break;
        for (const auto& [p, k] : pawns) {
            // The ranges are tested before `p` and `k` index `totals`; insert() reports false for
            // a pawn listed before, in this cell or another.
            ok = check(p >= 1 && p <= 4 && k >= 0 && k <= 3 && seen.insert({p, k}).second, "a pawn stands twice", why) &&
                 check(m.totals[p - 1][k] > 0 && cell_name(board_position(m, p), m.totals[p - 1][k]) == name,
                       "a pawn stands on another cell than its total names", why);
            if (!ok) break;
            // The name was just matched to the pawn's own total, so this entry exists. Two pawns
            // due on one cell start it at 2, and listing both brings it to 0.
            --expected[name];
        }
    }
    // A count above 0 means a pawn with a total above 0 was missing from the cell lists.
    for (const auto& [name, n] : expected) ok = ok && check(n == 0, "a pawn that left base stands nowhere", why);
    if (!ok) return std::nullopt;
    return m;
}

void SavedMatchStore::save(const SavedMatch& match) { prefs_.set_text(kKey, match.to_json().dump()); }

std::optional<SavedMatch> SavedMatchStore::load() {
    const auto text = prefs_.get_text(kKey);
    if (!text) {
        // The key exists but yields no text, so there is nothing to copy and the file set aside is
        // empty.
        if (prefs_.has(kKey)) set_aside("", "not a text");
        return std::nullopt;
    }
    std::string why;
    // With exceptions turned off, broken JSON gives a discarded value, which must be tested before
    // from_json() sees it.
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    auto m = j.is_discarded() ? std::nullopt : SavedMatch::from_json(j, &why);
    if (!m) set_aside(*text, j.is_discarded() ? "not readable as a saved match" : why);
    return m;
}

// An empty result also comes back when the save is readable, or when it could not be written aside
// and so stays in the store.
std::string SavedMatchStore::set_aside_if_unreadable() {
    if (!prefs_.has(kKey)) return "";
    const auto text = prefs_.get_text(kKey);
    std::string why = "not a text";
    if (text) {
        const auto j = nlohmann::json::parse(*text, nullptr, false);
        // from_json() clears the "not a text" put in `why` above before giving its own reason.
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
        // If the test itself fails, exists() returns false and the loop ends, leaving open() below
        // to decide.
        if (!std::filesystem::exists(target, ec)) break;
    }
    bool written = false;
    // O_EXCL makes open() fail if the file has appeared since the test, so an earlier damaged save
    // is never overwritten.
    if (int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); fd >= 0) {
        // A short write counts as a failure, just like a failed sync, and keeps the key in the
        // store.
        written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        ::close(fd);
    }
    if (!written) {
        // It stays where it is rather than be lost; it is not offered.
        engine::log("saved match: the save cannot be rebuilt (", why, ") and could not be written aside to ", target);
        return "";
    }
    engine::log("saved match: the save cannot be rebuilt (", why, "); set it aside in ", target);
    prefs_.remove(kKey);
    return target;
}

}  // namespace board
