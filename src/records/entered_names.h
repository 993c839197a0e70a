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

// Whether `text` is well-formed UTF-8 (what the names panel stores).
inline bool is_utf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size() || (n == 2 && c < 0xC2) || (n == 4 && c > 0xF4)) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        const auto d = static_cast<unsigned char>(text[i + 1 < text.size() ? i + 1 : i]);
        if ((n == 3 && c == 0xE0 && d < 0xA0) || (n == 3 && c == 0xED && d > 0x9F) || (n == 4 && c == 0xF0 && d < 0x90) ||
            (n == 4 && c == 0xF4 && d > 0x8F))
            return false;   // overlong forms, surrogates, beyond U+10FFFF
        i += n;
    }
    return true;
}

// The entered names in the panel's order; a field left empty is passed over,
// and so is a stored value that is not text the panel could have typed.
inline std::vector<std::string> read(const engine::PreferenceStore& prefs) {
    std::vector<std::string> out;
    for (const char* key : {pref_keys::player1_name, pref_keys::player2_name})
        if (auto name = prefs.get_text(key); name && is_utf8(*name) && !trimmed(*name).empty()) out.push_back(trimmed(*name));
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
