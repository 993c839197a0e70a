#pragma once
// The language the game speaks, and the few things that follow from it: the
// text of every message (read from the language's PO catalogue, built into
// the program), digits, and the grouping of large numbers.
//
// Messages are the English texts themselves, marked in the sources with tr()
// (or N_() where a table holds them and tr() comes later), so a missing
// translation shows the English and English needs no catalogue at all.
// Values go into a message through named placeholders, "{amount}", so a
// translation may put them where its grammar wants them.
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Marks a message for the catalogues without translating it (tables of texts).
#define N_(text) text

namespace lang {

enum class Language { English, Bengali, Hindi };
inline constexpr std::array<Language, 3> kLanguages{Language::English, Language::Bengali, Language::Hindi};

std::string_view code(Language l);        // "en", "bn", "hi"
std::string_view own_name(Language l);    // the language's name in its own script: "English", "বাংলা", "हिन्दी"
std::optional<Language> from_code(std::string_view code);
// The first of the system's preferred locales ("bn_BD", "hi-IN", "en") that
// the game speaks; nothing when none is.
std::optional<Language> from_locales(const std::vector<std::string>& locales);

void set_language(Language l);
Language language();

// The message in the current language.
std::string tr(std::string_view english);
// The same English where it says something else (msgctxt in the catalogue).
std::string trc(std::string_view context, std::string_view english);

// `text` with each "{name}" replaced by its value.
std::string fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> values);

// A whole number in the current language: its digits, and from five digits
// on the South Asian grouping (12,34,567) outside English. English stays as
// the game has always written it.
std::string number(long long value);
// A number already written in ASCII ("-22.5", "0.00") in the current language.
std::string number_text(std::string_view ascii);
// Every ASCII digit of `text` in the current language's digits, nothing
// grouped (dates, times).
std::string digits(std::string_view ascii);
// `text` with the digits of every script the game speaks made ASCII
// ("১২৩" and "१२३" read "123"), for numbers the player types.
std::string ascii_digits(std::string_view text);

// The catalogue text of a language built into the program (empty for English).
std::string_view catalogue_text(Language l);

}  // namespace lang
