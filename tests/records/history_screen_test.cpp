// The statistics screen through its real scene, headless, over a history file
// and a preference store in a temporary folder of each test's own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cctype>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "screen/game_screen.h"
#include "records/database_manager.h"
#include "records/db_connector.h"
#include "records/game_item.h"
#include "records/history_for_user.h"
#include "records/pref_keys.h"
#include "records/scene_history.h"
#include "test_support.h"

namespace {


// Puts rows into a history file, opens the statistics screen on it and compares what its objects
// say with those rows. A test fills the folder first and then calls open(), which starts an engine
// on the same folder and leaves screen_ pointing at the list's component; the helpers that tap,
// drag, scroll or read the screen need that pointer or the engine. Input goes in through the
// engine's input state, and the cards are read back by their position on the screen. Expected rows
// and counts are worked out from the test's own data, apart from the screen's code.
struct Match {
    std::string level, result, point, date;
};

// What one row object on screen says.
struct ShownRow {
    // The texts are kept with their labels, as in "Result : Win", and logo is the name of the
    // sprite's image.
    std::string level_name, result, total_earn, date, logo;
    friend bool operator==(const ShownRow&, const ShownRow&) = default;
};

// GoogleTest uses this to print rows when a comparison fails.
std::ostream& operator<<(std::ostream& out, const ShownRow& r) {
    return out << "{" << r.level_name << " | " << r.result << " | " << r.total_earn << " | " << r.date << " | " << r.logo
               << "}";
}

// {"Level-2", "Lose", "900", ...} becomes "Level Name : Level-2", "Result : Lose", "Total Earn :
// 900". The picture is passed in, so each test states which one a result must get.
ShownRow expected_row(const Match& m, const std::string& logo) {
    return {"Level Name : " + m.level, "Result : " + m.result, "Total Earn : " + m.point, "Date : " + m.date, logo};
}

class HistoryScreen : public ::testing::Test {
protected:
    // The data folder is a static setting shared by the whole process, so it is pointed at this
    // test's folder before any row is written or read.
    void SetUp() override { DatabaseManager::set_data_folder(dir_.path()); }

    // As the match end writes them.
    void add(const std::vector<Match>& matches) {
        // A failed ASSERT leaves only this helper; the test that called it goes on with the
        // failure recorded.
        ASSERT_TRUE(DBConnector::getInstance().create_table());
        for (const Match& m : matches) ASSERT_TRUE(DBConnector::getInstance().insert_data({m.level, m.result, m.point, m.date}));
    }

