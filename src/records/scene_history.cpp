/*
 * Builds the objects of the statistics screen and hands the ones that change to
 * `History_For_User`, which fills and moves them from its `start` on. Positions are given in
 * pixels of a 1080 by 1920 screen and converted by the kit helpers. The header, the list with its
 * one hidden template row and the drop-down are separate trees, layered by depth, where a smaller
 * depth is nearer. Texts that depend on the history are placeholders here.
 */
#include "records/scene_history.h"

#include "screen/screen_kit.h"
#include "screen/shared_components.h"
#include "records/history_for_user.h"
#include "lang/language.h"

using engine::Object;

namespace {

// Screen pixels (y down).
constexpr float bar_centre_y = 330, bar_height = 900;          // the header, reaching above the screen
// The header ends at 330 + 900 / 2 = 780, so the list starts 10 pixels below it and is 1130 high.
constexpr float list_top = 790, list_height = 1920 - list_top;
constexpr float row_height = 226, row_gap = 24;

// A point of the screen as an offset from the header's centre.
engine::Vec2 in_bar(float x, float y) { return kit::off(x - 540, y - bar_centre_y); }

// Returns the number label, not the tile, because the number is what the screen component
// rewrites. The label carries the plain name, the tile and caption a suffixed one.
Object& count_tile(engine::Scene& s, Object* bar, const std::string& name, const std::string& caption, float x,
                   engine::Color fill, engine::Color edge) {
    Object& tile = s.create(name + "_tile", bar);
    tile.position = in_bar(x, 320);
    tile.depth = -0.02f;
    tile.renderer = engine::BoxRenderer{kit::size(310, 220), fill, px(32), edge, px(10)};
    kit::label(s, name + "_caption", &tile, caption, kit::off(0, 62), 34, kit::color::white, true);
    return kit::label(s, name, &tile, "0", kit::off(0, -24), 96, kit::color::white, true);
}

// Does nothing to an object without a sprite, and returns the object so that the call can be
// chained.
Object& tinted(Object& o, engine::Color c) {
    if (auto* sp = o.sprite()) sp->tint = c;
    return o;
}

Object& row_template(engine::Scene& s, Object* list) {
    // The centre is 24 + 113 = 137 pixels below the list's top, which leaves one gap above the
    // first row.
    Object& row = kit::card(s, "game_item", list, kit::off(0, row_gap + row_height / 2), kit::size(1000, row_height));
    row.collider.reset();  // presses go to the list beneath, which drags
    // The template itself is never shown; `make_pool` clones it and activates the copies as
    // needed.
    row.active = false;
    Object& back = kit::chip(s, "logo_back", &row, kit::off(-380, 0), kit::size(170, 170), engine::rgb(0xE9ECF7));
    back.depth = -0.005f;
    kit::sprite(s, "logo", &row, "broken_shield", kit::off(-380, 0), kit::size(140, 140)).depth = -0.01f;
    const auto left = engine::Align::Left;
    // The names of these labels and of the logo are what `make_pool` looks up in each copy. A
    // renamed child would not be found under its old name.
    kit::label(s, "level_name", &row, "", kit::off(-270, -69), 40, kit::color::ink, true, 0, left);
    kit::label(s, "result", &row, "", kit::off(-270, -22), 34, kit::color::ink, false, 0, left);
    kit::label(s, "total_earn", &row, "", kit::off(-270, 24), 34, kit::color::ink, false, 0, left);
    kit::label(s, "date", &row, "", kit::off(-270, 68), 28, kit::color::muted, false, 0, left);
    return row;
}

}  // namespace

