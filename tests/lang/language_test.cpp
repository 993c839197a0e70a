// Numbers as each language writes them, placeholders, and the choice of a
// language from a code or the system's locales.
#include <gtest/gtest.h>

#include "lang/language.h"

namespace {

using lang::Language;

// Sets the language for one block, so that a failed ASSERT or an early return cannot leak it into
// the next test. The destructor goes back to English, not to the language before, so an inner
// scope would end an outer one's choice.
struct LanguageScope {
    explicit LanguageScope(Language l) { lang::set_language(l); }
    ~LanguageScope() { lang::set_language(Language::English); }
};

TEST(Numbers, FollowTheLanguage) {
    struct Case { Language l; const char* ascii; const char* shown; };
    // Bengali and Hindi group the last three digits and then pairs, but only from five digits up:
    // 1000 stays whole, while 12345678.25 becomes 1,23,45,678.25. Sign and fraction stay outside
    // the grouping, and Hindi keeps ASCII digits.
    const Case cases[] = {
        {Language::English, "100000", "100000"},
        {Language::English, "0.00", "0.00"},
        {Language::Bengali, "1000", "\u09E7\u09E6\u09E6\u09E6"},
        {Language::Bengali, "12345", "\u09E7\u09E8,\u09E9\u09EA\u09EB"},
        {Language::Bengali, "100000", "\u09E7,\u09E6\u09E6,\u09E6\u09E6\u09E6"},
        {Language::Bengali, "-22.5", "-\u09E8\u09E8.\u09EB"},
        {Language::Hindi, "1000", "1000"},
        {Language::Hindi, "100000", "1,00,000"},
        {Language::Hindi, "12345678.25", "1,23,45,678.25"},
    };
    for (const Case& c : cases) {
        LanguageScope scope(c.l);
        EXPECT_EQ(lang::number_text(c.ascii), c.shown) << lang::code(c.l) << " " << c.ascii;
    }
    LanguageScope bengali(Language::Bengali);
    // The integer overload follows the same rules: -1000000 reads as -10,00,000 in Bengali digits.
    EXPECT_EQ(lang::number(-1000000), "-\u09E7\u09E6,\u09E6\u09E6,\u09E6\u09E6\u09E6");
}

TEST(Numbers, TypedInAnyScriptReadAsAscii) {
    EXPECT_EQ(lang::ascii_digits("\u09E7\u09E6\u09E6"), "100");            // Bengali
    EXPECT_EQ(lang::ascii_digits("\u0967\u0968\u0969"), "123");            // Devanagari
    EXPECT_EQ(lang::ascii_digits("4\u09EB\u096C x"), "456 x");              // mixed, other text kept
    EXPECT_EQ(lang::ascii_digits("\u09AC\u09BE"), "\u09AC\u09BE");          // letters of the same block stay
}

TEST(Messages, PlaceholdersTakeTheirValuesWhereverTheTranslationPutsThem) {
    EXPECT_EQ(lang::fill("{name} won {amount}$", {{"amount", "500"}, {"name", "Asha"}}), "Asha won 500$");
    // A value fills every place that names it, while an unknown name and an unclosed brace are
    // copied as they stand.
    EXPECT_EQ(lang::fill("{amount} {amount} {unknown} {", {{"amount", "1"}}), "1 1 {unknown} {");
}

TEST(Choosing, CodesAndLocales) {
    EXPECT_EQ(lang::from_code("bn"), Language::Bengali);
    EXPECT_EQ(lang::from_code("hi"), Language::Hindi);
    EXPECT_EQ(lang::from_code("en"), Language::English);
    EXPECT_EQ(lang::from_code("fr"), std::nullopt);
    // Codes are matched by exact case, unlike the locales below, where "EN_us.UTF-8" gives
    // English.
    EXPECT_EQ(lang::from_code("BN"), std::nullopt);
    struct Case { std::vector<std::string> locales; std::optional<Language> chosen; };
    // The first locale with a known language wins: "fr-FR" is passed over and "hi-IN" is taken
    // before "en". Region and encoding do not matter.
    const Case cases[] = {
        {{"bn_BD"}, Language::Bengali},
        {{"fr-FR", "hi-IN", "en"}, Language::Hindi},
        {{"EN_us.UTF-8", "bn"}, Language::English},
        {{"fr", "de"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(lang::from_locales(c.locales), c.chosen);
}

TEST(Messages, EnglishIsTheMessageItselfAndAMissingTranslationShowsTheEnglish) {
    EXPECT_EQ(lang::tr("A text no catalogue holds"), "A text no catalogue holds");
    LanguageScope bengali(Language::Bengali);
    EXPECT_EQ(lang::tr("A text no catalogue holds"), "A text no catalogue holds");
}

}  // namespace
