// An unfinished match survives the game being closed: both kinds of match and
// every seat count are saved at a quiet point, offered on the next start and
// rebuilt to the same screen; a match that ends, is left or is dropped for a
// new one leaves no save; a save that cannot be rebuilt is put aside with a
// note the player reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/game.h"
#include "app/script_runner.h"
#include "app/storage_notices.h"
#include "board/match_saver.h"
#include "match_ai/computer_match.h"
#include "match_local/local_match.h"
#include "match_fixture.h"
#include "records/db_connector.h"
#include "records/pref_keys.h"

using nlohmann::json;

namespace {

struct Kind {
    std::string scene;
    int color, players, level;
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.scene << " colour " << k.color << " seats " << k.players; }

std::string name_of(const ::testing::TestParamInfo<Kind>& info) {
    return (info.param.scene == "2Player_AI" ? "computer" : "local") + std::string("_colour") +
           std::to_string(info.param.color) + "_seats" + std::to_string(info.param.players);
}

class Saved : public ::testing::Test {
protected:
    std::string data = fresh_data_dir();

    void start_game(std::uint64_t seed = 5) {
        game.reset();
        game = std::make_unique<Game>(headless_game_options(data, seed));
    }
    void start_match(const Kind& k) {
        start_game();
        if (k.scene == "2Player_AI") {
            ComputerMatch::my_player_id = k.color;
            ComputerMatch::number_of_player = k.players;
            ComputerMatch::level = k.level;
        } else {
            LocalMatch::my_player_id = k.color;
            LocalMatch::number_of_player = k.players;
        }
        game->open(k.scene);
    }
    void run(const std::string& script) {
        const ScriptResult r = run_script_text(*game, script, "script");
        ASSERT_TRUE(r.ok) << r.error;
    }
    board::MatchSaver* saver() { return engine().first_active_component<board::MatchSaver>(); }
    engine::Engine& engine() { return game->engine(); }
    bool saved() { return engine().prefs().has(board::SavedMatchStore::kKey); }
    const json* object(const json& d, const std::string& name) {
        for (const json& o : d["objects"])
            if (o["name"] == name) return &o;
        return nullptr;
    }
    bool shown(const std::string& name) {
        const json d = engine().dump();
        const json* o = object(d, name);
        return o && (*o)["active"] == true;
    }

