#pragma once
// The names typed in the home screen's names panel, as the matches seat them:
// the person's seat against the computer takes the first, the seats of a
// pass-and-play match take them in turn order, and a computer seat never
// takes one of them.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "records/pref_keys.h"

namespace entered_names {

// A name as typed, without the spaces around it.
inline std::string trimmed(const std::string& name) {
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
}

// The entered names in the panel's order; a field left empty is passed over.
inline std::vector<std::string> read(const engine::PreferenceStore& prefs) {
    std::vector<std::string> out;
    for (const char* key : {pref_keys::player1_name, pref_keys::player2_name})
        if (auto name = prefs.get_text(key); name && !trimmed(*name).empty()) out.push_back(trimmed(*name));
    return out;
}

// Whether two names are the same name (Latin letters in any case).
inline bool same(const std::string& a, const std::string& b) {
    const std::string x = trimmed(a), y = trimmed(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(p) == lower(q);
    });
}

// `names` without those a person entered.
inline std::vector<std::string> without(std::vector<std::string> names, const std::vector<std::string>& entered) {
    std::erase_if(names, [&](const std::string& n) {
        return std::any_of(entered.begin(), entered.end(), [&](const std::string& e) { return same(n, e); });
    });
    return names;
}

}  // namespace entered_names
