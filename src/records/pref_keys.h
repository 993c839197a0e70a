#pragma once
// The keys under which the game keeps its values in the preference store.
#include <algorithm>
#include <climits>
#include <string>

namespace pref_keys {

inline constexpr char total_point[] = "total_point";  // int: the balance in dollars
inline constexpr char level_2[] = "level-2";          // int > 0: level 2 unlocked
inline constexpr char level_3[] = "level-3";          // int > 0: level 3 unlocked
inline constexpr char player1_name[] = "player1_name";  // text
inline constexpr char player2_name[] = "player2_name";  // text
// int: the Id of the last history row whose result the balance holds. It is
// written in the same transaction as the balance at a match end, so a start
// can tell a row that reached the history but not the balance.
inline constexpr char history_counted[] = "history_counted";
inline constexpr char language[] = "language";          // text: the language chosen, "en", "bn" or "hi"
// int 1: the player has rolled (moved) once by their own tap, so a match no
// longer points at the dice (the pawns).
inline constexpr char tutorial_rolled[] = "tutorial_rolled";
inline constexpr char tutorial_moved[] = "tutorial_moved";

// The unlock key of `level`: after a won match at level L the match end
// writes under level(L + 1).
inline std::string level(int level) { return "level-" + std::to_string(level); }

// The balance after a win, a loss or a reward of `change` dollars. The
// balance is an int with no limit of the game's own: it stops at the largest
// int rather than wrap, and never goes below 0 (a negative stored balance
// would read as a fresh install).
inline int balance_after(int balance, long long change) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(balance) + change, 0, INT_MAX));
}

}  // namespace pref_keys
