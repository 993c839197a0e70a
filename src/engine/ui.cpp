/*
 * Measures, cuts and cleans UTF-8 text by what a reader sees as letters, and gives the button,
 * slider and text field their behaviour. Each control sets up its look or child object in awake()
 * and follows the engine's input in update(). Typed text passes through utf8_valid() before the
 * grapheme functions, which rely on well-formed bytes. Slider changes meet in set_value();
 * drag_to() also tells the listener.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace engine {

std::size_t utf8_length(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Stops at the lead byte after the n-th code point, so no sequence is split: "aéb" with n = 2 is
// cut at byte 3.
std::string utf8_prefix(const std::string& s, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            if (count == n) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

namespace {

// The few properties of grapheme clustering the game's scripts need (a
// subset of Unicode's extended grapheme clusters).
bool extends(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) ||                          // combining marks
           (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x093C) || (c >= 0x093E && c <= 0x094F) ||
           (c >= 0x0951 && c <= 0x0957) || c == 0x0962 || c == 0x0963 ||                   // Devanagari signs
           (c >= 0x0981 && c <= 0x0983) || c == 0x09BC || (c >= 0x09BE && c <= 0x09CD) || c == 0x09D7 ||
           c == 0x09E2 || c == 0x09E3 || c == 0x09FE ||                                     // Bengali signs
           c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}
bool virama(char32_t c) { return c == 0x094D || c == 0x09CD; }
bool consonant(char32_t c) {
    return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F) || (c >= 0x0978 && c <= 0x097F) ||
           (c >= 0x0995 && c <= 0x09B9) || (c >= 0x09DC && c <= 0x09DF) || c == 0x09F0 || c == 0x09F1;
}
bool pictographic(char32_t c) { return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF); }

// The code point at byte `i` of well-formed UTF-8, and its length.
char32_t decode_at(const std::string& s, std::size_t i, std::size_t& len) {
    const auto b = static_cast<unsigned char>(s[i]);
    len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
    // A sequence cut off by the end of the string is shortened to the bytes left, so the loop
    // below stays inside `s`.
    if (i + len > s.size()) len = s.size() - i;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    return c;
}

}  // namespace

std::vector<std::size_t> grapheme_starts(const std::string& s) {
    std::vector<std::size_t> starts;
    char32_t base = 0;                       // the last code point that is not a mark
    bool after_virama = false, zwj_after_emoji = false;
    for (std::size_t i = 0, len = 0; i < s.size(); i += len) {
        const char32_t c = decode_at(s, i, len);
        // A mark at the very start has nothing to join and opens a cluster. In U+0995 U+09CD
        // U+09B7 the sign joins as a mark and sets after_virama, then the second consonant joins
        // through it: one start, at byte 0.
        const bool joins = !starts.empty() && (extends(c) || (after_virama && consonant(c)) ||
                                               (zwj_after_emoji && pictographic(c)));
        if (!joins) starts.push_back(i);
        // Marks leave `base` alone, so an emoji followed by a skin tone and U+200D still counts as
        // an emoji here.
        zwj_after_emoji = c == 0x200D && pictographic(base);
        // U+200D keeps a virama's effect; U+200C or another mark ends it, and the next consonant
        // starts a new letter.
        after_virama = virama(c) || (after_virama && c == 0x200D);
        if (!extends(c)) base = c;
    }
    return starts;
}

std::size_t grapheme_count(const std::string& s) { return grapheme_starts(s).size(); }

std::string grapheme_prefix(const std::string& s, std::size_t n) {
    const std::vector<std::size_t> starts = grapheme_starts(s);
    return n < starts.size() ? s.substr(0, starts[n]) : s;
}

std::string without_last_grapheme(const std::string& s) {
    const std::vector<std::size_t> starts = grapheme_starts(s);
    return starts.empty() ? s : s.substr(0, starts.back());
}

std::string utf8_valid(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = -1;
        // `least` is the smallest value that needs this many bytes, which catches overlong forms:
        // C0 AF decodes to 0x2F, below 0x80. A stray continuation byte leaves `extra` at -1 and is
        // dropped.
        std::uint32_t cp = 0, least = 0;
        if (c < 0x80) extra = 0, cp = c;
        else if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1Fu, least = 0x80;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0Fu, least = 0x800;
        else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07u, least = 0x10000;
        int k = 1;
        for (; extra > 0 && k <= extra && i + k < s.size(); ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) break;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        // For E2 82 41 the loop stops at k = 2, short of the 3 needed; E2 and 82 are dropped one
        // at a time and 41 is kept.
        const bool whole = extra == 0 || (extra > 0 && k == extra + 1);
        if (whole && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            out.append(s, i, static_cast<std::size_t>(extra) + 1);
            i += static_cast<std::size_t>(extra) + 1;
        } else {
            ++i;   // the lead byte goes; what follows is looked at afresh
        }
    }
    return out;
}

void Button::awake() {
    const float lift = engine().px(6);
    object().animator().set_look([lift](const Animator& a, double, Visual& v) {
        if (a.get_bool("pressed")) {
            v.offset.y -= lift;
            v.scale = 0.97f;
            v.alpha = 0.85f;
        }
    });
}

void Button::update() {
    const bool held = engine().input().pointer_held && engine().pressed_object() == &object();
    object().animator().set_bool("pressed", held);
}

void Button::on_click() {
    // The button is let up before its action runs, not at the next update().
    object().animator().set_bool("pressed", false);
    click();
}

void Slider::awake() {
    knob_ = &scene().create(object().name + "_knob", &object());
    const Engine& e = engine();
    knob_->renderer = BoxRenderer{{e.px(56), e.px(56)}, rgb(0xFFFFFF), e.px(28), rgb(0xC8CCE0), e.px(4), false};
    knob_->depth = -0.01f;
    // set_value() may have run before the knob existed; this puts it where the value already is.
    place_knob();
}

void Slider::set_value(float v) {
    value_ = std::clamp(v, min_, max_);
    place_knob();
}

void Slider::drag_to(float v) {
    set_value(v);
    if (on_change_) on_change_(value_);
}

void Slider::place_knob() {
    // An empty range would divide by zero, so it counts as 0. The knob's x is measured from the
    // bar's centre: t = 0.75 on a bar 200 wide puts it at 50.
    const float t = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    if (auto* bar = object().fill_bar()) {
        bar->fill = t;
        if (knob_) knob_->position = {(t - 0.5f) * bar->size.x, 0};
    }
}

void Slider::on_pointer_down() { dragging_ = true; }

void Slider::update() {
    if (!dragging_) return;
    const Input& in = engine().input();
    auto* bar = object().fill_bar();
    // pointer_up is let through so that the place of release still counts, before `dragging_` is
    // cleared below.
    if (bar && (in.pointer_held || in.pointer_up || in.pointer_down)) {
        // The bar is centred on its object: centre 400 and scaled width 200 put the left edge at
        // 300, so a pointer at 350 gives t = 0.25. Past either end t is clamped and the drag goes
        // on.
        const float left = object().world_position().x - bar->size.x * std::fabs(object().world_scale().x) / 2;
        const float w = bar->size.x * std::fabs(object().world_scale().x);
        const float t = std::clamp((in.pointer_world.x - left) / w, 0.0f, 1.0f);
        const float v = min_ + t * (max_ - min_);
        if (v != value_) drag_to(v);
    }
    if (!in.pointer_held) dragging_ = false;
}

void Slider::dump(nlohmann::json& out) const { out["value"] = value_; }

void TextInput::awake() {
    label_ = &scene().create(object().name + "_label", &object());
    TextRenderer t;
    t.size = engine().px(40);
    t.color = rgb(0x1B2A6B);
    // The renderer must be in place before refresh(), which writes through label_->text().
    label_->renderer = t;
    label_->depth = -0.01f;
    refresh();
}

void TextInput::on_click() { engine().set_focused_text_field(&object()); }

void TextInput::set_text(const std::string& t) {
    // Cleaned first, since the clusters are counted on well-formed text. type() sends the whole
    // text through here, so a vowel sign typed into a full field still joins the last letter,
    // while a new letter is cut off.
    text_ = grapheme_prefix(utf8_valid(t), max_chars_);
    refresh();
}

void TextInput::type(const std::string& t) { set_text(text_ + t); }

void TextInput::update() {
    if (engine().focused_text_field() != &object()) {
        refresh();
        return;
    }
    const Input& in = engine().input();
    if (!in.text.empty()) type(in.text);
    if (in.backspace && !text_.empty()) text_ = without_last_grapheme(text_);
    // Focus is given up before refresh(), so the caret goes in the same frame.
    if (in.enter) engine().set_focused_text_field(nullptr);
    refresh();
}

void TextInput::refresh() {
    if (!label_) return;
    auto* t = label_->text();
    const bool focused = engine().focused_text_field() == &object();
    // The caret changes every half second: at 3.2 s the product is 6 and it shows, at 3.6 s it is
    // 7 and it does not. It is added to the label alone, never to `text_`.
    const bool caret = focused && static_cast<long long>(engine().clock().seconds() * 2) % 2 == 0;
    if (text_.empty() && !focused) {
        t->text = placeholder_;
        t->color = rgb(0x8A90A8);
    } else {
        t->text = text_ + (caret ? "|" : "");
        t->color = rgb(0x1B2A6B);
    }
}

void TextInput::dump(nlohmann::json& out) const { out["text"] = text_; }

}  // namespace engine
