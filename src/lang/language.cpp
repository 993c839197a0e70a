/*
 * Keeps the current language in one atomic that the text and number functions read on each call.
 * tr() and trc() look the English up in that language's catalogue and fall back to the English
 * itself. Numbers pass from number() to number_text(), which groups them, and on to digits(),
 * which changes the script; ascii_digits() goes the opposite way for typed input.
 */
#include "lang/language.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "engine/utf8.h"
#include "lang/catalogue.h"

namespace lang {

namespace {

// Relaxed order is enough, since no other data is published through this value.
std::atomic<Language> current{Language::English};

const Catalogue& catalogue_of(Language l) {
    // Built for all languages at the first call, which the language makes thread-safe. The enum
    // value is the index, so kLanguages must hold every enumerator, numbered from 0 without gaps.
    static const std::array<std::unique_ptr<Catalogue>, kLanguages.size()> all = [] {
        std::array<std::unique_ptr<Catalogue>, kLanguages.size()> a;
        for (Language each : kLanguages) a[static_cast<int>(each)] = std::make_unique<Catalogue>(catalogue_text(each));
        return a;
    }();
    return *all[static_cast<int>(l)];
}

// The UTF-8 of the digit zero of the language's script (the other nine follow it).
char32_t zero_of(Language l) {
    switch (l) {
        case Language::Bengali: return U'\u09E6';
        default: return U'0';   // Hindi keeps the international digits, as Hindi apps show them
    }
}

}  // namespace

std::string_view code(Language l) {
    switch (l) {
        case Language::Bengali: return "bn";
        case Language::Hindi: return "hi";
        default: return "en";
    }
}

std::string_view own_name(Language l) {
    switch (l) {
        case Language::Bengali: return "\u09AC\u09BE\u0982\u09B2\u09BE";
        case Language::Hindi: return "\u0939\u093F\u0928\u094D\u0926\u0940";
        default: return "English";
    }
}

std::optional<Language> from_code(std::string_view c) {
    for (Language l : kLanguages)
        if (code(l) == c) return l;
    return std::nullopt;
}

std::optional<Language> from_locales(const std::vector<std::string>& locales) {
    for (const std::string& locale : locales) {
        // The part before the first separator decides: "bn_BD" gives "bn", "EN.UTF-8" gives "en"
        // once lowered. Without a separator the whole name is taken.
        std::string primary = locale.substr(0, locale.find_first_of("-_."));
        for (char& ch : primary)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (auto l = from_code(primary)) return l;
    }
    return std::nullopt;
}

void set_language(Language l) { current.store(l, std::memory_order_relaxed); }
Language language() { return current.load(std::memory_order_relaxed); }

std::string tr(std::string_view english) {
    const Language l = language();
    if (l == Language::English) return std::string(english);
    // Looks up without a context, so an entry that has a msgctxt is found by trc() alone.
    const std::string* t = catalogue_of(l).find(english);
    return t ? *t : std::string(english);
}

std::string trc(std::string_view context, std::string_view english) {
    const Language l = language();
    if (l == Language::English) return std::string(english);
    const std::string* t = catalogue_of(l).find(english, context);
    return t ? *t : std::string(english);
}

std::string fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            // An unknown name or a missing close brace leaves the brace as text and the scan goes
            // on one character later, so in "{a {b}" the inner "{b}" is still filled.
            const std::size_t close = text.find('}', i);
            if (close != std::string_view::npos) {
                const std::string_view name = text.substr(i + 1, close - i - 1);
                const auto* hit = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
                if (hit != values.end()) {
                    // The value is not scanned again: braces inside it stay as they are.
                    out += hit->second;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

std::string number(long long value) { return number_text(std::to_string(value)); }

std::string number_text(std::string_view ascii) {
    const Language l = language();
    if (l == Language::English) return std::string(ascii);
    // Only the first run of digits is grouped; a sign before it and a fraction after it are copied
    // unchanged.
    std::size_t start = 0;
    while (start < ascii.size() && (ascii[start] < '0' || ascii[start] > '9')) ++start;
    std::size_t end = start;
    while (end < ascii.size() && ascii[end] >= '0' && ascii[end] <= '9') ++end;
    // South Asian grouping: the last three digits, then pairs (1,00,000).
    std::string grouped(ascii.substr(0, start));
    const std::size_t n = end - start;
    for (std::size_t i = 0; i < n; ++i) {
        grouped += ascii[start + i];
        const std::size_t left = n - i - 1;
        // 1234567 has n = 7: commas follow the digits with 5 and 3 left, giving 12,34,567. 12345
        // becomes 12,345, while 1234 stays whole.
        if (n >= 5 && left >= 3 && (left - 3) % 2 == 0) grouped += ',';
    }
    grouped += ascii.substr(end);
    // Hindi comes back from digits() unchanged, so it gets the grouping with ASCII digits.
    return digits(grouped);
}

std::string digits(std::string_view ascii) {
    const char32_t zero = zero_of(language());
    if (zero == U'0') return std::string(ascii);
    std::string out;
    for (char c : ascii) {
        // Bytes of multi-byte characters lie above the ASCII digits, so other UTF-8 text passes
        // through whole.
        if (c >= '0' && c <= '9') engine::append_utf8(out, zero + static_cast<char32_t>(c - '0'));
        else out += c;
    }
    return out;
}

std::string ascii_digits(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bengali digits are E0 A7 A6..AF, Devanagari E0 A5 A6..AF.
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        if (i + 2 < text.size() && b(i) == 0xE0 && (b(i + 1) == 0xA7 || b(i + 1) == 0xA5) && b(i + 2) >= 0xA6 &&
            b(i + 2) <= 0xAF) {
            // E0 A7 A9 gives A9 - A6 = 3, so '3'; the skip of two and the loop's own step pass all
            // three bytes.
            out += static_cast<char>('0' + (b(i + 2) - 0xA6));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace lang
