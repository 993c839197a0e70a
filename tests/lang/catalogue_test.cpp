// The PO reader, and the catalogues against the sources: every message the
// code uses is translated in every language, with the same placeholders, and
// no catalogue holds a message the code no longer uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "lang/catalogue.h"
#include "lang/language.h"

namespace {

// A file that can't be opened reads as empty text, so it shows up later as missing entries. Binary
// mode keeps the bytes as they are for the exact comparison with the program's copy.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using Key = std::pair<std::string, std::string>;   // context, English

// When a context and English text occur twice, the later entry replaces the earlier. The reader's
// error count is dropped here, so a test that cares about it calls read_po itself.
std::map<Key, lang::PoEntry> entries_of(std::string_view po) {
    std::map<Key, lang::PoEntry> out;
    for (lang::PoEntry& e : lang::read_po(po)) out[{e.context, e.id}] = e;
    return out;
}

// A multiset ignores order, which a translation may change, but keeps repeats: "{a} {a}" does not
// match "{a}".
std::multiset<std::string> placeholders(const std::string& text) {
    // Each "{name}" of lower-case letters, digits and underscores.
    auto named = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    std::multiset<std::string> out;
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        while (end < text.size() && named(text[end])) ++end;
        // Empty, unclosed or otherwise spelled braces such as "{}" or "{Name}" are passed over.
        // The search goes on just after the opening brace, so "{{n}" still yields "{n}".
        if (end > open + 1 && end < text.size() && text[end] == '}') out.insert(text.substr(open, end - open + 1));
    }
    return out;
}

// The messages of the sources, as xgettext finds them today.
const std::map<Key, lang::PoEntry>& used_messages() {
    // Built on first use and kept, so the extraction script runs once per process however many
    // tests ask for it.
    static const std::map<Key, lang::PoEntry> used = [] {
        // A file of this process's own: the tests of this file run side by side.
        const std::string pot = std::string(LUDO_TEST_TMP) + "/sources-" + std::to_string(getpid()) + ".pot";
        const std::string cmd = std::string(LUDO_SOURCE_DIR) + "/scripts/extract-messages " + pot;
        // An ASSERT can't be used in a function that returns a value, so after a failure the code
        // goes on to read whatever file is there.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        auto entries = entries_of(read_file(pot));
        std::remove(pot.c_str());
        return entries;
    }();
    return used;
}

TEST(PoReader, ReadsEntriesEscapesContextsAndLeavesOutFuzzyAndUntranslated) {
    const char* po = R"po(
msgid ""
msgstr "Language: bn\n"

#: a.cpp:1
msgid "Play"
msgstr "খেলুন"

msgctxt "seat colour"
msgid "Red"
msgstr "লাল"

msgid ""
"Two "
"lines\n"
msgstr "দুই \"লাইন\"\\\n"

#, fuzzy
msgid "Old"
msgstr "পুরনো"

msgid "Untranslated"
msgstr ""
)po";
    int errors = 0;
    auto entries = lang::read_po(po, &errors);
    EXPECT_EQ(errors, 0);
    // The text has six entries, but the header with its empty msgid is not returned, so "Play" is
    // at index 0.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].context, "seat colour");
    EXPECT_EQ(entries[2].id, "Two lines\n");
    EXPECT_TRUE(entries[3].fuzzy);
    // The fuzzy mark belongs only to the entry it stands above and must not carry over to the
    // next.
    EXPECT_FALSE(entries[4].fuzzy);

    lang::Catalogue c(po);
    ASSERT_NE(c.find("Play"), nullptr);
    EXPECT_EQ(*c.find("Play"), "খেলুন");
    // A message with a context is found only when that context is given.
    EXPECT_EQ(c.find("Red"), nullptr);
    ASSERT_NE(c.find("Red", "seat colour"), nullptr);
    EXPECT_EQ(*c.find("Red", "seat colour"), "লাল");
    ASSERT_NE(c.find("Two lines\n"), nullptr);
    EXPECT_EQ(*c.find("Two lines\n"), "দুই \"লাইন\"\\\n");
    EXPECT_EQ(c.find("Old"), nullptr);
    EXPECT_EQ(c.find("Untranslated"), nullptr);
    // read_po returns fuzzy and untranslated entries, and the catalogue drops them: 5 - 2 = 3.
    EXPECT_EQ(c.size(), 3u);
}

TEST(PoReader, CountsLinesItCannotRead) {
    int errors = 0;
    lang::read_po("msgid \"a\nmsgstr \"b\"\nbogus line\n", &errors);
    // Of the three lines, the first has a quote that is never closed and the last has no keyword;
    // the msgstr between them is well formed.
    EXPECT_EQ(errors, 2);
}

TEST(Catalogues, TemplateIsMadeFromTheSources) {
    const auto in_template = entries_of(read_file(std::string(LUDO_SOURCE_DIR) + "/po/ludo.pot"));
    // Only the keys are compared, so changed source references or flags don't make the template
    // out of date.
    std::set<Key> a, b;
    for (const auto& [k, e] : used_messages()) a.insert(k);
    for (const auto& [k, e] : in_template) b.insert(k);
    EXPECT_EQ(a, b) << "po/ludo.pot is out of date: run scripts/update-po";
}

TEST(Catalogues, EveryLanguageTranslatesEveryMessageWithItsPlaceholdersAndNoMore) {
    for (lang::Language l : lang::kLanguages) {
        // English has no catalogue to check: its texts are the message ids themselves.
        if (l == lang::Language::English) continue;
        const std::string code(lang::code(l));
        SCOPED_TRACE(code);
        const std::string text = read_file(std::string(LUDO_SOURCE_DIR) + "/po/" + code + ".po");
        EXPECT_EQ(text, lang::catalogue_text(l)) << "the program holds another copy of po/" << code << ".po";
        int errors = 0;
        lang::read_po(text, &errors);
        EXPECT_EQ(errors, 0);
        const auto catalogue = entries_of(text);
        for (const auto& [key, used] : used_messages()) {
            auto it = catalogue.find(key);
            if (it == catalogue.end()) {
                ADD_FAILURE() << "missing: \"" << key.second << "\"";
                // Without an entry the iterator is the end of the map, and the checks below would
                // dereference it.
                continue;
            }
            EXPECT_FALSE(it->second.translation.empty()) << "empty: \"" << key.second << "\"";
            EXPECT_FALSE(it->second.fuzzy) << "fuzzy: \"" << key.second << "\"";
            // The id is the English text, so its placeholders are the ones expected: "{name}"
            // there must appear as "{name}" here, untranslated.
            EXPECT_EQ(placeholders(it->second.translation), placeholders(key.second))
                << "placeholders of \"" << key.second << "\"";
        }
        // The loop above finds messages the catalogue lacks; this one finds those it has beyond
        // the sources, so together they require the same set of keys.
        for (const auto& [key, e] : catalogue)
            EXPECT_TRUE(used_messages().count(key)) << "no longer used: \"" << key.second << "\"";
    }
}

}  // namespace
