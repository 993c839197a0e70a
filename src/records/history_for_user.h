#pragma once
// The statistics screen: every finished match against the computer, the won,
// lost and drawn counts, the number of matches, the balance, and a filter.
//
// The history may hold thousands of matches, so the rows are kept as data
// (`list_items`, in history order) and only the rows in view have objects: a
// small pool of copies of the template row, re-filled as the list scrolls by
// drag, fling or mouse wheel. The counts and the filter work on the data.
#include <array>
#include <string>
#include <vector>

#include "engine/object.h"

class Game_Item;

class History_For_User : public engine::Component {
public:
    // One history row, split into its fields (the Id is not kept).
    struct Row {
        std::string level_name, result, total_earn, date;
    };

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
    void scroll_by(float pixels);
    float scroll_offset() const { return offset_; }
    float max_scroll() const;
    // Indices into `list_items` that pass the filter, in order.
    const std::vector<int>& shown_rows() const { return shown_; }
    const std::vector<Game_Item*>& row_objects() const { return pool_; }
    int win_count() const { return wins_; }
    int lose_count() const { return losses_; }
    int draw_count() const { return draws_; }
    bool history_read() const { return history_read_; }

    engine::Object* game_item = nullptr;
    engine::Object* parent = nullptr;
    std::vector<Row> list_items;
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
    static std::string total_matches_line(std::size_t count);

private:
    void build_list(const std::vector<std::string>& rows);
    void write_totals();
    void make_pool();
    void refresh();
    void place_thumb();
    void follow_pointer(double dt);
    const std::string& picture_for(const std::string& result_word) const;

    std::vector<int> shown_;
    std::vector<Game_Item*> pool_;
    std::vector<int> pool_row_;   // the list_items index each pool row shows, -1 for none
    std::string filter_ = "All";
    int wins_ = 0, losses_ = 0, draws_ = 0;
    bool history_read_ = false;

    float offset_ = 0;            // pixels of the list scrolled past the top
    bool dragging_ = false;
    float drag_y_ = 0;
    float velocity_ = 0;          // pixels per second, the fling after a drag
    double last_time_ = -1;
};
