#pragma once
#include <vector>
// The screen controls: button, slider, text input field, and what the back
// key does while a panel is up. Panels and message boxes are plain objects (a
// box renderer with children) shown and hidden by the screens.
#include <functional>
#include <string>

#include "engine/object.h"

namespace engine {

// Calls its action when a press on its object is released over it. While held
// it moves down a few pixels and darkens, so it feels pressed.
class Button : public Component {
public:
    explicit Button(std::function<void()> action) : action_(std::move(action)) {}
    const char* type_name() const override { return "Button"; }
    void awake() override;
    void update() override;
    void on_click() override;
    void click() { if (action_) action_(); }

private:
    std::function<void()> action_;
};

// What the back key does while its object is shown. The back key goes to the
// topmost shown object that has one (the overlay first, then by depth), which
// takes the key: the screens beneath see it only when none is shown. An empty
// action takes the key and does nothing (a panel that cannot be closed yet).
class BackAction : public Component {
public:
    explicit BackAction(std::function<void()> action) : action_(std::move(action)) {}
    const char* type_name() const override { return "BackAction"; }
    void run() { if (action_) action_(); }

private:
    std::function<void()> action_;
};

// A horizontal slider: press and drag along its object. Draws itself as a fill
// bar with a knob child.
class Slider : public Component {
public:
    Slider(float min, float max, std::function<void(float)> on_change)
        : min_(min), max_(max), on_change_(std::move(on_change)) {}
    const char* type_name() const override { return "Slider"; }
    void awake() override;
    void update() override;
    void on_pointer_down() override;
    void dump(nlohmann::json& out) const override;

    float value() const { return value_; }
    // Sets the value without telling the listener, as a screen does when it opens.
    void set_value(float v);
    // Sets the value as a drag would: the listener hears it.
    void drag_to(float v);

private:
    void place_knob();
    float min_, max_, value_ = 0;
    bool dragging_ = false;
    std::function<void(float)> on_change_;
    Object* knob_ = nullptr;
};

// A one-line text field: tap to type. Keeps at most `max_chars` letters as
// the user sees them (grapheme clusters); backspace takes the last one
// away whole, never half a letter or a lone vowel sign; bytes that are not
// UTF-8 are dropped, so the text can always be drawn, stored and dumped.
class TextInput : public Component {
public:
    TextInput(std::string placeholder, std::size_t max_chars) : placeholder_(std::move(placeholder)), max_chars_(max_chars) {}
    const char* type_name() const override { return "TextInput"; }
    void awake() override;
    void update() override;
    void on_click() override;
    void dump(nlohmann::json& out) const override;

    const std::string& text() const { return text_; }
    void set_text(const std::string& t);
    void type(const std::string& t);     // as if typed

private:
    void refresh();
    std::string placeholder_;
    std::size_t max_chars_;
    std::string text_;
    Object* label_ = nullptr;
};

std::size_t utf8_length(const std::string& s);
std::string utf8_prefix(const std::string& s, std::size_t code_points);
// Where each grapheme cluster of `s` (well-formed UTF-8) begins: what a
// reader sees as one letter, in any script (Unicode's extended grapheme
// clusters). A base and its vowel signs and other marks, a conjunct
// (consonant, virama, consonant, as in "ক্ষ" or "क्ष"), a flag, a keycap, an
// emoji with its modifiers and joined emoji stay together.
std::vector<std::size_t> grapheme_starts(const std::string& s);
std::size_t grapheme_count(const std::string& s);
// The first `n` grapheme clusters of `s`.
std::string grapheme_prefix(const std::string& s, std::size_t n);
// `s` without its last grapheme cluster (what backspace removes).
std::string without_last_grapheme(const std::string& s);
// `s` without the bytes that do not make well-formed UTF-8 (stray or missing
// continuation bytes, overlong forms, surrogates, values past U+10FFFF).
std::string utf8_valid(const std::string& s);

}  // namespace engine
