#pragma once
// What the browser's page does beside the frame loop (browser.cpp): a phone's
// keyboard for the game's text fields, a canvas that keeps its pixels.
namespace engine {

class Engine;
class Object;

// The page's own text box follows the game's focused text field: placed over
// `field` and focused with its text (a phone opens its keyboard for it; what is
// typed or composed there becomes the field's text), blurred when `field` is
// null.
void follow_text_field_in_page(const Engine& engine, const Object* field);

// The page's canvas keeps what was drawn on it from frame to frame (WebGL's
// preserveDrawingBuffer), for the renderer made after this call: a frame then
// draws again only what changed, on the canvas itself, with nothing copied.
void keep_page_drawing_buffer();

// Font files the page fetches when first wanted (the Bengali and Devanagari
// faces are not in the first download). Any thread may ask: the first ask
// for `file` (a name that lives for the whole run) has the page fetch it
// into the font folder; true while it is on its way.
bool fetch_font_in_page(const char* file);
// Fonts asked for and not come yet (a frame that would show their text waits).
int fonts_on_the_way();
// Counts the fonts that came: a face that could not be opened tries again once it changes.
int fonts_arrived();

}  // namespace engine
