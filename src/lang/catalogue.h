#pragma once
// A message catalogue read from the text of a gettext PO file: the
// translation of each message, looked up by its English text (and context,
// when the same English says two things). Entries marked fuzzy, and entries
// without a translation, are left out: the English shows for them.
//
// Only what the game's catalogues use is read: msgctxt, msgid, msgstr, the
// "#, " flags and the C escapes of PO strings. Plural forms are skipped.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lang {

struct PoEntry {
    std::string context;        // msgctxt, empty when none
    std::string id;             // msgid: the English
    std::string translation;    // msgstr
    bool fuzzy = false;
};

// Every entry of a PO text but the header (msgid ""), in file order.
// Lines it cannot read are skipped; `errors` counts them when given.
std::vector<PoEntry> read_po(std::string_view text, int* errors = nullptr);

class Catalogue {
public:
    Catalogue() = default;
    explicit Catalogue(std::string_view po_text);

    // The translation, or nullptr when the catalogue has none.
    const std::string* find(std::string_view id, std::string_view context = {}) const;
    std::size_t size() const { return messages_.size(); }

private:
    std::unordered_map<std::string, std::string> messages_;   // key: context \x04 id (gettext's own form)
};

}  // namespace lang
