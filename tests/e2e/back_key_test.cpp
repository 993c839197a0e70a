// The back key (Escape) on the panels that end a match and on the offer to
// resume one: it does what the panel's own way out does, and opens nothing else.
#include "match_fixture.h"

#include "board/match_saver.h"
#include "match_local/local_match.h"

namespace {

class BackKey : public ::testing::Test {
protected:
    std::string data = fresh_data_dir();
    std::unique_ptr<Game> game;

    void start_game() {
        game.reset();
        game = std::make_unique<Game>(headless_game_options(data, 3));
    }
    void open_match(const std::string& scene, int colour, int players) {
        start_game();
        ComputerMatch::my_player_id = LocalMatch::my_player_id = colour;
        ComputerMatch::number_of_player = LocalMatch::number_of_player = players;
        ComputerMatch::level = 1;
        game->open(scene);
    }
    void run(const std::string& script) {
        const ScriptResult r = run_script_text(*game, script, "script");
        ASSERT_TRUE(r.ok) << r.error;
    }
    engine::Engine& engine() { return game->engine(); }
    bool shown(const std::string& name) {
        const engine::Object* o = engine().find_object(name);
        return o && o->active_in_hierarchy();
    }
    std::vector<std::string> scenes() {
        std::vector<std::string> out;
        for (engine::Scene* s : engine().loaded_scenes()) out.push_back(s->name());
        return out;
    }
    bool saved() { return engine().prefs().has(board::SavedMatchStore::kKey); }
};

struct GameOver {
    const char* scene;
    int colour;
    const char* to_the_panel;   // the seat on turn brings its last pawn home
    const char* panel;
};

void PrintTo(const GameOver& c, std::ostream* os) { *os << c.scene; }

class BackKeyOnGameOver : public BackKey, public ::testing::WithParamInterface<GameOver> {};

}  // namespace

TEST_P(BackKeyOnGameOver, IsTheHomeButton) {
    const GameOver& c = GetParam();
    open_match(c.scene, c.colour, 2);
    run(c.to_the_panel);
    ASSERT_TRUE(shown(c.panel));
    run("back");
    EXPECT_FALSE(shown("exit_panel")) << "the back key asked whether to leave a match that is over";
    run("wait 0.1");
    EXPECT_EQ(scenes(), std::vector<std::string>{"Home"});
}

INSTANTIATE_TEST_SUITE_P(
    BothMatches, BackKeyOnGameOver,
    ::testing::Values(GameOver{"2Player_AI", 1, "place 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 56\ndice 1\n"
                                                "tap dice_container1\nwait 3", "menu"},
                      GameOver{"4Player_Online", 3, "place 3 0 57\nplace 3 1 57\nplace 3 2 57\nplace 3 3 55\ndice 2\n"
                                                    "tap dice_container3\nwait 1.5\ntap cancel_posion_panel\nwait 0.3",
                               "game_over_panel"}),
    [](const auto& info) { return std::string(info.param.scene); });

// The back key puts the offer off: the home screen, no quit question, and the
// match still saved and offered at the next start.
TEST_F(BackKey, OnTheResumeOfferPutsItOffAndKeepsTheMatch) {
    open_match("2Player_AI", 2, 3);
    run("wait 3");
    ASSERT_TRUE(saved());
    start_game();
    game->open("Home");
    ASSERT_TRUE(shown("resume_panel"));
    run("back\nwait 0.1");
    EXPECT_FALSE(shown("resume_panel"));
    EXPECT_FALSE(shown("exit_panel"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"Home"});
    EXPECT_TRUE(saved());
    start_game();
    game->open("Home");
    EXPECT_TRUE(shown("resume_panel"));
}
