#include "records/history_for_user.h"
#include "screen/game_screen.h"

#include <algorithm>
#include <cctype>
#include <charconv>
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

// The fields of a history row; a row with fewer fields leaves the rest empty.
History_For_User::Row split_row(const std::string& row) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = row.find(',', from);
        fields.push_back(row.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    fields.resize(std::max<std::size_t>(fields.size(), 5));
    long long id = 0;
    std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), id);
    return {id, std::move(fields[1]), std::move(fields[2]), std::move(fields[3]), std::move(fields[4])};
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

void History_For_User::start() {
    total_point = engine().prefs().get_int(pref_keys::total_point, 0);
    read_counts();
    write_totals();
    make_pool();
    set_item(filter_);
}

// A row is a win when its result is "win" in any letter case, a loss when it
// is "lose", a draw otherwise; the store counts them.
void History_For_User::read_counts() {
    const auto counts = DBConnector::getInstance().count_results();
    history_read_ = counts.has_value();
    if (!counts) engine::warn("History_For_User: the match history could not be read");
    matches_ = counts ? counts->rows : 0;
    wins_ = counts ? counts->wins : 0;
    losses_ = counts ? counts->losses : 0;
    draws_ = matches_ - wins_ - losses_;
}

std::optional<std::string> History_For_User::result_filter() const {
    if (filter_ == "All") return std::nullopt;
    return filter_;
}

std::string History_For_User::total_point_line(double total) {
    return lang::fill(lang::tr("Total Point : {amount}$"), {{"amount", lang::number_text(two_decimals(total))}});
}

std::string History_For_User::total_matches_line(long long count) {
    return lang::fill(lang::tr("Total Matches : {count}"), {{"count", lang::number(count)}});
}

void History_For_User::write_totals() {
    for (auto [text, count] : {std::pair{win_text, wins_}, {lose_text, losses_}, {draw_text, draws_}}) {
        if (!text) continue;
        text->set_text(lang::number(count));
        if (auto* t = text->text(); t && count_width > 0)
            t->size = std::min(t->size, fitting_size(std::to_string(count), count_width));
    }
    if (total_point < 0) total_point = 0;
    if (total_point_text) total_point_text->set_text(total_point_line(total_point));
    if (total_match_text) total_match_text->set_text(total_matches_line(matches_));
}

const std::string& History_For_User::picture_for(const std::string& result_word) const {
    return equals_ignoring_case(result_word, "win") ? logo[0] : logo[1];
}

// As many copies of the template as can be seen at once, plus one for the row
// that is half in and half out while the list moves.
void History_For_User::make_pool() {
    if (!game_item || !parent || view.row_pitch <= 0) return;
    const int count = static_cast<int>(std::ceil(view.height / view.row_pitch)) + 1;
    for (int i = 0; i < count; ++i) {
        engine::Object& copy = scene().clone(*game_item, parent);
        copy.name = game_item->name + "_" + std::to_string(i);
        copy.active = false;
        auto& item = copy.add_component<Game_Item>();
        item.level_name = copy.find_child("level_name");
        item.result = copy.find_child("result");
        item.total_earn = copy.find_child("total_earn");
        item.date = copy.find_child("date");
        item.logo = copy.find_child("logo");
        pool_.push_back(&item);
        pool_row_.push_back(-1);
        pool_id_.push_back(0);
    }
}

void History_For_User::show_drop_down() { engine::show(menu); }

void History_For_User::show_game_history(const std::string& type) {
    // Only the caption is translated; the filter itself works on the raw word.
    if (list_name) list_name->set_text(Game_Item::shown_result(type));
    engine::hide(menu);
    set_item(type);
}

// A row is shown when the filter is "All", or when the filter word begins
// with the row's result, ignoring letter case.
void History_For_User::set_item(const std::string& type) {
    filter_ = type;
    window_.clear();
    window_first_ = 0;
    shown_count_ = 0;
    if (history_read_) {
        const auto filter = result_filter();
        const auto count = filter ? DBConnector::getInstance().count_rows(filter) : std::optional<long long>(matches_);
        if (count) shown_count_ = *count;
        else read_failed("counted");
    }
    offset_ = 0;
    velocity_ = 0;
    std::fill(pool_row_.begin(), pool_row_.end(), -1);
    refresh();
}

void History_For_User::exit() { engine().load_scene("Home"); }

double History_For_User::max_scroll() const {
    const double content = static_cast<double>(shown_count_) * view.row_pitch + view.bottom_padding;
    return std::max(0.0, content - view.height);
}

void History_For_User::scroll_by(double pixels) {
    const double before = offset_;
    offset_ = std::clamp(offset_ + pixels, 0.0, max_scroll());
    if (offset_ != before) refresh();
}

// Makes `window_` hold shown rows [first, first + count) (those of them that
// exist). When it does not, reads a window of rows around them, starting from
// whichever known place is nearest: the list's start or end, or a row already
// read (a row's Id says where the next page begins, so scrolling on reads
// only the new page; SQLite steps over what is skipped).
bool History_For_User::load_window(long long first, long long count) {
    const long long end = std::min(first + count, shown_count_);
    const long long window_end = window_first_ + static_cast<long long>(window_.size());
    if (first >= end || (first >= window_first_ && end <= window_end)) return true;
    const long long size = std::min(window_rows, shown_count_);
    const long long start = std::clamp(first - (size - (end - first)) / 2, 0LL, shown_count_ - size);

    DatabaseManager::Page page{std::nullopt, false, start, size};  // from the list's start
    auto consider = [&page](std::optional<long long> beyond, bool backward, long long skip) {
        if (skip >= 0 && skip < page.skip) page = {beyond, backward, skip, page.limit};
    };
    consider(std::nullopt, true, shown_count_ - (start + size));  // from its end
    if (!window_.empty()) {
        // The last row read before the new window, and the first after it.
        const long long before = std::min(start - 1, window_end - 1);
        if (before >= window_first_) consider(window_[static_cast<std::size_t>(before - window_first_)].id, false, start - 1 - before);
        const long long after = std::max(start + size, window_first_);
        if (after < window_end) consider(window_[static_cast<std::size_t>(after - window_first_)].id, true, after - (start + size));
    }
    const auto rows = DBConnector::getInstance().get_rows(result_filter(), page);
    if (!rows) {
        read_failed("read");
        return false;
    }
    window_.clear();
    window_.reserve(rows->size());
    for (const std::string& text : *rows) window_.push_back(split_row(text));
    window_first_ = start;
    return true;
}

