/*
 * Records the outcome of a match in two stores, the history table and the preferences, and brings
 * them back in step when only the first was written. The history row goes in first, then the
 * balance together with the Id of the last row it includes. At a start, rows with a higher Id than
 * that mark are replayed onto the balance, and the mark moves up to the last row. The mark is what
 * keeps a row from being paid twice.
 */
#include "records/match_ledger.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/prefs.h"
#include "records/db_connector.h"
#include "records/pref_keys.h"

namespace {

// Succeeds only if the whole text is one number in int range: "12" passes, while "12x" and an
// empty text fail.
bool to_int(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// What a history row says: "Id,Level-L,Win|Lose,TotalPoint,Date".
struct Row {
    int level = 0;
    bool won = false;
    int amount = 0;   // the payout of a won match
};

// The views in `fields` point into `row`, so nothing is copied. Exactly five fields are required,
// so a date containing a comma makes the row unreadable. For a lost match `amount` stays 0,
// because that row's fourth field holds the balance after the loss and not a sum to apply.
bool parse_row(const std::string& row, Row& out) {
    std::vector<std::string_view> fields;
    std::string_view rest(row);
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1))
        fields.push_back(rest.substr(0, comma));
    fields.push_back(rest);
    if (fields.size() != 5 || !fields[1].starts_with("Level-") || !to_int(fields[1].substr(6), out.level)) return false;
    if (fields[2] != "Win" && fields[2] != "Lose") return false;
    out.won = fields[2] == "Win";
    if (out.won && !to_int(fields[3], out.amount)) return false;
    return true;
}

}  // namespace

// The amount is widened before it is negated, since negating the lowest int would overflow.
int MatchLedger::balance_after(int balance, bool won, int amount) {
    return pref_keys::balance_after(balance, won ? static_cast<long long>(amount) : -static_cast<long long>(amount));
}

MatchLedger::Result MatchLedger::record_match_end(engine::PreferenceStore& prefs, int level, bool won, int amount,
                                                  const std::string& date, const std::vector<std::string>& settled) {
    const int before = prefs.get_int(pref_keys::total_point, 0);
    const int after = balance_after(before, won, amount);
    DBConnector& db = DBConnector::getInstance();
    // The balance counts every row before this one. A start notes that once
    // its first frame is shown; a match that ends before then notes it here,
    // so that a balance that fails to reach the file is settled from the row.
    if (!prefs.has(pref_keys::history_counted))
        if (const auto last = db.last_id()) prefs.set_int(pref_keys::history_counted, static_cast<int>(*last));
    // If the table cannot be made, the insert is not tried. Either failure leaves before the
    // balance is touched, so no balance exists without its row.
    if (!db.create_table() ||
        !db.insert_data({"Level-" + std::to_string(level), won ? "Win" : "Lose", std::to_string(won ? amount : after),
                         date})) {
        engine::warn("The result of this match could not be written to the history; the balance stays ", before);
        return {Saved::neither, before};
    }
    std::vector<std::pair<std::string, int>> values{{pref_keys::total_point, after},
                                                    {pref_keys::history_counted, static_cast<int>(db.inserted_id())}};
    // Winning level 3 stores 3 under the key for level 4.
    if (won) values.emplace_back(pref_keys::level(level + 1), level);
    if (prefs.set_ints(values, settled)) return {Saved::both, after};
    engine::warn("The balance of this match could not be written; the next start settles it from the history row ",
                db.inserted_id());
    return {Saved::row_only, after};
}

int MatchLedger::last_row() {
    const auto last = DBConnector::getInstance().last_id();
    return last ? static_cast<int>(std::clamp<long long>(*last, 0, std::numeric_limits<int>::max())) : -1;
}

// An unreadable history gives -1 on either side, and both cases answer false.
bool MatchLedger::counted_after(int row) {
    const int last = last_row();
    return row >= 0 && last > row;
}

int MatchLedger::settle_at_start(engine::PreferenceStore& prefs) {
    DBConnector& db = DBConnector::getInstance();
    const auto last = db.last_id();
    if (!last) return 0;   // the history cannot be read: nothing to compare with
    const int counted = prefs.get_int(pref_keys::history_counted, -1);
    // No mark, or one beyond the last row, gives no sound starting point, so the present end of
    // the history is taken as counted and nothing is paid.
    if (counted < 0 || counted > *last) {
        prefs.set_int(pref_keys::history_counted, static_cast<int>(*last));
        return 0;
    }
    if (counted == *last) return 0;
    // With a mark of 7 and a last Id of 9, rows 8 and 9 are replayed.
    const auto rows = db.get_data_after(counted);
    if (!rows) return 0;
    int balance = prefs.get_int(pref_keys::total_point, 0);
    std::vector<std::pair<std::string, int>> values;
    int settled = 0;
    for (const std::string& text : *rows) {
        Row row;
        if (!parse_row(text, row)) {
            engine::warn("History row \"", text, "\" cannot be read; it is not settled");
            continue;
        }
        balance = balance_after(balance, row.won, row.won ? row.amount : kLoss);
        if (row.won) values.emplace_back(pref_keys::level(row.level + 1), row.level);
        ++settled;
    }
    values.emplace_back(pref_keys::total_point, balance);
    // The mark passes skipped rows too, so an unreadable row is not tried again at the next start.
    values.emplace_back(pref_keys::history_counted, static_cast<int>(*last));
    prefs.set_ints(values);
    engine::log("Settled ", settled, " match result", settled == 1 ? "" : "s",
                " that reached the history but not the balance; the balance is now ", balance);
    return settled;
}
