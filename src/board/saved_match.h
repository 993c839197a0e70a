#pragma once
// An unfinished match, kept so that it survives the game being closed or
// killed. Either match saves its whole state at every quiet point (the turn
// has been handed over and no roll, walk, walk back or search is under way)
// as one text under one key of the preference store: a single committed
// write, with the same guarantees as the balance. A save holds everything
// needed to rebuild the match exactly; a save that cannot be read (damaged,
// or written by a version this one does not know) is set aside as a file in
// the data folder and the game starts as if there were none.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs.h"

namespace board {

struct SavedMatch {
    static constexpr int kVersion = 1;

    std::string scene;              // "2Player_AI" or "4Player_Online"
    int my_player_id = 1;
    int number_of_player = 2;
    int level = 0;                  // 0 in the local match
    int turn = 0;                   // hand-overs since the match began
    int player_turn = 1;
    int num_of_six = 0;
    int rolls = 0;                  // the rolls counted by the match (the exit charge reads it)
    int player_position = 0;        // places taken so far
    std::array<int, 4> win{-1, -1, -1, -1};
    float turn_elapsed = 0;         // seconds of the turn timer gone
    std::array<std::string, 4> names;     // by board position
    std::array<std::string, 4> avatars;   // by board position
    std::array<std::array<int, 4>, 4> totals{};   // [player id - 1][pawn]
    // The pawns on each occupied cell in their order on it, as [player id, pawn]:
    // "c<index>" a common path cell, "h<board position>_<index>" a home column cell.
    std::vector<std::pair<std::string, std::vector<std::array<int, 2>>>> cells;
    // How each pawn is drawn where it stands: world x, y, depth, and 1 when
    // drawn small in a crowd. A crowd that a pawn has left keeps its layout
    // until the next pawn arrives, so the drawing is kept as it stood.
    std::array<std::array<std::array<float, 4>, 4>, 4> looks{};   // [player id - 1][pawn]
    nlohmann::json dice = nlohmann::json::object();   // the dice sequences in use, by name
    int stake = 0;
    // The Id of the history's last row while the match is played (a match
    // against the computer writes its own row only at its end): a history
    // with a later row has counted this match. -1 where it is not known.
    int history_last_row = -1;

    nlohmann::json to_json() const;
    // nullopt with the reason when `j` is not a save this version can rebuild.
    static std::optional<SavedMatch> from_json(const nlohmann::json& j, std::string* why);
};

// The dice sequences a match of that kind and level draws from, by name.
nlohmann::json dice_in_use(const std::string& scene, int level);
// The board position of a player id in the saved match's seating.
int board_position(const SavedMatch& match, int player_id);

class SavedMatchStore {
public:
    static constexpr const char* kKey = "saved_match";

    explicit SavedMatchStore(engine::PreferenceStore& prefs) : prefs_(prefs) {}

    bool exists() const { return prefs_.has(kKey); }
    void save(const SavedMatch& match);
    void remove() { prefs_.remove(kKey); }
    // The saved match, if one is there and can be read. One that cannot is
    // set aside (see set_aside) and nullopt comes back.
    std::optional<SavedMatch> load();
    // Called at start: a save that cannot be read goes to a file
    // "saved_match.damaged-<n>" beside the preference store and leaves the
    // store; its path comes back ("" when there was nothing to set aside).
    std::string set_aside_if_unreadable();

private:
    std::string set_aside(const std::string& text, const std::string& why);
    engine::PreferenceStore& prefs_;
};

}  // namespace board