    // Many rows in one transaction of the test's own: one insert_data call per
    // row would sync the file ten thousand times.
    void add_many(const std::vector<Match>& matches) {
        // The connector makes the table, so the rows written directly below go into the same
        // columns the game uses.
        ASSERT_TRUE(DBConnector::getInstance().create_table());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir_.file(DatabaseManager::file_name).c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Gomoku (LevelName,Result,TotalPoint,Date) VALUES (?,?,?,?)", -1, &stmt, nullptr);
        for (const Match& m : matches) {
            const std::string* values[] = {&m.level, &m.result, &m.point, &m.date};
            // The array counts from 0 and SQL parameters from 1, hence i + 1.
            for (int i = 0; i < 4; ++i) sqlite3_bind_text(stmt, i + 1, values[i]->c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            // A statement that has been stepped to its end must be reset before new values can be
            // bound to it.
            sqlite3_reset(stmt);
        }
        // Finalized before the close, because sqlite3_close refuses a connection that still has an
        // open statement.
        sqlite3_finalize(stmt);
        EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // Rows whose Result is stored as `results` say: a text, NULL, or a whole
    // number (a file edited by hand or by another program), the other
    // columns text; row i has the date "01-01-2027 <i>".
    struct StoredResult {
        // The text wins if both are set, the number comes next, and with neither the column is
        // stored as NULL.
        std::optional<std::string> text;
        std::optional<long long> number;
        // What the row is expected to read as: 7 becomes "7", and NULL becomes an empty text just
        // like "".
        std::string shown() const { return text ? *text : number ? std::to_string(*number) : ""; }
    };
    void add_results(const std::vector<StoredResult>& results) {
        ASSERT_TRUE(DBConnector::getInstance().create_table());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir_.file(DatabaseManager::file_name).c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        // Only Result and Date vary, so a row can be told from the others by its date alone.
        sqlite3_prepare_v2(db, "INSERT INTO Gomoku (LevelName,Result,TotalPoint,Date) VALUES ('Level-1',?,'100',?)", -1, &stmt,
                           nullptr);
        for (std::size_t i = 0; i < results.size(); ++i) {
            const StoredResult& r = results[i];
            if (r.text) sqlite3_bind_text(stmt, 1, r.text->c_str(), -1, SQLITE_TRANSIENT);
            else if (r.number) sqlite3_bind_int64(stmt, 1, *r.number);
            else sqlite3_bind_null(stmt, 1);
            // date_of returns a temporary string that is gone after this line; SQLITE_TRANSIENT
            // makes SQLite take its own copy.
            sqlite3_bind_text(stmt, 2, date_of(i).c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Gives each row a text of its own, such as "01-01-2027 12" for row 12, which lets tests name
    // rows by their index. It is a mark, not a valid time.
    static std::string date_of(std::size_t row) { return "01-01-2027 " + std::to_string(row); }

    // Called after the history has been written, because the screen counts the matches when it
    // opens. A balance of nullopt leaves the key out of the store, which is a different case from
    // a stored 0.
    void open(std::optional<int> balance = 1000) {
        engine::EngineConfig config = game_engine_config();
        config.headless = true;
        config.draw = false;
        config.audio = false;
        config.data_dir = dir_.path();
        engine_ = std::make_unique<engine::Engine>(config);
        if (balance) engine_->prefs().set_int(pref_keys::total_point, *balance);
        engine_->register_scene("History", [](engine::Scene& s) { build_history_scene(s); });
        engine_->register_scene("Home", [](engine::Scene& s) { s.create("home_marker"); });
        engine_->load_scene("History");
        engine_->apply_scene_changes();
        // One frame runs before the component is looked up, so the tests start from a screen that
        // has been updated once.
        engine_->frame();
        screen_ = engine_->first_active_component<History_For_User>();
        ASSERT_NE(screen_, nullptr);
    }

    // A missing object, or one without a text, gives "(no text win_text)" and the like, so the
    // comparison fails with the name in it instead of following a null pointer.
    std::string text(const std::string& object) const {
        engine::Object* o = engine_->find_object(object);
        return o && o->text() ? o->text()->text : "(no text " + object + ")";
    }

    // False for an object that does not exist as well as for one that is inactive.
    bool shown(const std::string& object) const {
        engine::Object* o = engine_->find_object(object);
        return o && o->active_in_hierarchy();
    }

    void tap(const std::string& object) {
        engine::Object* o = engine_->find_object(object);
        ASSERT_NE(o, nullptr) << object;
        // The engine is asked first whether a press there would reach the object. If not, the test
        // stops with the reason, rather than tapping something else and failing later.
        ASSERT_EQ(engine_->why_press_misses(*o), "");
        engine_->inject_tap(engine_->world_to_screen(o->world_position()));
        engine_->frame();
    }

    // The rows whose cards reach into the list's part of the screen, top first.
    std::vector<ShownRow> rows_in_view() const {
        // Screen y grows downwards. The list's part runs from its parent's y to the bottom edge of
        // the screen.
        const float top = engine_->world_to_screen(screen_->parent->world_position()).y;
        const float half = screen_->game_item->world_size().y * kPixelsPerUnit / 2;
        std::vector<std::pair<float, ShownRow>> found;
        for (Game_Item* item : engine_->components_of<Game_Item>()) {
            // Row objects that are switched off still exist as components and must not count as
            // shown.
            if (!item->object().active_in_hierarchy()) continue;
            const float y = engine_->world_to_screen(item->object().world_position()).y;
            // A card counts as soon as part of it is inside. With top 600 and half 100, a card
            // centred at 500 ends exactly at the edge and is left out, while one at 501 is taken.
            if (y + half <= top || y - half >= kScreenHeight) continue;
            found.push_back({y, {item->level_name->text()->text, item->result->text()->text, item->total_earn->text()->text,
                                 item->date->text()->text, item->logo->sprite()->image}});
        }
        // The engine's order of components says nothing about their place on screen, so the cards
        // are sorted by y.
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<ShownRow> out;
        for (auto& [y, row] : found) out.push_back(row);
        return out;
    }

    // A press on the list, moves of the held pointer frame by frame, a release.
    void drag(float from_y, const std::vector<float>& to_y) {
        // Each entry of to_y lasts one frame, so a repeated value is a finger held still. The
        // press goes straight to the screen's update; the moves and the release pass through whole
        // frames.
        engine::Input& in = engine_->input();
        in.pointer_screen = {540, from_y};
        in.pointer_down = in.pointer_held = true;
        screen_->update();
        for (float y : to_y) {
            in.pointer_screen.y = y;
            engine_->frame();
        }
        in.pointer_held = false;
        engine_->frame();
    }

    // Negative notches move down the list and positive ones back towards the first row.
    void wheel(float notches) {
        engine_->input().wheel = notches;
        screen_->update();
        engine_->frame();
    }

    // The dates of every row the list shows, top to bottom, read a screen at
    // a time as the wheel moves it down from the top or up from the end.
    std::vector<std::string> dates_scrolled_through(bool upward) {
        // A turn far larger than any list relies on the screen stopping at its ends, so reading
        // starts exactly at the first or the last row.
        wheel(upward ? -1e9f : 1e9f);
        std::vector<std::string> seen;
        // Neighbouring views overlap, and a date already seen is skipped. This works only when
        // each row has a date of its own, as date_of gives.
        auto take = [&] {
            // Going up, each view is turned round so that rows are collected from the last to the
            // first. The whole list is turned back at the end, so both directions return the same
            // order and can be compared with one expected list.
            std::vector<ShownRow> rows = rows_in_view();
            if (upward) std::reverse(rows.begin(), rows.end());
            for (const ShownRow& r : rows)
                if (std::find(seen.begin(), seen.end(), r.date) == seen.end()) seen.push_back(r.date);
            // Checked at each stop: however far the list moves, no more than the window's rows are
            // held in memory.
            EXPECT_LE(screen_->loaded_rows().size(), static_cast<std::size_t>(History_For_User::window_rows));
        };
        // The limit only keeps a list that fails to move from looping for ever. The view is read
        // before the end is tested, so the last one is included.
        for (int i = 0; i < 10000; ++i) {
            take();
            if (upward ? screen_->scroll_offset() <= 0 : screen_->scroll_offset() >= screen_->max_scroll()) break;
            wheel(upward ? 3 : -3);  // less than a screen
        }
        if (upward) std::reverse(seen.begin(), seen.end());
        return seen;
    }

    nlohmann::json dump() const {
        nlohmann::json out;
        screen_->dump(out);
        return out;
    }

    // Declared before the engine, so it is destroyed after it: the engine closes its files before
    // the folder goes.
    TempFolder dir_;
    std::unique_ptr<engine::Engine> engine_;
    History_For_User* screen_ = nullptr;
};

const std::vector<Match> two_won_one_lost = {{"Level-1", "Win", "100", "17-12-2026 04:52:28"},
                                             {"Level-2", "Lose", "900", "18-12-2026 09:10:11"},
                                             {"Level-2", "Win", "200", "19-12-2026 11:45:03"}};

TEST_F(HistoryScreen, NoHistoryShowsAnEmptyListZeroCountsAndTheBalance) {
    // Nothing was added, so not even the table exists yet. That must read as an empty history, not
    // as one that cannot be read.
    open(1000);
    EXPECT_EQ(screen_->match_count(), 0);
    EXPECT_TRUE(screen_->loaded_rows().empty());
    EXPECT_TRUE(rows_in_view().empty());
    EXPECT_EQ(text("win_text"), "0");
    EXPECT_EQ(text("lose_text"), "0");
    EXPECT_EQ(text("draw_text"), "0");
    EXPECT_EQ(text("total_match_text"), "Total Matches : 0");
    EXPECT_EQ(text("total_point_text"), "Total Point : 1000.00$");
    EXPECT_TRUE(shown("empty_text"));
    EXPECT_EQ(text("empty_text"), "No matches played yet.");
}

TEST_F(HistoryScreen, WonAndLostMatchesAreCountedAndListedInOrderWithTheirPictures) {
    add(two_won_one_lost);
    open();
    EXPECT_EQ(text("win_text"), "2");
    EXPECT_EQ(text("lose_text"), "1");
    EXPECT_EQ(text("draw_text"), "0");
    EXPECT_EQ(text("total_match_text"), "Total Matches : 3");
    // Rows are expected in the order they were written, oldest first.
    const std::vector<ShownRow> expected = {expected_row(two_won_one_lost[0], "trophy"),
                                            expected_row(two_won_one_lost[1], "broken_shield"),
                                            expected_row(two_won_one_lost[2], "trophy")};
    EXPECT_EQ(rows_in_view(), expected);
    EXPECT_FALSE(shown("empty_text"));
}

TEST_F(HistoryScreen, ResultWordsAreComparedWithoutCaseAndAnyOtherWordIsADraw) {
    struct Case { std::string result; char kind; };  // w win, l loss, d draw
    // Three wins, two losses and five draws. "Winner", "Lost" and "win " with its blank show that
    // the whole word must match and that nothing is trimmed.
    const std::vector<Case> cases = {{"Win", 'w'}, {"WIN", 'w'}, {"wIn", 'w'},   {"Lose", 'l'}, {"LOSE", 'l'},
                                     {"Draw", 'd'}, {"", 'd'},    {"Winner", 'd'}, {"Lost", 'd'}, {"win ", 'd'}};
    std::vector<Match> matches;
    for (const Case& c : cases) matches.push_back({"Level-1", c.result, "100", "01-01-2027 01:00:00"});
    add(matches);
    open();
    const auto count = [&](char kind) { return std::to_string(std::count_if(cases.begin(), cases.end(), [&](auto& c) { return c.kind == kind; })); };
    EXPECT_EQ(text("win_text"), count('w'));
    EXPECT_EQ(text("lose_text"), count('l'));
    EXPECT_EQ(text("draw_text"), count('d'));
    EXPECT_EQ(text("total_match_text"), "Total Matches : " + std::to_string(cases.size()));
    // Every row, shown a few at a time as the list moves on.
    std::vector<ShownRow> seen;
    // The ten cards are gathered over several views, one notch at a time. Rows are told apart by
    // their whole content, and here only the result differs, so a case added to the table needs a
    // result text not used yet.
    for (;;) {
        for (const ShownRow& r : rows_in_view())
            if (std::find(seen.begin(), seen.end(), r) == seen.end()) seen.push_back(r);
        if (screen_->scroll_offset() >= screen_->max_scroll()) break;
        wheel(-1);
    }
    std::vector<std::string> logos;
    // A draw has no picture of its own; it is shown with the one for a loss.
    for (const Case& c : cases) logos.push_back(c.kind == 'w' ? "trophy" : "broken_shield");
    ASSERT_EQ(seen.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(seen[i].result, "Result : " + cases[i].result);
        EXPECT_EQ(seen[i].logo, logos[i]) << cases[i].result;
    }
}

TEST_F(HistoryScreen, TheFilterHidesAndShowsRowsAndLeavesTheCounts) {
    add(two_won_one_lost);
    // A lower-case result, so that the Lose filter is seen to ignore case as the counts do.
    add({{"Level-3", "lose", "0", "20-12-2026 01:02:03"}});
    open();
    const auto won0 = expected_row(two_won_one_lost[0], "trophy"), lost1 = expected_row(two_won_one_lost[1], "broken_shield"),
               won2 = expected_row(two_won_one_lost[2], "trophy"),
               lost3 = expected_row({"Level-3", "lose", "0", "20-12-2026 01:02:03"}, "broken_shield");

    EXPECT_FALSE(shown("menu"));
    tap("show_drop_down");
    EXPECT_TRUE(shown("menu"));
    tap("show_game_history:Lose");
    EXPECT_FALSE(shown("menu"));
    EXPECT_EQ(text("list_name"), "Lose");
    EXPECT_EQ(rows_in_view(), (std::vector<ShownRow>{lost1, lost3}));

    tap("show_drop_down");
    tap("show_game_history:Win");
    EXPECT_EQ(text("list_name"), "Win");
    EXPECT_EQ(rows_in_view(), (std::vector<ShownRow>{won0, won2}));

    tap("show_drop_down");
    tap("show_game_history:All");
    EXPECT_EQ(text("list_name"), "All");
    EXPECT_EQ(rows_in_view(), (std::vector<ShownRow>{won0, lost1, won2, lost3}));

    // A press on the list closes an open drop-down.
    tap("show_drop_down");
    // A point on the list, away from the menu's own entries.
    engine_->inject_tap({540, 1600});
    engine_->frame();
    EXPECT_FALSE(shown("menu"));

    // Read after several changes of filter: the counts still cover all four matches, two won and
    // two lost.
    EXPECT_EQ(text("win_text"), "2");
    EXPECT_EQ(text("lose_text"), "2");
    EXPECT_EQ(text("draw_text"), "0");
    EXPECT_EQ(text("total_match_text"), "Total Matches : 4");
}

TEST_F(HistoryScreen, TheBalanceShowsWithTwoDecimalsAndNeverBelowZero) {
    struct Case { std::optional<int> stored; std::string shown; };
    // A negative balance and a missing one both show 0.00. The largest int must come out digit for
    // digit, which a 32-bit float could not do: it would round 2147483647 to 2147483648.
    const std::vector<Case> cases = {{1000, "Total Point : 1000.00$"},
                                     {0, "Total Point : 0.00$"},
                                     {-250, "Total Point : 0.00$"},
                                     {std::nullopt, "Total Point : 0.00$"},
                                     {2147483647, "Total Point : 2147483647.00$"}};
    for (const Case& c : cases) {
        open(c.stored);
        EXPECT_EQ(text("total_point_text"), c.shown) << (c.stored ? std::to_string(*c.stored) : "absent");
        EXPECT_GE(screen_->total_point, 0);
        // The engine is closed before its store is deleted. The next case then starts without a
        // balance; otherwise the absent case would find the -250 of the case before it.
        engine_.reset();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(dir_.file(std::string("prefs.db") + suffix));
    }
}

TEST_F(HistoryScreen, TenThousandRowsOpenWithAFewRowObjectsAndScrollToTheLastRow) {
    std::vector<Match> matches;
    int wins = 0, last_win = -1;
    for (int i = 0; i < 10000; ++i) {
        // Rows 1, 4, 7 up to 9997 are won, 3333 in all. Rows 0 and 9999 are lost, so both ends of
        // the unfiltered list carry the broken shield.
        const bool won = i % 3 == 1;
        wins += won;
        if (won) last_win = i;
        matches.push_back({"Level-" + std::to_string(1 + i % 3), won ? "Win" : "Lose", std::to_string(i),
                           "01-01-2027 " + std::to_string(i)});
    }
    add_many(matches);
    open();
    EXPECT_EQ(text("total_match_text"), "Total Matches : 10000");
    EXPECT_EQ(text("win_text"), std::to_string(wins));
    EXPECT_EQ(text("lose_text"), std::to_string(10000 - wins));
    EXPECT_LE(screen_->loaded_rows().size(), static_cast<std::size_t>(History_For_User::window_rows));
    // Fixed limits, far below the 10000 rows: row objects are reused as the list moves, not made
    // for each match.
    EXPECT_LT(engine_->components_of<Game_Item>().size(), 12u);
    EXPECT_LT(engine_->loaded_scenes().front()->objects().size(), 200u);
    ASSERT_FALSE(rows_in_view().empty());
    EXPECT_EQ(rows_in_view().front(), expected_row(matches.front(), "broken_shield"));

    wheel(-1);
    EXPECT_EQ(screen_->scroll_offset(), History_For_User::wheel_step);
    // Three notches up from one notch down would pass the top, and the offset stops at 0.
    wheel(+3);
    EXPECT_EQ(screen_->scroll_offset(), 0);

    wheel(-1e6f);
    EXPECT_EQ(screen_->scroll_offset(), screen_->max_scroll());
    const auto at_end = rows_in_view();
    ASSERT_FALSE(at_end.empty());
    EXPECT_EQ(at_end.back(), expected_row(matches.back(), "broken_shield"));
    // The last card lies whole on the screen.
    for (Game_Item* item : engine_->components_of<Game_Item>()) {
        if (item->date->text()->text != "Date : " + matches.back().date) continue;
        // The position is the card's centre, so half its height in pixels is added to get its
        // lower edge.
        const float bottom = engine_->world_to_screen(item->object().world_position()).y +
                             item->object().world_size().y * kPixelsPerUnit / 2;
        EXPECT_LE(bottom, kScreenHeight);
    }

    // The filter works on the data, not on the few row objects.
    tap("show_drop_down");
    tap("show_game_history:Win");
    // Row 1 is the first win. It heads the list although the view stood at the far end before the
    // filter changed.
    EXPECT_EQ(rows_in_view().front(), expected_row(matches[1], "trophy"));
    wheel(-1e6f);
    EXPECT_EQ(rows_in_view().back(), expected_row(matches[static_cast<std::size_t>(last_win)], "trophy"));
    EXPECT_EQ(text("total_match_text"), "Total Matches : 10000");
}

// The results as a player's history could hold them, more rows than are read
// at once: the counts, and which rows each filter shows in which order, down
// the list and up it again from its end.
TEST_F(HistoryScreen, ALongHistoryIsCountedAndFilteredAsItsRowsSayScrollingEitherWay) {
    // Besides plain words in mixed case there are NULL, an empty text, the single letter "W", the
    // longer "Winner" and the number 7, which are the entries where counting and filtering part
    // ways.
    const std::vector<StoredResult> kinds = {{"Win", {}},  {"Lose", {}}, {"win", {}},    {"LOSE", {}}, {"Draw", {}},
                                             {{}, {}},      {"", {}},     {"W", {}},      {"Winner", {}}, {{}, 7},
                                             {"Lose", {}},  {"Win", {}}};
    std::vector<StoredResult> results;
    // 7 and 12 share no factor, so any 12 rows in a block of 13 cover all the kinds, and i / 13
    // shifts each block so the pattern does not simply repeat. Row 1 takes kind 7, and row 13
    // takes (91 + 1) % 12 = 8.
    for (std::size_t i = 0; i < 300; ++i) results.push_back(kinds[(i * 7 + i / 13) % kinds.size()]);
    add_results(results);
    open();

    const auto lower = [](std::string t) {
        // tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    long long wins = 0, losses = 0;
    for (const StoredResult& r : results) {
        wins += lower(r.shown()) == "win";
        losses += lower(r.shown()) == "lose";
    }
    EXPECT_EQ(text("win_text"), std::to_string(wins));
    EXPECT_EQ(text("lose_text"), std::to_string(losses));
    // Everything that is neither word counts as a draw, so NULL, "", "W", "Winner" and 7 are in
    // here.
    EXPECT_EQ(text("draw_text"), std::to_string(300 - wins - losses));
    EXPECT_EQ(text("total_match_text"), "Total Matches : 300");

    // All comes first because the screen opens with it, so no tap is needed for it.
    for (const std::string filter : {"All", "Win", "Lose"}) {
        if (filter != "All") {
            tap("show_drop_down");
            tap("show_game_history:" + filter);
        }
        // A row is shown when the filter word begins with its result.
        std::vector<std::string> expected;
        // The filter is looser than the count. "win" begins with "w" and with an empty text, so
        // "W" shows under Win, and NULL and "" show under both Win and Lose, though all of these
        // count as draws. "Winner" and 7 show only under All.
        for (std::size_t i = 0; i < results.size(); ++i)
            if (filter == "All" || lower(filter).starts_with(lower(results[i].shown())))
                expected.push_back("Date : " + date_of(i));
        EXPECT_EQ(dates_scrolled_through(false), expected) << filter;
        EXPECT_EQ(dates_scrolled_through(true), expected) << filter;
    }
    EXPECT_EQ(text("total_match_text"), "Total Matches : 300");
}

TEST_F(HistoryScreen, TheDumpListsEveryRowWithWhetherTheFilterShowsItAndWhichAreOnScreen) {
    std::vector<StoredResult> results;
    // Even rows are won and odd rows lost, so the Lose filter keeps 1, 3, 5 and so on, 100 of the
    // 200.
    for (int i = 0; i < 200; ++i) results.push_back({i % 2 ? "Lose" : "Win", {}});
    add_results(results);
    open();
    tap("show_drop_down");
    tap("show_game_history:Lose");
    for (int i = 0; i < 40; ++i) wheel(-3);

    const nlohmann::json d = dump();
    // The dump covers the whole history, including rows the filter hides and rows far from the
    // view.
    ASSERT_EQ(d["list_items"].size(), 200u);
    for (std::size_t i = 0; i < 200; ++i) {
        const nlohmann::json& row = d["list_items"][i];
        EXPECT_EQ(row["date"], "Date : " + date_of(i));
        // The bare stored word, without the label that the date carries.
        EXPECT_EQ(row["result_str"], i % 2 ? "Lose" : "Win");
        EXPECT_EQ(row["logo"], i % 2 ? "broken_shield" : "trophy");
        EXPECT_EQ(row["shown"], i % 2 == 1) << i;
    }
    // The rows on screen, by their place in the whole history.
    std::vector<std::string> on_screen;
    // The indices count in the whole history, not in the filtered list: the first lost match is 1,
    // not 0. They can therefore be used directly on list_items.
    for (const auto& index : d["rows_on_screen"]) on_screen.push_back(d["list_items"][index.get<std::size_t>()]["date"]);
    std::vector<std::string> in_view;
    for (const ShownRow& r : rows_in_view()) in_view.push_back(r.date);
    ASSERT_FALSE(in_view.empty());
    EXPECT_EQ(on_screen, in_view);
    EXPECT_NE(in_view.front(), "Date : " + date_of(1));  // scrolled past the first
    EXPECT_EQ(d["scroll_offset"], screen_->scroll_offset());
    EXPECT_EQ(d["total_match_text"], "Total Matches : 200");
    EXPECT_EQ(d["list_name"], "Lose");
}

TEST_F(HistoryScreen, AHistoryThatCannotBeReadWhileTheListScrollsIsSaidSoAndNoStaleRowsStay) {
    std::vector<StoredResult> results(300, {"Win", {}});
    add_results(results);
    open();
    ASSERT_FALSE(rows_in_view().empty());
    // The file goes (another program, a card taken out) and a folder is in its place.
    const std::string file = dir_.file(DatabaseManager::file_name);
    // Moving the file away alone would not do, as SQLite can create a new empty database under a
    // free name. A folder with that name makes opening fail.
    std::filesystem::rename(file, file + ".away");
    std::filesystem::create_directory(file);

    wheel(-1e9f);  // to rows that were not read
    EXPECT_TRUE(rows_in_view().empty());
    EXPECT_TRUE(shown("empty_text"));
    EXPECT_EQ(text("empty_text"), "The match history could not be read.");
    // With no rows left to show, the list has no length, so both the position and its limit go
    // back to 0.
    EXPECT_EQ(screen_->scroll_offset(), 0);
    EXPECT_EQ(screen_->max_scroll(), 0);
    EXPECT_EQ(text("win_text"), "300");  // counted when the screen opened
    // Neither more scrolling nor another filter may bring old rows back or replace the message
    // with the one for an empty list.
    wheel(-3);
    tap("show_drop_down");
    tap("show_game_history:Win");
    EXPECT_TRUE(rows_in_view().empty());
    EXPECT_EQ(text("empty_text"), "The match history could not be read.");
}

TEST_F(HistoryScreen, DraggingMovesTheListWithTheFingerAndAFlingCarriesOnWithinTheEnds) {
    // The rows are all alike, since this test is about the offset and not about which row is
    // where.
    std::vector<Match> matches(200, {"Level-1", "Win", "100", "01-01-2027 01:00:00"});
    add_many(matches);
    open();
    // Finger up by 300 px in three frames: the list follows it exactly.
    drag(1500, {1400, 1300, 1200});
    const double released = screen_->scroll_offset();
    // The finger went from 1500 to 1200, and the offset is counted in the same pixels.
    EXPECT_EQ(released, 300);
    // Enough frames for the fling to run out. It must have gone beyond the release point, and the
    // extra frame afterwards shows that it really stands still.
    for (int i = 0; i < 600; ++i) engine_->frame();
    const double settled = screen_->scroll_offset();
    EXPECT_GT(settled, released);
    EXPECT_LE(settled, screen_->max_scroll());
    engine_->frame();
    EXPECT_EQ(screen_->scroll_offset(), settled);

    // Dragging down past the top stops at the first row.
    drag(900, {1900, 1900, 1900});
    // The drag moved 1000 px down, far more than the list had been scrolled; running on must not
    // carry it above the first row either.
    for (int i = 0; i < 600; ++i) engine_->frame();
    EXPECT_EQ(screen_->scroll_offset(), 0);
    EXPECT_EQ(rows_in_view().front(), expected_row(matches.front(), "trophy"));
}

TEST_F(HistoryScreen, TheBackKeyAndTheExitControlReturnHome) {
    for (bool by_key : {true, false}) {
        // Both rounds use the same folder, so the second one opens with six rows. Only their
        // presence matters here.
        add(two_won_one_lost);
        open();
        ASSERT_FALSE(engine_->components_of<Game_Item>().empty());
        if (by_key) engine_->inject_back();
        else tap("exit");
        engine_->frame();
        engine_->frame();
        EXPECT_EQ(engine_->loaded_scenes().size(), 1u);
        EXPECT_EQ(engine_->loaded_scenes().front()->name(), "Home") << (by_key ? "back key" : "exit");
        // The row objects must leave with their scene and not stay behind in Home.
        EXPECT_TRUE(engine_->components_of<Game_Item>().empty());
        // open() builds the new engine before it lets go of the old one, so the old one is closed
        // here first; otherwise two engines would hold the same folder for a moment.
        engine_.reset();
    }
}

TEST_F(HistoryScreen, AnUnreadableHistoryIsSaidSoAndCountsNothing) {
    // A folder in place of the file cannot be opened as a database. The counts are 0 as for an
    // empty history, but the message has to be the other one.
    std::filesystem::create_directory(dir_.file(DatabaseManager::file_name));
    open();
    EXPECT_FALSE(screen_->history_read());
    EXPECT_TRUE(shown("empty_text"));
    EXPECT_EQ(text("empty_text"), "The match history could not be read.");
    EXPECT_EQ(text("total_match_text"), "Total Matches : 0");
}

TEST_F(HistoryScreen, ARowWithMissingFieldsShowsThemEmpty) {
    // A history file of an older table with fewer columns: CREATE TABLE IF NOT
    // EXISTS leaves it, and its rows have fewer than five fields.
    sqlite3* db = nullptr;
    // The table is made by hand and add() is not used, because its insert names columns this table
    // lacks.
    ASSERT_EQ(sqlite3_open(dir_.file(DatabaseManager::file_name).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE Gomoku(Id INTEGER PRIMARY KEY AUTOINCREMENT,LevelName TEXT,Result TEXT);"
                           "INSERT INTO Gomoku (LevelName,Result) VALUES ('Level-1','Win');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    open();
    EXPECT_EQ(text("win_text"), "1");
    // The missing fields leave their labels with nothing after them, and the result that is there
    // is still counted and given its picture.
    EXPECT_EQ(rows_in_view(), (std::vector<ShownRow>{{"Level Name : Level-1", "Result : Win", "Total Earn : ", "Date : ", "trophy"}}));
}

}  // namespace