void build_history_scene(engine::Scene& s) {
    kit::background(s);
    Object& screen = s.create("history");
    auto& h = screen.add_component<History_For_User>();

    // The header: title, counts, totals and the filter. It is opaque and in
    // front of the list, so rows slide under it as the list scrolls.
    Object& bar = s.create("header");
    bar.position = kit::at(540, bar_centre_y);
    bar.depth = -10;
    engine::BoxRenderer bar_box{kit::size(1080, bar_height), kit::color::night, px(56)};
    bar_box.shadow = true;
    bar.renderer = bar_box;
    bar.collider = kit::size(1080, bar_height);

    // The callbacks hold the component by reference, so it has to live as long as the buttons.
    kit::icon_button(s, "exit", &bar, "icon_back", in_bar(100, 100), 120, [&h] { h.exit(); });
    kit::label(s, "title", &bar, lang::tr("Statistics"), in_bar(540, 100), 72, kit::color::white, true);

    h.win_text = &count_tile(s, &bar, "win_text", lang::tr("Won"), 190, kit::color::green, kit::color::seat_dark(2));
    h.lose_text = &count_tile(s, &bar, "lose_text", lang::tr("Lost"), 540, kit::color::red, kit::color::seat_dark(1));
    h.draw_text = &count_tile(s, &bar, "draw_text", lang::tr("Drawn"), 890, kit::color::blue, kit::color::seat_dark(4));

    Object& totals = kit::card(s, "totals", &bar, in_bar(540, 530), kit::size(1000, 150));
    totals.depth = -0.02f;
    const auto left = engine::Align::Left;
    tinted(kit::sprite(s, "matches_icon", &totals, "icon_stats", kit::off(-430, -34), kit::size(50, 50)), kit::color::ink)
        .depth = -0.01f;
    // The zero total only fills the label until `write_totals` replaces it at start.
    h.total_match_text =
        &kit::label(s, "total_match_text", &totals, History_For_User::total_matches_line(0), kit::off(-390, -34), 36, kit::color::ink, true, 0, left);
    kit::sprite(s, "balance_icon", &totals, "coin", kit::off(-430, 34), kit::size(54, 54)).depth = -0.01f;
    h.total_point_text =
        &kit::label(s, "total_point_text", &totals, History_For_User::total_point_line(0), kit::off(-390, 34), 36, kit::color::ink, false, 0, left);

    Object& caption = kit::button(s, "show_drop_down", &bar, "", in_bar(540, 686), kit::size(1000, 100),
                                  [&h] { h.show_drop_down(); }, kit::Style::Secondary);
    h.list_name = &kit::label(s, "list_name", &caption, lang::tr("All"), kit::off(-440, -4), 40, kit::color::ink, true, 0, left);
    kit::label(s, "filter_hint", &caption, lang::tr("Filter"), kit::off(380, -4), 30, kit::color::muted, false, 0, engine::Align::Right);
    tinted(kit::sprite(s, "filter_chevron", &caption, "icon_chevron_down", kit::off(440, -4), kit::size(52, 52)),
           kit::color::ink)
        .depth = -0.01f;

    // The list: a press anywhere on it drags it; rows sit in front of it.
    Object& area = s.create("list_area");
    area.position = kit::at(540, list_top + list_height / 2);
    // Behind the rows, which have no collider of their own, so a press on a row reaches this area.
    area.depth = 5;
    area.collider = kit::size(1080, list_height);
    Object& thumb = s.create("scroll_thumb", &area);
    thumb.position = kit::off(522, 0);
    thumb.depth = -6;
    // The height of 80 is provisional: `place_thumb` sets it from the length of the list and
    // decides whether the thumb is visible.
    thumb.renderer = engine::BoxRenderer{kit::size(10, 80), engine::rgb(0xFFFFFF, 110), px(5)};
    thumb.active = false;

    Object& list = s.create("list");
    // Only an origin at the top edge of the list; the template and its copies are placed relative
    // to it.
    list.position = kit::at(540, list_top);
    // Has no parent, so it stays in place while the rows scroll; `refresh` chooses its words and
    // shows it when no row passes the filter.
    Object& empty = kit::label(s, "empty_text", nullptr, "", kit::at(540, 1180), 40, kit::color::white, true, 900);
    empty.active = false;

    // The drop-down of filters, over the list.
    Object& menu = s.create("menu");
    menu.position = kit::at(540, 918);
    menu.depth = -40;
    kit::card(s, "menu_card", &menu, {0, 0}, kit::size(1000, 340));
    // Marked for translation but kept raw, because the same word is the filter that `set_item`
    // compares with "All" and with the stored results.
    const char* words[] = {N_("All"), N_("Win"), N_("Lose")};
    for (int i = 0; i < 3; ++i) {
        const std::string word = words[i];
        // Centres at -110, 0 and 110 with a height of 92 leave 18 pixels between the buttons. The
        // word is captured by value, since it ends with each turn of the loop.
        kit::button(s, "show_game_history:" + word, &menu, lang::tr(word), kit::off(0, -110.0f + 110.0f * i), kit::size(940, 92),
                    [&h, word] { h.show_game_history(word); }, kit::Style::Secondary);
    }
    // While it is open, a veil over the screen takes every press beneath it
    // and closes it, and so does the back key.
    Object& veil = s.create("menu_veil", &menu);
    // A child's position is relative to its parent, so the menu's own is subtracted: the veil's
    // centre lies 42 pixels below the menu's, and it covers the whole screen.
    veil.position = kit::at(540, 960) - menu.position;
    veil.collider = kit::size(1080, 1920);
    veil.depth = 1;
    veil.add_component<Drag>(&menu);
    kit::on_back(menu, [&menu] { engine::hide(&menu); });
    // Closed at first; `show_drop_down` opens it.
    menu.active = false;
    area.add_component<Drag>(&menu);
    bar.add_component<Drag>(&menu);

    // Without the template or the parent `make_pool` makes no rows, so both must be set before
    // `start` runs. The template shares its parent with the copies, which lets `refresh` place
    // them by adding to its position.
    h.game_item = &row_template(s, &list);
    h.parent = &list;
    h.menu = &menu;
    h.list_area = &area;
    h.scroll_thumb = &thumb;
    h.empty_text = &empty;
    // Height 1130, pitch 250, padding 24. Row n ends at 250 * n pixels, so the padding leaves one
    // gap under the last row, equal to the one above the first.
    h.view = {list_height, row_height + row_gap, row_gap};
    // A tile is 310 wide, so 20 pixels stay free on each side of the longest count.
    h.count_width = px(270);
}
