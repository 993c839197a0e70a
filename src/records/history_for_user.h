#pragma once
// The statistics screen: every finished match against the computer, the won,
// lost and drawn counts, the number of matches, the balance, and a filter.
//
// The history may hold a million matches, so the screen keeps none of them
// all: the counts, and how many rows the filter lets through, come from SQL,
// and only a window of rows around the part of the list in view is read
// (`loaded_rows`, a few screens' worth, read again as the list scrolls past
// its ends). Only the rows in view have objects: a small pool of copies of
// the template row, re-filled as the list scrolls by drag, fling or mouse
// wheel. The list is in history order (oldest first), as the store keeps it.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"

class Game_Item;

class History_For_User : public engine::Component {
public:
    // One history row, split into its fields.
    struct Row {
        long long id = 0;
        std::string level_name, result, total_earn, date;
    };

    // Rows read at once around the part of the list in view.
    static constexpr long long window_rows = 64;

    // The list's geometry in screen pixels: the height of the part of the
    // screen it shows (from `parent` down), and the distance from one row to
    // the next. The first row sits where the template row sits.
    struct ListView {
        float height = 0;
        float row_pitch = 0;
        float bottom_padding = 0;
    };

    static constexpr float wheel_step = 120;  // pixels per wheel notch

    const char* type_name() const override { return "History_For_User"; }
    void start() override;
    void update() override;
    void on_destroy() override;
    void dump(nlohmann::json& out) const override;

    void show_drop_down();
    bool covered_at(engine::Vec2 world) const;
    void show_game_history(const std::string& type);
    void set_item(const std::string& type);
    void exit();

    // Moves the list by `pixels` (positive shows later rows), within its ends.
    // In double: a million rows are 250 million pixels, where a float's steps
    // are 16 pixels.
    void scroll_by(double pixels);
    double scroll_offset() const { return offset_; }
    double max_scroll() const;
    // How many rows the filter lets through, and the part of them read:
    // `loaded_rows()[i]` is shown row `first_loaded() + i`.
    long long shown_count() const { return shown_count_; }
    const std::vector<Row>& loaded_rows() const { return window_; }
    long long first_loaded() const { return window_first_; }
    const std::vector<Game_Item*>& row_objects() const { return pool_; }
    long long match_count() const { return matches_; }
    long long win_count() const { return wins_; }
    long long lose_count() const { return losses_; }
    long long draw_count() const { return draws_; }
    bool history_read() const { return history_read_; }

    engine::Object* game_item = nullptr;
    engine::Object* parent = nullptr;
    std::array<std::string, 2> logo{"trophy", "broken_shield"};
    engine::Object* menu = nullptr;
    engine::Object* list_name = nullptr;
    engine::Object* win_text = nullptr;
    engine::Object* lose_text = nullptr;
    engine::Object* draw_text = nullptr;
    engine::Object* total_match_text = nullptr;
    engine::Object* total_point_text = nullptr;
    double total_point = 0;

    // The parts of the list's look that the screen moves.
    engine::Object* list_area = nullptr;     // takes the presses that drag the list
    engine::Object* scroll_thumb = nullptr;  // child of list_area
    engine::Object* empty_text = nullptr;
    ListView view;
    float count_width = 0;  // world units a count may take; longer counts are drawn smaller

    // "Total Point : 12.50$", "Total Matches : 3" in the current language.
    static std::string total_point_line(double total);
    static std::string total_matches_line(long long count);

private:
    void read_counts();
    void write_totals();
    void make_pool();
    void refresh();
    bool load_window(long long first, long long count);
    void read_failed(const char* what);
    void place_thumb();
    void follow_pointer(double dt);
    const std::string& picture_for(const std::string& result_word) const;
    // The store's form of the filter: none for "All".
    std::optional<std::string> result_filter() const;

    std::vector<Row> window_;     // shown rows window_first_, window_first_ + 1, ...
    long long window_first_ = 0;
    long long shown_count_ = 0;
    std::vector<Game_Item*> pool_;
    std::vector<long long> pool_row_;  // the shown row each pool row shows, -1 for none
    std::vector<long long> pool_id_;   // and its Id
    std::string filter_ = "All";
    long long matches_ = 0, wins_ = 0, losses_ = 0, draws_ = 0;
    bool history_read_ = false;

    double offset_ = 0;           // pixels of the list scrolled past the top
    bool dragging_ = false;
    float drag_y_ = 0;
    float velocity_ = 0;          // pixels per second, the fling after a drag
    double last_time_ = -1;
};