// The history could not be counted or read while the screen is open (the
// file went away, another program holds it): the list says so, not stale rows.
void History_For_User::read_failed(const char* what) {
    engine::warn("History_For_User: the match history could not be ", what);
    history_read_ = false;
    shown_count_ = 0;
    window_.clear();
    window_first_ = 0;
    offset_ = 0;
    velocity_ = 0;
    dragging_ = false;
}

void History_For_User::refresh() {
    if (game_item && !pool_.empty()) {
        // Row i always takes slot i % pool size, so while a row stays in view
        // its object keeps its texts and only the row coming in is filled.
        const auto slots = static_cast<long long>(pool_.size());
        const auto first = static_cast<long long>(offset_ / view.row_pitch);
        load_window(first, slots);
        const long long window_end = window_first_ + static_cast<long long>(window_.size());
        std::vector<bool> used(pool_.size(), false);
        for (long long index = std::max(first, window_first_); index < first + slots && index < window_end; ++index) {
            const auto k = static_cast<std::size_t>(index % slots);
            used[k] = true;
            engine::Object& slot = pool_[k]->object();
            // In double: far down a long list the row's place and the offset
            // are both large and only their difference is small.
            const double dy = static_cast<double>(index) * view.row_pitch - offset_;
            slot.position = game_item->position + engine::Vec2{0, static_cast<float>(-dy / kPixelsPerUnit)};
            slot.active = true;
            if (pool_row_[k] != index) {
                const Row& row = window_[static_cast<std::size_t>(index - window_first_)];
                pool_[k]->set_row(row.level_name, row.result, row.total_earn, row.date, picture_for(row.result));
                pool_row_[k] = index;
                pool_id_[k] = row.id;
            }
        }
        for (std::size_t k = 0; k < pool_.size(); ++k) {
            if (used[k]) continue;
            pool_[k]->object().active = false;
            pool_row_[k] = -1;
        }
    }
    if (empty_text) {
        empty_text->active = shown_count_ == 0;
        if (shown_count_ == 0) {
            empty_text->set_text(!history_read_ ? lang::tr("The match history could not be read.")
                                 : matches_ == 0 ? lang::tr("No matches played yet.")
                                                 : lang::tr("No matches of this kind."));
        }
    }
    place_thumb();
}

void History_For_User::place_thumb() {
    if (!scroll_thumb) return;
    const double range = max_scroll();
    auto* box = scroll_thumb->box();
    scroll_thumb->active = range > 0 && box;
    if (!scroll_thumb->active) return;
    constexpr float margin = 16;
    const float track = view.height - 2 * margin;
    const float thumb = std::max(80.0f, static_cast<float>(track * view.height / (range + view.height)));
    box->size.y = px(thumb);
    const float from_top = margin + (track - thumb) * static_cast<float>(offset_ / range) + thumb / 2;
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

void History_For_User::follow_pointer(double dt) {
    const engine::Input& in = engine().input();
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
    const double before = offset_;
    scroll_by(velocity_ * dt);
    velocity_ *= std::pow(fling_keep_per_second, static_cast<float>(dt));
    if (std::fabs(velocity_) < fling_stop_speed || offset_ == before) velocity_ = 0;
}

void History_For_User::on_destroy() {
    for (Game_Item* item : pool_) scene().destroy_object(item->object());
    pool_.clear();
    pool_row_.clear();
    pool_id_.clear();
    window_.clear();
}

// `list_items` is every row of the history, as the screen would show it, and
// whether the filter lets it through: the dump reads the whole history (the
// screen never holds it), so a dump of a long history is long.
void History_For_User::dump(nlohmann::json& out) const {
    nlohmann::json rows = nlohmann::json::array();
    std::vector<long long> on_screen;
    const auto all = history_read_ ? DBConnector::getInstance().get_data() : std::nullopt;
    if (all) {
        std::vector<long long> ids;
        for (std::size_t k = 0; k < pool_row_.size(); ++k)
            if (pool_row_[k] >= 0) ids.push_back(pool_id_[k]);
        for (std::size_t i = 0; i < all->size(); ++i) {
            const Row r = split_row((*all)[i]);
            if (std::find(ids.begin(), ids.end(), r.id) != ids.end()) on_screen.push_back(static_cast<long long>(i));
            rows.push_back({{"level_name", Game_Item::level_label + r.level_name},
                            {"result", Game_Item::result_label + r.result},
                            {"total_earn", Game_Item::earn_label + r.total_earn},
                            {"date", Game_Item::date_label + r.date},
                            {"result_str", r.result},
                            {"logo", picture_for(r.result)},
                            {"shown", filter_ == "All" || begins_ignoring_case(filter_, r.result)}});
        }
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
    out["rows_on_screen"] = on_screen;
}
