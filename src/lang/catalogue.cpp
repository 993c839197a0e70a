/*
 * Reads PO text into entries and keeps the usable ones in a hash map for look-up. read_po() goes
 * line by line: a keyword opens a field, quoted strings are appended to it, and the start of the
 * next entry closes the one before. The Catalogue constructor files the translations under
 * key_of(), and find() builds its key the same way, so a change to the key form belongs there
 * alone.
 */
#include "lang/catalogue.h"

namespace lang {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The value of one quoted PO string ("..."), escapes undone. False when the
// line is not one.
bool unquote(std::string_view s, std::string& out) {
    s = trim(s);
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    s = s.substr(1, s.size() - 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c != '\\') {
            // A bare quote inside means that the line holds more than one string, as in "a" "b".
            if (c == '"') return false;
            out += c;
            continue;
        }
        // A backslash in last place has escaped the closing quote, so the string never ends.
        if (++i == s.size()) return false;
        switch (s[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default: return false;
        }
    }
    return true;
}

std::string key_of(std::string_view context, std::string_view id) {
    if (context.empty()) return std::string(id);
    std::string k(context);
    // The separator keeps pairs apart that would otherwise join to the same text: "ab" with "c"
    // and "a" with "bc".
    k += '\x04';
    k += id;
    return k;
}

}  // namespace

std::vector<PoEntry> read_po(std::string_view text, int* errors) {
    std::vector<PoEntry> entries;
    PoEntry cur;
    bool have_id = false, plural = false;
    std::string* field = nullptr;
    auto finish = [&] {
        // The header (empty id) and plural entries are dropped here; the full reset below keeps a
        // fuzzy flag from leaking into the next entry.
        if (have_id && !cur.id.empty() && !plural) entries.push_back(cur);
        cur = PoEntry{};
        have_id = plural = false;
        field = nullptr;
    };
    auto bad = [&] {
        if (errors) ++*errors;
        field = nullptr;
    };
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(from, end - from));
        from = end + 1;
        if (line.empty()) continue;
        if (line.front() == '#') {
            if (line.rfind("#,", 0) == 0) {
                // Flags stand before the msgid they belong to, so an open entry is closed first;
                // otherwise the flag would mark the previous message.
                if (have_id) finish();
                if (line.find("fuzzy") != std::string_view::npos) cur.fuzzy = true;
            }
            continue;
        }
        if (line.front() == '"') {
            // After a bad line field is null, so its continuation lines count as errors too
            // instead of landing in a wrong field.
            if (!field || !unquote(line, *field)) bad();
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        if (word == "msgctxt") {
            if (have_id) finish();
            field = &cur.context;
        } else if (word == "msgid") {
            if (have_id) finish();
            have_id = true;
            field = &cur.id;
        } else if (word == "msgstr") {
            field = &cur.translation;
        } else if (word == "msgid_plural" || word.rfind("msgstr[", 0) == 0) {
            plural = true;
            field = nullptr;
            continue;
        } else {
            bad();
            continue;
        }
        if (!unquote(rest, *field)) bad();
    }
    finish();
    return entries;
}

Catalogue::Catalogue(std::string_view po_text) {
    // When a key occurs twice, the later entry replaces the earlier one.
    for (PoEntry& e : read_po(po_text))
        if (!e.fuzzy && !e.translation.empty()) messages_[key_of(e.context, e.id)] = std::move(e.translation);
}

const std::string* Catalogue::find(std::string_view id, std::string_view context) const {
    auto it = messages_.find(key_of(context, id));
    // The pointer leads into the map, so it holds only while this catalogue lives unchanged.
    return it == messages_.end() ? nullptr : &it->second;
}

}  // namespace lang
