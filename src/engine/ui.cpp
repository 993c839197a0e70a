/*
 * Cuts UTF-8 text into code points and grapheme clusters, and runs the button, slider and text
 * field on the engine's input each frame. Text set or typed into a field goes through utf8_valid,
 * then grapheme_prefix, so the cluster code there works on well-formed bytes and the limit counts
 * only what is kept. Each control holds its own state and pushes it outward: the button to an
 * animator flag, the slider to its fill bar and knob, the field to a label. Knob and label are
 * children made in awake, so the setters also work before they exist.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>
#include <utf8proc.h>

#include "engine/engine.h"

namespace engine {

// Counts the bytes that are not continuation bytes (binary 10xxxxxx), so "é", the bytes C3 A9,
// counts as one.
std::size_t utf8_length(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Cuts just before the lead byte of code point n, never inside one. For "aéb" and n = 2 the code
// points begin at bytes 0, 1 and 3, so three bytes come back; a text of n code points or fewer
// comes back whole.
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

// Unicode's extended grapheme clusters come from utf8proc. The Debian
// version holds Unicode 15.0, which does not yet keep a conjunct together
// (consonant, virama, consonant: "ক্ষ", "क्ष"); that rule of Unicode 15.1
// (GB9c) is kept here, with its consonants and linkers: the consonants and
// viramas of the six scripts it names (IndicSyllabicCategory.txt, Scripts.txt).
bool conjunct_linker(char32_t c) {
    return c == 0x094D || c == 0x09CD || c == 0x0ACD || c == 0x0B4D || c == 0x0C4D || c == 0x0D4D;
}
bool conjunct_consonant(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x0915, 0x0939}, {0x0958, 0x095F}, {0x0978, 0x097F},                                    // Devanagari
        {0x0995, 0x09A8}, {0x09AA, 0x09B0}, {0x09B2, 0x09B2}, {0x09B6, 0x09B9}, {0x09DC, 0x09DD},
        {0x09DF, 0x09DF}, {0x09F0, 0x09F1},                                                      // Bengali
        {0x0A95, 0x0AA8}, {0x0AAA, 0x0AB0}, {0x0AB2, 0x0AB3}, {0x0AB5, 0x0AB9}, {0x0AF9, 0x0AF9}, // Gujarati
        {0x0B15, 0x0B28}, {0x0B2A, 0x0B30}, {0x0B32, 0x0B33}, {0x0B35, 0x0B39}, {0x0B5C, 0x0B5D},
        {0x0B5F, 0x0B5F}, {0x0B71, 0x0B71},                                                      // Oriya
        {0x0C15, 0x0C28}, {0x0C2A, 0x0C39}, {0x0C58, 0x0C5A},                                    // Telugu
        {0x0D15, 0x0D3A},                                                                        // Malayalam
    };
    for (const auto& [first, last] : ranges)
        if (c >= first && c <= last) return true;
    return false;
}
bool extends(char32_t c) {
    // Marks and the zero width joiner may stand between a virama and the next consonant without
    // ending the conjunct.
    const int bound = utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->boundclass;
    return bound == UTF8PROC_BOUNDCLASS_EXTEND || bound == UTF8PROC_BOUNDCLASS_ZWJ;
}

}  // namespace

std::vector<std::size_t> grapheme_starts(const std::string& s) {
    std::vector<std::size_t> starts;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    // A previous of -1 means nothing came before, so the next code point starts a cluster. The
    // state is utf8proc's memory for rules that look back further than one code point, such as
    // flags; it must be carried along unchanged and reset together with previous.
    utf8proc_int32_t previous = -1, state = 0;
    // Since the last consonant: marks and linkers only (and at least one linker).
    bool after_consonant = false, linked = false;
    for (std::size_t i = 0; i < s.size();) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t len = utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(s.size() - i), &c);
        if (len <= 0) {   // not UTF-8: a byte stands alone
            starts.push_back(i++);
            previous = -1, state = 0, after_consonant = linked = false;
            continue;
        }
        const auto cp = static_cast<char32_t>(c);
        bool breaks = previous < 0 || utf8proc_grapheme_break_stateful(previous, c, &state);
        // Overrules utf8proc's break. In U+0915 U+094D U+0937 the virama sets linked, so the break
        // before U+0937 is dropped and the three make one cluster starting at 0.
        if (breaks && after_consonant && linked && conjunct_consonant(cp)) breaks = false;
        if (breaks) starts.push_back(i);
        if (conjunct_consonant(cp)) {
            after_consonant = true;
            // Each consonant needs a linker of its own before the next one can join it.
            linked = false;
        } else if (conjunct_linker(cp)) {
            linked = after_consonant;
        } else if (!extends(cp)) {
            // Anything else, a letter or a space, ends the chance of a conjunct.
            after_consonant = linked = false;
        }
        previous = c;
        i += static_cast<std::size_t>(len);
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
    // The test for empty guards back(), which must not be called on an empty vector.
    return starts.empty() ? s : s.substr(0, starts.back());
}

std::string utf8_valid(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The number of continuation bytes the lead byte asks for; -1 marks a byte that cannot
        // lead. The variable least is the smallest value a sequence of that length may hold, which
        // finds overlong forms.
        int extra = -1;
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
        const bool whole = extra == 0 || (extra > 0 && k == extra + 1);
        // C0 AF decodes to 0x2F, below the least of 0x80, so C0 is dropped, and then AF, which
        // cannot lead. In E2 82 41 the sequence breaks off at 41: E2 and 82 go and the "A" stays.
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
    // The look captures the lift by value, not the button, and reads the flag that update and
    // on_click set.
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
    // Cleared before the action runs, so the button is already up whatever the action does.
    object().animator().set_bool("pressed", false);
    click();
}

void Slider::awake() {
    knob_ = &scene().create(object().name + "_knob", &object());
    const Engine& e = engine();
    knob_->renderer = BoxRenderer{{e.px(56), e.px(56)}, rgb(0xFFFFFF), e.px(28), rgb(0xC8CCE0), e.px(4), false};
    knob_->depth = -0.01f;
    place_knob();
}

void Slider::set_value(float v) {
    // The clamp needs min_ <= max_.
    value_ = std::clamp(v, min_, max_);
    place_knob();
}

void Slider::drag_to(float v) {
    set_value(v);
    // The listener gets the clamped value, not the one asked for.
    if (on_change_) on_change_(value_);
}

void Slider::place_knob() {
    // Equal bounds give 0 instead of a division by zero. With bounds 0 and 10, value 7.5 and a bar
    // 200 wide, t is 0.75 and the knob sits at x = 50 from the bar's centre.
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
    // The frame of the release still counts, so the value ends where the pointer was let go. The
    // pointer need not stay over the bar during a drag.
    if (bar && (in.pointer_held || in.pointer_up || in.pointer_down)) {
        // The absolute scale keeps the width positive for a mirrored object. With the centre at
        // 300, size 200 and scale 0.5, the bar runs from 250 to 350, and a pointer at 275 gives t
        // = 0.25.
        const float left = object().world_position().x - bar->size.x * std::fabs(object().world_scale().x) / 2;
        const float w = bar->size.x * std::fabs(object().world_scale().x);
        const float t = std::clamp((in.pointer_world.x - left) / w, 0.0f, 1.0f);
        const float v = min_ + t * (max_ - min_);
        // A pointer at rest does not call the listener again every frame.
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
    label_->renderer = t;
    label_->depth = -0.01f;
    refresh();
}

void TextInput::on_click() { engine().set_focused_text_field(&object()); }

void TextInput::set_text(const std::string& t) {
    text_ = grapheme_prefix(utf8_valid(t), max_chars_);
    refresh();
}

// The joined text is cleaned and cut as a whole: in a full field a new letter is cut off, while a
// mark that joins the last letter still gets in.
void TextInput::type(const std::string& t) { set_text(text_ + t); }

void TextInput::update() {
    if (engine().focused_text_field() != &object()) {
        // Also drawn without the focus, so the caret goes and the placeholder returns once the
        // focus has moved elsewhere.
        refresh();
        return;
    }
    const Input& in = engine().input();
    if (!in.text.empty()) type(in.text);
    // Comes after the typed text, so with both in one frame it takes the last letter of the new
    // text.
    if (in.backspace && !text_.empty()) text_ = without_last_grapheme(text_);
    if (in.enter) engine().set_focused_text_field(nullptr);
    refresh();
}

void TextInput::refresh() {
    if (!label_) return;
    auto* t = label_->text();
    const bool focused = engine().focused_text_field() == &object();
    // Shown in the first half of each second and hidden in the second: 0.3 s gives 0, 0.7 s gives
    // 1. The caret goes into the label only, never into text_.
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