    std::unique_ptr<Game> game;
};

// What the player sees of a match, times and random draws aside: the pawns
// with their places and looks, the cells' lists, the controller's fields, and
// the names, avatars, covers, dice containers and timer bars of the seats.
json screen_of(const json& d, const std::string& controller) {
    json out;
    out["pawns"] = d["pawns"];
    out["cells"] = d["cells"];
    out["controller"] = d["components"][controller];
    out["controller"].erase("dice_value");   // the last face drawn
    out["controller"].erase("best_index");   // the last search's choice
    for (const json& o : d["objects"]) {
        const std::string name = o["name"];
        for (const char* prefix : {"user_names_", "profile_pic_", "disable_", "dice_container", "progress_bar_", "user_profile_"})
            if (name.rfind(prefix, 0) == 0) {
                json seen = {{"active", o["active"]}, {"position", o["position"]}};
                if (o.contains("text")) seen["text"] = o["text"];
                if (o.contains("fill")) seen["fill"] = o["fill"];
                if (o.contains("sprite") && name.rfind("dice_container", 0) != 0) seen["sprite"] = o["sprite"];   // a container shows its last face
                out["objects"][name] = seen;
            }
    }
    return out;
}

class Resume : public Saved, public ::testing::WithParamInterface<Kind> {};

TEST_P(Resume, ComesBackAsItWasSavedAndPlaysOnToItsEnd) {
    const Kind k = GetParam();
    const std::string controller = k.scene == "2Player_AI" ? "GameManager_For_2Player_AI" : "GameManager_For_4Player";
    start_match(k);
    // Pawns of every seat out on the board, two of them sharing a cell, one
    // in its home column; then the turn timers play for everyone until some
    // turns have passed, and the match is caught at the frame of a save.
    for (int p : engine().dump()["components"][controller]["total_join"].get<std::vector<int>>()) {
        const std::string seat = std::to_string(p);
        run("place " + seat + " 0 " + std::to_string(4 + 3 * p) + "\nplace " + seat + " 1 20\nplace " + seat +
            " 2 20\nplace " + seat + " 3 53");
    }
    const int turn_before = saver()->turn();
    const double end = engine().clock().seconds() + 600;
    while (saver()->turn() < turn_before + 4 && engine().clock().seconds() < end) engine().frame();
    ASSERT_GE(saver()->turn(), turn_before + 4);
    json before;
    for (int frames = 0; frames < 60 * 70 && before.is_null(); ++frames) {
        json was;
        saver()->dump(was);
        engine().frame();
        json now;
        saver()->dump(now);
        if (now["saves"] != was["saves"]) before = engine().dump();
    }
    ASSERT_FALSE(before.is_null()) << "no save in seventy seconds of play";
    EXPECT_EQ(before["saved_match"]["exists"], true);
    EXPECT_EQ(before["saved_match"]["turn"], saver()->turn());

    // Closed in the middle, started again: the home screen offers it.
    start_game(99);
    game->open("Home");
    ASSERT_TRUE(shown("resume_panel"));
    const int on_turn = before["components"][controller]["player_turn"];
    const json home = engine().dump();
    const std::string turn_text = (*object(home, "resume_turn"))["text"];
    const int position = (on_turn - k.color + 4) % 4;
    EXPECT_NE(turn_text.find((*object(before, "user_names_" + std::to_string(position)))["text"].get<std::string>()),
              std::string::npos)
        << turn_text;
    run("tap resume");
    engine().frame();   // the frame in which the rebuilt match is first shown
    const json after = engine().dump();
    ASSERT_EQ(after["scenes"], json::array({k.scene}));
    EXPECT_EQ(screen_of(after, controller), screen_of(before, controller))
        << json::diff(screen_of(before, controller), screen_of(after, controller)).dump();
    EXPECT_EQ(after["saved_match"]["turn"], before["saved_match"]["turn"]);

    // It plays on to its end as any match does, leaving no save: the human's
    // seat (in the local match every seat) brings its last pawn home.
    const int balance = engine().prefs().get_int(pref_keys::total_point, 0);
    const std::size_t rows = DBConnector::getInstance().get_data().value_or(std::vector<std::string>{}).size();
    std::vector<int> seats = {k.color};
    if (k.scene == "4Player_Online") seats = before["components"][controller]["total_join"].get<std::vector<int>>();
    for (int p : seats)
        run("place " + std::to_string(p) + " 0 57\nplace " + std::to_string(p) + " 1 57\nplace " + std::to_string(p) +
            " 2 57\nplace " + std::to_string(p) + " 3 56");
    bool over = false;
    for (int tries = 0; tries < 400 && !over; ++tries) {
        const json d = engine().dump();
        const json& gm = d["components"][controller];
        const int t = gm["player_turn"];
        if (std::find(seats.begin(), seats.end(), t) != seats.end() && gm["rolling_dice"] == true)
            run("dice 1\ntap dice_container" + std::to_string(t));
        run("wait 1");
        over = k.scene == "2Player_AI" ? shown("menu") : engine().dump()["components"][controller]["game_over"] == true;
        if (k.scene == "4Player_Online" && !over && shown("position_panel")) run("tap cancel_posion_panel");
    }
    ASSERT_TRUE(over) << "the resumed match did not end";
    EXPECT_FALSE(saved()) << "a finished match left its save";
    if (k.scene == "2Player_AI") {
        EXPECT_GT(engine().prefs().get_int(pref_keys::total_point, 0), balance);
        EXPECT_EQ(engine().prefs().get_int(pref_keys::level(k.level + 1), 0), k.level);
        EXPECT_EQ(DBConnector::getInstance().get_data().value_or(std::vector<std::string>{}).size(), rows + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Matches, Resume,
                         ::testing::Values(Kind{"2Player_AI", 1, 2, 1}, Kind{"2Player_AI", 3, 3, 2},
                                           Kind{"2Player_AI", 2, 4, 3}, Kind{"4Player_Online", 4, 2, 0},
                                           Kind{"4Player_Online", 2, 3, 0}, Kind{"4Player_Online", 1, 4, 0}),
                         name_of);

// Leaving through the exit panel, or choosing a new match on the home
// screen, leaves no save; closing the game keeps it.
TEST_F(Saved, LeftOrDroppedForANewMatchLeavesNoSave) {
    struct Way { Kind kind; std::string leave; };
    const std::vector<Way> ways = {
        {{"2Player_AI", 1, 3, 1}, "back\ntap exit2"},
        {{"4Player_Online", 2, 2, 0}, "back\ntap yes"},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.kind.scene + " " + w.leave);
        start_match(w.kind);
        run("wait 3");
        ASSERT_TRUE(saved());
        run(w.leave);
        EXPECT_FALSE(saved());
    }
    // Closed, then a new match chosen on the home screen.
    start_match({"4Player_Online", 3, 4, 0});
    run("wait 3");
    start_game();
    game->open("Home");
    ASSERT_TRUE(shown("resume_panel"));
    run("tap new_match");
    EXPECT_FALSE(shown("resume_panel"));
    EXPECT_FALSE(saved());
    start_game();
    game->open("Home");
    EXPECT_FALSE(shown("resume_panel"));
}

// A person's waiting turn is written every ten seconds of its timer, not
// every second, and again when the game is hidden or asked to quit (as the
// window's close button asks): a quit is not the match's end, and the save
// keeps the seconds gone.
TEST_F(Saved, AWaitingTurnIsSavedEveryTenSecondsAndWhenHiddenOrClosed) {
    start_match({"2Player_AI", 1, 2, 1});
    auto seconds_saved = [&] {
        return json::parse(*engine().prefs().get_text(board::SavedMatchStore::kKey))["turn_elapsed"].get<double>();
    };
    run("wait 35");
    nlohmann::json d;
    saver()->dump(d);
    EXPECT_EQ(d["saves"], 4) << "the hand-over, then 10, 20 and 30 seconds";
    EXPECT_NEAR(seconds_saved(), 30, 1);
    engine().set_hidden(true);
    EXPECT_NEAR(seconds_saved(), 35, 1);
    engine().set_hidden(false);
    run("wait 2");
    engine().quit_application();
    engine().frame();
    ASSERT_TRUE(saved());
    EXPECT_NEAR(seconds_saved(), 37, 1);
    start_game();
    game->open("Home");
    EXPECT_TRUE(shown("resume_panel"));
}

// A save that cannot be rebuilt is put aside, word for word, with a note on
// the home screen, and the game starts as if there were none.
TEST_F(Saved, ASaveThatCannotBeRebuiltIsPutAsideWithANote) {
    start_match({"2Player_AI", 2, 3, 2});
    run("wait 3");
    const json good = json::parse(*engine().prefs().get_text(board::SavedMatchStore::kKey));
    auto with = [&](const std::string& key, const json& value) {
        json j = good;
        j[key] = value;
        return j.dump();
    };
    const std::vector<std::pair<std::string, std::string>> saves = {
        {"damaged", good.dump().substr(0, 40)},
        {"another version", with("version", 99)},
        {"other dice", with("dice", json{{"human", {6, 6, 6}}})},
        {"a pawn that left base and stands nowhere", with("totals", json{{0, 0, 0, 0}, {3, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}})},
        {"no such colour", with("my_player_id", 7)},
        // Fields of the wrong kind, too large or missing.
        {"a version that is null", with("version", nullptr)},
        {"a version that is a text", with("version", "1")},
        {"a version that is a list", with("version", json::array({1}))},
        {"a version that is an object", with("version", json::object())},
        {"a count too large for an int", with("rolls", 1e300)},
        {"a turn timer too large for a float", with("turn_elapsed", 1e300)},
        {"a count that is a fraction", with("player_turn", 2.5)},
        {"a number where a list belongs", with("win", 5)},
        {"a missing field", [&] { json j = good; j.erase("totals"); return j.dump(); }()},
        // Positions no match reaches.
        {"a place out of range", with("win", json{0, -2, -1, -1})},
        {"more seats than took part", with("number_of_player", 4)},
        {"a finished seat whose pawns are not home", with("win", json{0, -1, 1, -1})},
        {"a seat that does not take part plays", with("win", json{-1, -1, -1, -1})},
        {"every pawn home and nobody finished", with("totals", json{{0, 0, 0, 0}, {57, 57, 57, 57}, {57, 57, 57, 57}, {57, 57, 57, 57}})},
        {"another stake", with("stake", 1000)},
        {"an avatar the game does not draw", with("avatars", json{"avatar_0", "../../picture", "avatar_1", "avatar_2"})},
        {"a name of a megabyte", with("names", json{std::string(1 << 20, 'x'), "b", "c", "d"})},
    };
    int n = 0;
    for (const auto& [what, text] : saves) {
        SCOPED_TRACE(what);
        game.reset();
        {
            engine::PreferenceStore prefs(data + "/prefs.db");
            prefs.set_text(board::SavedMatchStore::kKey, text);
        }
        start_game();
        game->open("Home");
        EXPECT_FALSE(shown("resume_panel"));
        EXPECT_FALSE(saved());
        EXPECT_NE(engine().note().find(StorageNotices::kSavedMatchSetAside), std::string::npos) << engine().note();
        const std::string aside = data + "/saved_match.damaged-" + std::to_string(++n);
        std::ifstream in(aside);
        ASSERT_TRUE(in) << aside;
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    }
}

}  // namespace
