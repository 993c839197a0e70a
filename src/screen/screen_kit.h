#pragma once
// The game's look for screen builders: one place that says what a card, a
// button, a label or a veil looks like, so every screen matches.
//
// Screen builders place things in the pixels of the 1080 x 1920 portrait
// screen: `at(x, y)` is a point of the screen (y down) as a world position,
// `off(dx, dy)` an offset from a parent, `size(w, h)` a size.
#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"
#include "screen/game_screen.h"

namespace kit {

using engine::Color;
using engine::Object;
using engine::Scene;
using engine::Vec2;

inline Vec2 at(float x, float y) { return {(x - 540.0f) / kPixelsPerUnit, (960.0f - y) / kPixelsPerUnit}; }
inline Vec2 off(float dx, float dy) { return {dx / kPixelsPerUnit, -dy / kPixelsPerUnit}; }
inline Vec2 size(float w, float h) { return {w / kPixelsPerUnit, h / kPixelsPerUnit}; }

namespace color {
inline constexpr Color red = engine::rgb(0xE53935), green = engine::rgb(0x43A047), yellow = engine::rgb(0xFBC02D),
                       blue = engine::rgb(0x1E88E5), orange = engine::rgb(0xFF9800), orange_edge = engine::rgb(0xC66900),
                       card = engine::rgb(0xF7F8FC), ink = engine::rgb(0x1B2A6B), muted = engine::rgb(0x6B7391),
                       white = engine::rgb(0xFFFFFF), night = engine::rgb(0x1B2A6B), veil = engine::rgb(0x050A20, 170);
Color seat(int player_id);        // 1 red, 2 green, 3 yellow, 4 blue
Color seat_dark(int player_id);
}  // namespace color

enum class Style { Primary, Secondary, Danger, Seat1, Seat2, Seat3, Seat4 };

// Full-screen night gradient behind everything.
Object& background(Scene& s);
// A modal layer: a veil over the screen that takes every tap, and a card on it.
// Returns the layer (show/hide it as the panel); the card is its child "card".
Object& modal(Scene& s, const std::string& name, Vec2 card_size, float depth = -50);
// What the back key does while `panel` is up (an empty action: the key is
// taken and nothing happens). The topmost panel that is up takes the key.
void on_back(Object& panel, std::function<void()> action);
Object& card(Scene& s, const std::string& name, Object* parent, Vec2 pos, Vec2 size, Color fill = color::card);
Object& label(Scene& s, const std::string& name, Object* parent, const std::string& text, Vec2 pos, float size_px,
              Color c = color::ink, bool bold = false, float wrap_px = 0, engine::Align align = engine::Align::Center);
Object& button(Scene& s, const std::string& name, Object* parent, const std::string& text, Vec2 pos, Vec2 size,
               std::function<void()> action, Style style = Style::Primary);
Object& icon_button(Scene& s, const std::string& name, Object* parent, const std::string& icon, Vec2 pos,
                    float diameter_px, std::function<void()> action, Color fill = color::orange);
Object& sprite(Scene& s, const std::string& name, Object* parent, const std::string& image, Vec2 pos, Vec2 size);
Object& chip(Scene& s, const std::string& name, Object* parent, Vec2 pos, Vec2 size, Color fill);
// A round close button in the top-right corner of a card of `card_size`.
Object& corner_close(Scene& s, const std::string& name, Object* card, Vec2 card_size, std::function<void()> action);
// A one-line text field on a white box with a soft edge.
Object& text_field(Scene& s, const std::string& name, Object* parent, Vec2 pos, Vec2 size, const std::string& placeholder,
                   std::size_t max_chars);
// A horizontal slider: a track that fills up to a round knob.
Object& slider(Scene& s, const std::string& name, Object* parent, Vec2 pos, float width_px, float min, float max,
               std::function<void(float)> on_change);
// A white glyph icon drawn in another colour (on light ground).
Object& glyph(Scene& s, const std::string& name, Object* parent, const std::string& icon, Vec2 pos, float size_px, Color tint);

}  // namespace kit
