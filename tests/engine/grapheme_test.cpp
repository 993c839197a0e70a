// Names in any script: typing and erasing them letter by letter as the player
// sees the letters (grapheme clusters), the length limit counting those.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui.h"

namespace {

struct NameCase {
    const char* script;
    std::string typed;
    std::vector<std::string> erased;   // after each backspace, down to nothing
};

TEST(Names, BackspaceTakesTheLastLetterAwayWhole) {
    const NameCase cases[] = {
        {"Latin", "Ana", {"An", "A", ""}},
        // Bengali: a vowel sign before its consonant (ে), the conjunct ক্ষ, য় with its nukta.
        {"Bengali", "রেখা ক্ষমা আয়", {"রেখা ক্ষমা আ", "রেখা ক্ষমা ", "রেখা ক্ষমা", "রেখা ক্ষ", "রেখা ", "রেখা", "রে", ""}},
        // Devanagari: the short i, the conjuncts क्ष and स्त, an anusvara.
        {"Devanagari", "किरण क्षमा दोस्तों", {"किरण क्षमा दो", "किरण क्षमा ", "किरण क्षमा", "किरण क्ष", "किरण ", "किरण", "किर", "कि", ""}},
        // An emoji with a skin tone, and two joined into one.
        {"emoji", "A\U0001F44D\U0001F3FD\U0001F468\u200D\U0001F469", {"A\U0001F44D\U0001F3FD", "A", ""}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.script);
        std::string text = c.typed;
        for (const std::string& expected : c.erased) {
            text = engine::without_last_grapheme(text);
            EXPECT_EQ(text, expected);
            EXPECT_EQ(engine::utf8_valid(text), text) << "never half a UTF-8 sequence";
        }
        EXPECT_EQ(engine::grapheme_count(c.typed), c.erased.size());
    }
}

TEST(Names, TheLengthLimitCountsLettersAsTheyAreSeen) {
    struct Case { std::string text; std::size_t limit; std::string kept; };
    const Case cases[] = {
        {"Alexander", 4, "Alex"},
        {"ক্ষমা", 1, "ক্ষ"},            // five code points, two letters
        {"কি", 1, "কি"},                // the vowel sign stays with its consonant
        {"क्षत्रिय", 2, "क्षत्रि"},
        {"\u09BFকা", 1, "\u09BF"},       // a lone vowel sign at the start is a letter of its own
    };
    for (const Case& c : cases) EXPECT_EQ(engine::grapheme_prefix(c.text, c.limit), c.kept) << c.text;
}

// Each text split into the letters a reader sees, in many scripts.
TEST(Names, EveryScriptSplitsIntoTheLettersAReaderSees) {
    struct Case { const char* script; std::string text; std::vector<std::string> letters; };
    const Case cases[] = {
        {"Latin", "Ana", {"A", "n", "a"}},
        {"Latin, a combining accent", "Re\u0301ne", {"R", "e\u0301", "n", "e"}},
        {"Bengali", "রেখা ক্ষমা আয়", {"রে", "খা", " ", "ক্ষ", "মা", " ", "আ", "য়"}},
        {"Bengali, a lone vowel sign first", "\u09BFকা", {"\u09BF", "কা"}},
        {"Devanagari", "किरण क्षत्रिय दोस्तों", {"कि", "र", "ण", " ", "क्ष", "त्रि", "य", " ", "दो", "स्तों"}},
        {"Gujarati", "કિ", {"કિ"}},
        {"Tamil (its virama joins no conjunct)", "தமிழ்", {"த", "மி", "ழ்"}},
        {"Telugu", "క్ష", {"క్ష"}},
        {"Arabic with a vowel mark", "مَ", {"مَ"}},
        {"a flag", "\U0001F1EE\U0001F1F3\U0001F1E7\U0001F1E9", {"\U0001F1EE\U0001F1F3", "\U0001F1E7\U0001F1E9"}},
        {"a keycap", "1\uFE0F\u20E3!", {"1\uFE0F\u20E3", "!"}},
        {"emoji with a skin tone, and two joined", "A\U0001F44D\U0001F3FD\U0001F468\u200D\U0001F469",
         {"A", "\U0001F44D\U0001F3FD", "\U0001F468\u200D\U0001F469"}},
        {"Hangul syllable of three jamo", "\u1100\u1161\u11A8", {"\u1100\u1161\u11A8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::vector<std::size_t> starts = engine::grapheme_starts(c.text);
        std::vector<std::string> letters;
        for (std::size_t k = 0; k < starts.size(); ++k)
            letters.push_back(c.text.substr(starts[k], (k + 1 < starts.size() ? starts[k + 1] : c.text.size()) - starts[k]));
        EXPECT_EQ(letters, c.letters);
        EXPECT_EQ(engine::grapheme_count(c.text), c.letters.size());
        EXPECT_EQ(engine::without_last_grapheme(c.text), c.text.substr(0, c.text.size() - c.letters.back().size()));
    }
}

}  // namespace
