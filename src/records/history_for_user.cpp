/*
 * Reads the whole match history once at start, keeps it as plain data and shows it through a small
 * pool of reused row objects. The filter turns the data into a list of indices, and the scroll
 * offset picks which of those get an object in `refresh`. Each frame `update` turns drags, flings
 * and wheel notches into `scroll_by`, which clamps the offset and refreshes only when it moved.
 * `pool_` and `pool_row_` run in parallel, and both are indexed by slot.
 */
#include "records/history_for_user.h"
#include "screen/game_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "lang/language.h"
#include "records/db_connector.h"
#include "records/game_item.h"
#include "records/pref_keys.h"

namespace {

// The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can be.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool equals_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool begins_ignoring_case(const std::string& text, const std::string& prefix) {
    return prefix.size() <= text.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Fields 1..4 of a history row; a row with fewer fields leaves the rest empty.
History_For_User::Row split_row(const std::string& row) {
    // "7,Level-2,Win,200,D" splits into five fields, and field 0, the Id, is dropped. Two commas
    // side by side give an empty field, not a skipped one.
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = row.find(',', from);
        fields.push_back(row.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // Fields 1 to 4 are moved out below, so a short row is padded to five first; fields beyond the
    // fifth are ignored.
    fields.resize(std::max<std::size_t>(fields.size(), 5));
    return {std::move(fields[1]), std::move(fields[2]), std::move(fields[3]), std::move(fields[4])};
}

// A bold digit is about 0.7 of the glyph height wide: the height at which
// `digits` fill `width` world units.
float fitting_size(const std::string& digits, float width) {
    // Three digits in a width of 2.1 give 2.1 / (0.7 * 3) = 1.0. An empty string counts as one
    // digit, which avoids a division by zero.
    return width / (0.7f * static_cast<float>(std::max<std::size_t>(digits.size(), 1)));
}

std::string two_decimals(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

// Per second, how much of a fling's speed is left.
constexpr float fling_keep_per_second = 0.03f;
// In pixels per second. The decay alone only approaches 0, so a slower fling is cut off here.
constexpr float fling_stop_speed = 30;

}  // namespace

// The order matters: the totals count what `build_list` stored, and `set_item` ends in a refresh
// that needs both the data and the pool. A failed read is kept apart from an empty history,
// because the two show different messages.
void History_For_User::start() {
    total_point = engine().prefs().get_int(pref_keys::total_point, 0);
    const auto rows = DBConnector::getInstance().get_data();
    history_read_ = rows.has_value();
    if (!rows) engine::log("History_For_User: the match history could not be read");
    build_list(rows ? *rows : std::vector<std::string>{});
    write_totals();
    make_pool();
    set_item(filter_);
}

void History_For_User::build_list(const std::vector<std::string>& rows) {
    list_items.clear();
    list_items.reserve(rows.size());
    wins_ = losses_ = draws_ = 0;
    for (const std::string& text : rows) {
        Row row = split_row(text);
        // Case is ignored here. Whatever is neither a win nor a loss counts as a draw, including
        // an empty result, so the three counts add up to the number of rows.
        if (equals_ignoring_case(row.result, "win")) ++wins_;
        else if (equals_ignoring_case(row.result, "lose")) ++losses_;
        else ++draws_;
        list_items.push_back(std::move(row));
    }
}

std::string History_For_User::total_point_line(double total) {
    return lang::fill(lang::tr("Total Point : {amount}$"), {{"amount", lang::number_text(two_decimals(total))}});
}

std::string History_For_User::total_matches_line(std::size_t count) {
    return lang::fill(lang::tr("Total Matches : {count}"), {{"count", lang::number(static_cast<long long>(count))}});
}

void History_For_User::write_totals() {
    for (auto [text, count] : {std::pair{win_text, wins_}, {lose_text, losses_}, {draw_text, draws_}}) {
        if (!text) continue;
        text->set_text(lang::number(count));
        // Only ever shrinks the text: a short count keeps the size it was built with. The width is
        // estimated from the plain decimal digits, not from the translated text.
        if (auto* t = text->text(); t && count_width > 0)
            t->size = std::min(t->size, fitting_size(std::to_string(count), count_width));
    }
    // A negative stored balance is shown as 0; the preference itself is not rewritten.
    if (total_point < 0) total_point = 0;
    if (total_point_text) total_point_text->set_text(total_point_line(total_point));
    if (total_match_text) total_match_text->set_text(total_matches_line(list_items.size()));
}

const std::string& History_For_User::picture_for(const std::string& result_word) const {
    return equals_ignoring_case(result_word, "win") ? logo[0] : logo[1];
}

// As many copies of the template as can be seen at once, plus one for the row
// that is half in and half out while the list moves.
void History_For_User::make_pool() {
    // Without a template, a parent or a positive pitch the pool stays empty, and `refresh` then
    // skips the rows. That is also what keeps its division by the pitch from meeting a zero.
    if (!game_item || !parent || view.row_pitch <= 0) return;
    // A height of 1130 with a pitch of 250 gives ceil(4.52) + 1 = 6 copies.
    const int count = static_cast<int>(std::ceil(view.height / view.row_pitch)) + 1;
    for (int i = 0; i < count; ++i) {
        engine::Object& copy = scene().clone(*game_item, parent);
        copy.name = game_item->name + "_" + std::to_string(i);
        // A copy stays hidden until `refresh` gives it a row.
        copy.active = false;
        auto& item = copy.add_component<Game_Item>();
        item.level_name = copy.find_child("level_name");
        item.result = copy.find_child("result");
        item.total_earn = copy.find_child("total_earn");
        item.date = copy.find_child("date");
        item.logo = copy.find_child("logo");
        pool_.push_back(&item);
        // Must grow together with `pool_`; -1 makes the first refresh fill the slot.
        pool_row_.push_back(-1);
    }
}

void History_For_User::show_drop_down() { engine::show(menu); }

void History_For_User::show_game_history(const std::string& type) {
    // Only the caption is translated; the filter itself works on the raw word.
    if (list_name) list_name->set_text(Game_Item::shown_result(type));
    engine::hide(menu);
    set_item(type);
}

void History_For_User::set_item(const std::string& type) {
    filter_ = type;
    shown_.clear();
    for (int i = 0; i < static_cast<int>(list_items.size()); ++i) {
        // The stored result is tested as a prefix of the filter word, not the other way round, so
        // "win" passes the filter "Win". "All" skips the test.
        if (type == "All" || begins_ignoring_case(type, list_items[i].result)) shown_.push_back(i);
    }
    // A new filter starts at the top and ends any fling, since the old offset may lie beyond the
    // end of a shorter list.
    offset_ = 0;
    velocity_ = 0;
    std::fill(pool_row_.begin(), pool_row_.end(), -1);
    refresh();
}

void History_For_User::exit() { engine().load_scene("Home"); }

float History_For_User::max_scroll() const {
    // Ten rows of pitch 250 with a padding of 24 make 2524 pixels; less a height of 1130, the list
    // scrolls 1394. Four rows make 1024, which fits, so the result is 0.
    const float content = static_cast<float>(shown_.size()) * view.row_pitch + view.bottom_padding;
    return std::max(0.0f, content - view.height);
}

void History_For_User::scroll_by(float pixels) {
    const float before = offset_;
    offset_ = std::clamp(offset_ + pixels, 0.0f, max_scroll());
    // At either end the offset stays put, which `follow_pointer` takes as the sign to end a fling.
    if (offset_ != before) refresh();
}

void History_For_User::refresh() {
    if (game_item && !pool_.empty()) {
        // Row i always takes slot i % pool size, so while a row stays in view
        // its object keeps its texts and only the row coming in is filled.
        const std::size_t slots = pool_.size();
        // The first row at least partly in view: an offset of 600 with a pitch of 250 gives 2.
        // With six slots, rows 2 to 7 then take slots 2, 3, 4, 5, 0 and 1.
        const std::size_t first = static_cast<std::size_t>(offset_ / view.row_pitch);
        std::vector<bool> used(slots, false);
        for (std::size_t index = first; index < first + slots && index < shown_.size(); ++index) {
            const std::size_t k = index % slots;
            used[k] = true;
            engine::Object& slot = pool_[k]->object();
            const int row_index = shown_[index];
            // In double: far down a long list the row's place and the offset
            // are both large and only their difference is small.
            const double dy = static_cast<double>(index) * view.row_pitch - offset_;
            // The offset is in pixels down the screen while world y points up, hence the minus
            // sign. Row 3 at an offset of 600 sits 150 pixels below the template's place.
            slot.position = game_item->position + engine::Vec2{0, static_cast<float>(-dy / kPixelsPerUnit)};
            slot.active = true;
            // Compares indices into `list_items`, not places in the filtered list, so a slot is
            // refilled only when it gets a different match.
            if (pool_row_[k] != row_index) {
                const Row& row = list_items[static_cast<std::size_t>(row_index)];
                pool_[k]->set_row(row.level_name, row.result, row.total_earn, row.date, picture_for(row.result));
                pool_row_[k] = row_index;
            }
        }
        for (std::size_t k = 0; k < slots; ++k) {
            if (used[k]) continue;
            pool_[k]->object().active = false;
            // Forgetting the row forces a refill when the slot comes back into use.
            pool_row_[k] = -1;
        }
    }
    if (empty_text) {
        empty_text->active = shown_.empty();
        if (shown_.empty()) {
            // The failed read is tested first, because it leaves `list_items` empty as well.
            empty_text->set_text(!history_read_ ? lang::tr("The match history could not be read.")
                                 : list_items.empty() ? lang::tr("No matches played yet.")
                                                      : lang::tr("No matches of this kind."));
        }
    }
    place_thumb();
}

void History_For_User::place_thumb() {
    if (!scroll_thumb) return;
    const float range = max_scroll();
    auto* box = scroll_thumb->box();
    // Hidden when everything fits. The return below also keeps `range` above 0 for the division
    // further down.
    scroll_thumb->active = range > 0 && box;
    if (!scroll_thumb->active) return;
    constexpr float margin = 16;
    const float track = view.height - 2 * margin;
    // The thumb takes the share of the track that the view takes of the content: with a height of
    // 1130 and a range of 1394, 1098 * 1130 / 2524 is about 492 pixels. The floor of 80 keeps it
    // visible in a very long list.
    const float thumb = std::max(80.0f, track * view.height / (range + view.height));
    box->size.y = px(thumb);
    const float from_top = margin + (track - thumb) * (offset_ / range) + thumb / 2;
    // The thumb is a child of the list area, so its place is measured upward from that area's
    // centre.
    scroll_thumb->position.y = px(view.height / 2 - from_top);
}

void History_For_User::update() {
    const engine::Input& in = engine().input();
    if (in.back_down || in.back_held) {
        exit();
        return;
    }
    const double now = engine().clock().seconds();
    // The first frame has no earlier time and counts as 0 seconds, so nothing moves by a huge
    // step.
    const double dt = last_time_ < 0 ? 0 : now - last_time_;
    last_time_ = now;
    follow_pointer(dt);
    if (in.wheel != 0 && !covered_at(in.pointer_world)) {
        // A wheel notch ends a running fling, so the two do not add up.
        velocity_ = 0;
        scroll_by(-in.wheel * wheel_step);
    }
}

// Whether what is on top at `world` is something over this screen (the
// drop-down, an advertisement): then the wheel is not the list's.
bool History_For_User::covered_at(engine::Vec2 world) const {
    // An object of another scene counts as covering. In this scene only the menu and its
    // descendants do, which the walk up the parents finds.
    const engine::Object* hit = engine().hit_test(world);
    if (!hit) return false;
    if (&hit->scene() != &scene()) return true;
    for (const engine::Object* p = hit; p; p = p->parent())
        if (p == menu) return true;
    return false;
}

// A drag moves the list by the pointer's own movement and keeps a smoothed speed, which drives the
// fling after release. Moving 10 pixels up in 0.02 s from rest gives 0.7 * 500 = 350 pixels per
// second.
void History_For_User::follow_pointer(double dt) {
    const engine::Input& in = engine().input();
    // Only a press whose topmost object is the list area starts a drag; once started, it goes on
    // wherever the pointer moves.
    if (in.pointer_down && list_area && engine().hit_test(engine().screen_to_world(in.pointer_screen)) == list_area) {
        dragging_ = true;
        drag_y_ = in.pointer_screen.y;
        velocity_ = 0;
    }
    if (dragging_) {
        const float dy = in.pointer_screen.y - drag_y_;
        drag_y_ = in.pointer_screen.y;
        scroll_by(-dy);
        // Only frames of a held pointer say how fast the finger moves; a finger
        // that rests before it lifts leaves no fling.
        if (!in.pointer_held || in.pointer_up) dragging_ = false;
        else if (dt > 0) velocity_ = 0.7f * static_cast<float>(-dy / dt) + 0.3f * velocity_;
        return;
    }
    if (velocity_ == 0 || dt <= 0) return;
    const float before = offset_;
    scroll_by(velocity_ * static_cast<float>(dt));
    // Raising to the power of dt makes the decay independent of the frame rate: 1000 pixels per
    // second drops to 30 after one second, however many frames that took.
    velocity_ *= std::pow(fling_keep_per_second, static_cast<float>(dt));
    if (std::fabs(velocity_) < fling_stop_speed || offset_ == before) velocity_ = 0;
}

void History_For_User::on_destroy() {
    // The copies were made by this component, so it destroys them, and does so before clearing the
    // pointers that lead to them.
    for (Game_Item* item : pool_) scene().destroy_object(item->object());
    pool_.clear();
    pool_row_.clear();
    list_items.clear();
    shown_.clear();
}

void History_For_User::dump(nlohmann::json& out) const {
    nlohmann::json rows = nlohmann::json::array();
    std::vector<bool> passes(list_items.size(), false);
    // "shown" means that the row passes the filter, not that it is in view; "rows_on_screen" lists
    // the rows that hold an object.
    for (int i : shown_) passes[static_cast<std::size_t>(i)] = true;
    for (std::size_t i = 0; i < list_items.size(); ++i) {
        const Row& r = list_items[i];
        // Built from the data with untranslated labels, so these entries do not depend on the
        // language, unlike the texts read from objects below.
        rows.push_back({{"level_name", Game_Item::level_label + r.level_name},
                        {"result", Game_Item::result_label + r.result},
                        {"total_earn", Game_Item::earn_label + r.total_earn},
                        {"date", Game_Item::date_label + r.date},
                        {"result_str", r.result},
                        {"logo", picture_for(r.result)},
                        {"shown", passes[i]}});
    }
    out["list_items"] = std::move(rows);
    auto text = [](engine::Object* o) { return o && o->text() ? o->text()->text : std::string(); };
    out["win_text"] = text(win_text);
    out["lose_text"] = text(lose_text);
    out["draw_text"] = text(draw_text);
    out["total_match_text"] = text(total_match_text);
    out["total_point_text"] = text(total_point_text);
    out["list_name"] = text(list_name);
    out["total_point"] = total_point;
    out["menu"] = menu && menu->active_in_hierarchy();
    out["logo"] = logo;
    out["history_read"] = history_read_;
    out["scroll_offset"] = offset_;
    out["max_scroll"] = max_scroll();
    std::vector<int> on_screen;
    for (int row : pool_row_)
        if (row >= 0) on_screen.push_back(row);
    // Slots are reused in a cycle, so their own order is not the list's order.
    std::sort(on_screen.begin(), on_screen.end());
    out["rows_on_screen"] = on_screen;
}
