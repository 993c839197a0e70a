#pragma once
// The balance and the history of matches against the computer, kept in two
// files that must never disagree. A match end writes the history row first,
// then, in one transaction of the preference store, the balance, the level
// unlock and the row's Id as counted (pref_keys::history_counted). So:
//   - the row cannot be written: nothing is written, the balance stays;
//   - the row is written but the preferences are not (a full disk, a kill
//     between the two): the next start finds a row after the counted one and
//     settles it, once, as the match end would have;
//   - both are written: a later start finds nothing to settle.
// No order of failures counts a match twice or loses one.
#include <string>
#include <vector>

namespace engine {
class PreferenceStore;
}

class MatchLedger {
public:
    enum class Saved { both, row_only, neither };
    struct Result {
        Saved saved;
        int balance;   // the balance the run holds now
    };

    // The balance after a match: `amount` added for a win (stopping at the
    // largest int), taken off for a loss and floored at 0.
    static int balance_after(int balance, bool won, int amount);

    // Stores a finished match at `level`: its row (LevelName, Result,
    // TotalPoint, Date), then the balance and, for a win, the unlock of the
    // next level; the keys `settled` (what belonged to the unfinished match)
    // leave the store in that same transaction.
    static Result record_match_end(engine::PreferenceStore& prefs, int level, bool won, int amount,
                                   const std::string& date, const std::vector<std::string>& settled = {});

    // The Id of the history's last row (0 when there is none), -1 when the
    // history cannot be read.
    static int last_row();
    // True when the history holds a row after `row`: a match that was being
    // played while `row` was the last has been counted.
    static bool counted_after(int row);

    // At start: settles every row after the counted one; returns how many.
    // A store without the key (a first start) or a history that was replaced
    // (its last row is before the counted one) takes the history as counted.
    static int settle_at_start(engine::PreferenceStore& prefs);

    static constexpr int kLoss = 100;   // what a lost match takes off
};
