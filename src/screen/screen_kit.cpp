/*
 * Builds the standard screen pieces as scene objects, each with a position, a renderer and, where
 * it takes touches, a collider and a component. Larger pieces are made from smaller ones: a modal
 * holds a card, a button holds a label, a close button is an icon button. The builders return
 * references to objects created in the scene, so callers can adjust them afterwards. A greater
 * depth lies further back, which is why the background has 100 and texts and controls have small
 * negative values.
 */
#include "screen/screen_kit.h"

namespace kit {

using namespace engine;

// Any id other than 1 to 3 gives blue, so seat 4 has no case of its own. seat_dark() follows the
// same rule, which keeps fill and edge matched.
Color color::seat(int id) {
    switch (id) {
        case 1: return red;
        case 2: return green;
        case 3: return yellow;
        default: return blue;
    }
}

Color color::seat_dark(int id) {
    switch (id) {
        case 1: return rgb(0xA32421);
        case 2: return rgb(0x2A6E2D);
        case 3: return rgb(0xB58500);
        default: return rgb(0x125EA3);
    }
}

Object& background(Scene& s) {
    Object& bg = s.create("background");
    bg.renderer = SpriteRenderer{"background", size(1080, 1920), rgb(0xFFFFFF)};
    bg.depth = 100;
    return bg;
}

// The veil and the card are both children of the layer, so showing or hiding the layer moves them
// together.
Object& modal(Scene& s, const std::string& name, Vec2 card_size, float depth) {
    Object& layer = s.create(name);
    layer.depth = depth;
    Object& veil = s.create(name + "_veil", &layer);
    veil.renderer = BoxRenderer{size(1080, 1920), color::veil, 0};
    // The collider covers the whole 1080 x 1920 screen, so taps beside the card stop at the veil
    // and do not reach the screen beneath.
    veil.collider = size(1080, 1920);
    // Behind the card, which has depth 0; otherwise the veil would darken the card and take its
    // taps.
    veil.depth = 1;
    Object& c = card(s, "card", &layer, {0, 0}, card_size);
    c.depth = 0;
    return layer;
}

void on_back(Object& panel, std::function<void()> action) { panel.add_component<BackAction>(std::move(action)); }

Object& card(Scene& s, const std::string& name, Object* parent, Vec2 pos, Vec2 sz, Color fill) {
    Object& c = s.create(name, parent);
    c.position = pos;
    BoxRenderer box{sz, fill, px(32)};
    box.shadow = true;
    c.renderer = box;
    c.collider = sz;   // a tap on the card is the card's, not what lies beneath
    return c;
}

// Size and wrap width come in screen pixels and are converted here, while `pos` is already in
// world units.
Object& label(Scene& s, const std::string& name, Object* parent, const std::string& text, Vec2 pos, float size_px,
              Color c, bool bold, float wrap_px, Align align) {
    Object& o = s.create(name, parent);
    o.position = pos;
    // Slightly in front of the parent, so the text is not hidden by the box it stands on.
    o.depth = -0.01f;
    TextRenderer t;
    t.text = text;
    t.size = px(size_px);
    t.color = c;
    t.bold = bold;
    t.wrap = px(wrap_px);
    t.align = align;
    // White text gets an outline so that it stays readable on light ground; other colours are
    // drawn plain.
    t.outline = c == color::white;
    o.renderer = t;
    return o;
}

// The style picks fill, edge and ink together; Primary keeps the orange set the variables start
// with. The caption is a child named `name` + "_text", and an empty text creates no such child.
Object& button(Scene& s, const std::string& name, Object* parent, const std::string& text, Vec2 pos, Vec2 sz,
               std::function<void()> action, Style style) {
    Color fill = color::orange, edge = color::orange_edge, ink = color::white;
    switch (style) {
        case Style::Primary: break;
        case Style::Secondary: fill = rgb(0xE3E6F2); edge = rgb(0xB9BED6); ink = color::ink; break;
        case Style::Danger: fill = rgb(0xE53935); edge = rgb(0xA32421); break;
        case Style::Seat1: fill = color::seat(1); edge = color::seat_dark(1); break;
        case Style::Seat2: fill = color::seat(2); edge = color::seat_dark(2); break;
        case Style::Seat3: fill = color::seat(3); edge = color::seat_dark(3); break;
        case Style::Seat4: fill = color::seat(4); edge = color::seat_dark(4); break;
    }
    Object& b = s.create(name, parent);
    b.position = pos;
    b.depth = -0.02f;
    // The corner radius is 36 pixels at most and never more than half the height: a button 60
    // pixels high gets 30, one 100 pixels high gets 36.
    b.renderer = BoxRenderer{sz, fill, std::min(sz.y / 2, px(36)), edge, px(10)};
    b.collider = sz;
    b.add_component<Button>(std::move(action));
    if (!text.empty()) {
        Object& l = label(s, name + "_text", &b, text, off(0, -4), 48, ink, true);
        l.text()->outline = style != Style::Secondary;
        // The caption may use the width less 56 pixels, so a button 400 pixels wide leaves 344 for
        // its text.
        l.text()->fit = sz.x - size(56, 0).x;   // a longer text (another language) is drawn smaller
    }
    return b;
}

Object& icon_button(Scene& s, const std::string& name, Object* parent, const std::string& icon, Vec2 pos,
                    float diameter_px, std::function<void()> action, Color fill) {
    Object& b = s.create(name, parent);
    b.position = pos;
    b.depth = -0.02f;
    const Vec2 sz = size(diameter_px, diameter_px);
    // The edge is the fill at three quarters brightness with the same alpha. The default orange
    // (255, 152, 0) gives (191, 114, 0), fractions cut off.
    Color edge{static_cast<std::uint8_t>(fill.r * 0.75f), static_cast<std::uint8_t>(fill.g * 0.75f),
               static_cast<std::uint8_t>(fill.b * 0.75f), fill.a};
    // A radius of half the side turns the square box into a circle; the collider stays square.
    b.renderer = BoxRenderer{sz, fill, sz.x / 2, edge, px(8)};
    b.collider = sz;
    b.add_component<Button>(std::move(action));
    // The icon takes 55 percent of the diameter and sits 4 pixels above the centre, as a button's
    // caption does.
    Object& i = sprite(s, name + "_icon", &b, icon, off(0, -4), size(diameter_px * 0.55f, diameter_px * 0.55f));
    i.depth = -0.01f;
    return b;
}

// The white tint leaves the image in its own colours; glyph() replaces it.
Object& sprite(Scene& s, const std::string& name, Object* parent, const std::string& image, Vec2 pos, Vec2 sz) {
    Object& o = s.create(name, parent);
    o.position = pos;
    o.renderer = SpriteRenderer{image, sz, rgb(0xFFFFFF)};
    return o;
}

// The radius of half the height gives fully round ends. Unlike card(), this sets no collider.
Object& chip(Scene& s, const std::string& name, Object* parent, Vec2 pos, Vec2 sz, Color fill) {
    Object& o = s.create(name, parent);
    o.position = pos;
    o.renderer = BoxRenderer{sz, fill, sz.y / 2};
    return o;
}

Object& corner_close(Scene& s, const std::string& name, Object* card, Vec2 card_size, std::function<void()> action) {
    // The centre lies 78 pixels in from the top and right edges. With a radius of 52 pixels that
    // leaves a gap of 26 pixels to each edge.
    const Vec2 corner{card_size.x / 2 - px(78), card_size.y / 2 - px(78)};
    return icon_button(s, name, card, "icon_close", corner, 104, std::move(action), rgb(0x2B3A86));
}

Object& text_field(Scene& s, const std::string& name, Object* parent, Vec2 pos, Vec2 sz, const std::string& placeholder,
                   std::size_t max_chars) {
    Object& f = s.create(name, parent);
    f.position = pos;
    f.depth = -0.02f;
    f.renderer = BoxRenderer{sz, color::white, px(24), rgb(0xC8CCE0), px(6)};
    f.collider = sz;
    f.add_component<TextInput>(placeholder, max_chars);
    return f;
}

Object& slider(Scene& s, const std::string& name, Object* parent, Vec2 pos, float width_px, float min, float max,
               std::function<void(float)> on_change) {
    Object& o = s.create(name, parent);
    o.position = pos;
    o.depth = -0.02f;
    o.renderer = FillBar{0, size(width_px, 36), color::orange, rgb(0xD9DCEA)};
    // The touch area is larger than the 36 pixel track, by 30 pixels at each end and 37 above and
    // below, so that a finger can catch it easily.
    o.collider = size(width_px + 60, 110);
    o.add_component<Slider>(min, max, std::move(on_change));
    return o;
}

Object& glyph(Scene& s, const std::string& name, Object* parent, const std::string& icon, Vec2 pos, float size_px, Color tint) {
    Object& o = sprite(s, name, parent, icon, pos, size(size_px, size_px));
    o.depth = -0.01f;
    // sprite() has just stored a SpriteRenderer, so this access holds; with another renderer type
    // there, std::get would throw.
    std::get<SpriteRenderer>(o.renderer).tint = tint;
    return o;
}

}  // namespace kit
