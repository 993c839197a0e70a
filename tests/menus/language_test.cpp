// The language of the game: chosen in the settings, applied at once, stored
// across a restart; chosen at the first start from the flag, the stored
// choice or the system's locales; and every screen in Bengali and in Hindi
// with no text left in Latin letters but names.
#include "menu_fixture.h"

#include <algorithm>

#include "lang/language.h"
#include "local_http_server.h"
#include "screen/program_settings.h"
#include "records/db_connector.h"

namespace {

class Language : public MenuTest {
protected:
    void TearDown() override {
        MenuTest::TearDown();
        lang::set_language(lang::Language::English);
    }
    // Through the settings, opened when they are not open yet.
    void choose(const std::string& code) {
        if (!shown("_settings_panel")) {
            ASSERT_TRUE(run("tap Settings\nwait 0.1"));
        }
        ASSERT_TRUE(run("tap choose_language:" + code + "\nwait 0.1"));
    }
};

TEST_F(Language, ChosenInTheSettingsAppliesAtOnceAndHoldsAcrossARestart) {
    make_game();
    ASSERT_TRUE(run("scene Home\nwait 0.5"));
    EXPECT_EQ(text_of("single_player_text"), "Play vs Computer");
    choose("bn");
    // The screens are made again in Bengali, the settings still open on top.
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Home", "CommonMenu"}));
    EXPECT_TRUE(shown("_settings_panel"));
    EXPECT_EQ(text_of("single_player_text"), "কম্পিউটারের সাথে খেলুন");
    EXPECT_EQ(text_of("total_point_text"), "১০০০ ৳");
    EXPECT_EQ(text_of("settings_title"), "সেটিংস");
    EXPECT_EQ(engine().prefs().get_text("language"), "bn");

    // A new start of the program (headless, no flag) speaks the stored choice.
    game_.reset();
    lang::set_language(lang::Language::English);
    make_game();
    ASSERT_TRUE(run("scene Home\nwait 0.5"));
    EXPECT_EQ(text_of("single_player_text"), "কম্পিউটারের সাথে খেলুন");
    choose("hi");
    EXPECT_EQ(text_of("single_player_text"), "कंप्यूटर से खेलें");
    EXPECT_EQ(text_of("total_point_text"), "1000 $");
    choose("en");
    EXPECT_EQ(text_of("single_player_text"), "Play vs Computer");
    EXPECT_EQ(engine().prefs().get_text("language"), "en");
}

TEST(LanguageChoice, FlagThenStoredThenEnglishHeadlessThenTheSystemsLocales) {
    using lang::Language;
    struct Case {
        std::optional<Language> flag;
        std::optional<std::string> stored;
        bool headless;
        std::vector<std::string> locales;
        Language chosen;
        bool stored_now;
    };
    const Case cases[] = {
        {Language::Hindi, "bn", false, {"bn_BD"}, Language::Hindi, false},    // the flag is for this run only
        {std::nullopt, "bn", true, {}, Language::Bengali, false},
        {std::nullopt, "xx", true, {"hi_IN"}, Language::English, false},     // a headless run stays repeatable
        {std::nullopt, std::nullopt, true, {"hi_IN"}, Language::English, false},
        {std::nullopt, std::nullopt, false, {"fr_FR", "hi_IN"}, Language::Hindi, true},
        {std::nullopt, std::nullopt, false, {"bn"}, Language::Bengali, true},
        {std::nullopt, std::nullopt, false, {"de"}, Language::English, true},
    };
    for (const Case& c : cases) {
        bool asked = false;
        const LanguageChoice got = choose_language(c.flag, c.stored, c.headless, [&] {
            asked = true;
            return c.locales;
        });
        EXPECT_EQ(got.language, c.chosen);
        EXPECT_EQ(got.store, c.stored_now);
        EXPECT_EQ(asked, c.stored_now) << "the system is asked only at a first windowed start";
    }
}

// Every screen a player reads, in each language: no text shown is left in
// Latin letters, but the logo, the name "English" on its own button and names
// typed; and every text drawn keeps inside the button, chip or card it stands
// on (and inside the screen).
class EveryScreen : public Language, public ::testing::WithParamInterface<const char*> {
protected:
    std::vector<std::string> latin_texts(const std::string& where) {
        static const std::vector<std::string> allowed = {"title_L",    "title_U",    "title_D",    "title_O",
                                                         "ad_title_L", "ad_title_U", "ad_title_D", "ad_title_O", "ad_banner_title",
                                                         "choose_language:en_text"};
        std::vector<std::string> found;
        const nlohmann::json dump = engine().dump();
        for (const auto& o : dump["objects"]) {
            if (!o["active"].get<bool>() || !o.contains("text")) continue;
            const std::string text = o["text"].get<std::string>(), name = o["name"].get<std::string>();
            if (std::find(allowed.begin(), allowed.end(), name) != allowed.end() || text.find("Asha") != std::string::npos)
                continue;
            const bool latin = std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
            if (latin) found.push_back(where + ": " + name + " \"" + text + "\"");
        }
        return found;
    }
    std::vector<std::string> texts_outside(const std::string& where) {
        engine::Renderer2D& r = *engine().renderer();
        const engine::Camera& cam = engine().camera();
        std::vector<std::string> found;
        for (engine::Scene* s : engine().loaded_scenes()) {
            for (engine::Object* o : s->objects()) {
                if (!o->active_in_hierarchy() || !o->text()) continue;
                const auto drawn = r.drawn_text_rect(cam, *o);
                if (!drawn) continue;
                // The box a text stands on: the nearest box around it that holds
                // the point it is placed at (a name beside its picture stands
                // on the panel that holds both), else the screen.
                engine::ScreenRect box{0, 0, static_cast<float>(r.width()), static_cast<float>(r.height())};
                const auto at = engine().world_to_screen(o->world_position());
                const engine::Object* holder = o->parent();
                for (; holder; holder = holder->parent()) {
                    if (!std::holds_alternative<engine::BoxRenderer>(holder->renderer)) continue;
                    const engine::ScreenRect b = r.screen_rect(cam, *holder);
                    if (at.x >= b.x && at.x <= b.x + b.w && at.y >= b.y && at.y <= b.y + b.h) {
                        box = b;
                        break;
                    }
                }
                constexpr float slack = 2;
                if (drawn->x < box.x - slack || drawn->y < box.y - slack || drawn->x + drawn->w > box.x + box.w + slack ||
                    drawn->y + drawn->h > box.y + box.h + slack)
                    found.push_back(where + ": " + o->name + " \"" + o->text()->text + "\" reaches out of " +
                                    (holder ? holder->name : std::string("the screen")));
            }
        }
        return found;
    }
};

TEST_P(EveryScreen, ShowsNoLatinLettersButNamesAndKeepsEveryTextInItsBox) {
    write_settings({{"bet_min", 100}});   // the first step down already meets the limit
    make_game(true, true);
    ASSERT_TRUE(run("scene Home\nwait 0.5"));
    ASSERT_FALSE(latin_texts("home in English").empty()) << "the check sees Latin letters";
    choose(GetParam());
    ASSERT_TRUE(run("tap CloseSettingsPanel\nwait 0.1"));
    std::vector<std::string> latin, outside;
    // Each step's script, and a panel it shows.
    auto look = [&](const std::string& where, const std::string& script, const std::string& panel) {
        ASSERT_TRUE(run(script)) << where << " " << ::testing::PrintToString(scenes());
        EXPECT_TRUE(shown(panel)) << where << ": " << panel;
        engine().screenshot("/tmp/fitshots/" + std::string(GetParam()) + "_" + where + ".png");
        for (auto& l : latin_texts(where)) latin.push_back(l);
        for (auto& l : texts_outside(where)) outside.push_back(l);
    };
    look("home", "wait 0.5", "single_player");
    look("exit", "back\nwait 0.1", "exit_panel");
    look("names", "tap no\nwait 0.1\ntap open_player_name_panel\nwait 0.1\ntype player1 Asha\nwait 0.1", "player_name_panel");
    look("names saved: the local configuration", "tap Ok\nwait 0.2", "play");
    look("help", "scene Home\nwait 0.2\ntap help\nwait 0.1", "help_panel");
    look("low balance", "tap close\npref total_point 0\nscene Home\nwait 0.2\ntap single_player\nwait 0.1", "earning_panel");
    look("configuration", "pref total_point 1000\nscene Home\nwait 0.2\ntap single_player\nwait 0.2\ntap show_menu_option\nwait 0.1",
         "level_list");
    look("locked level", "tap choose_level:3\nwait 0.1", "error_panel");
    look("bet limit", "tap error_ok\nwait 0.1\ntap bet_decrease\nwait 0.1", "error_panel");
    look("match", "tap error_ok\nwait 0.1\ntap play\nwait 1", "dice_container1");
    look("match menu", "tap show_menu\nwait 0.1", "menu_panel");
    look("match end", "tap show_menu\nwait 0.1\nplace 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 56\ndice 1\ntap dice_container1\nwait 3",
         "menu");
    look("statistics", "scene History\nwait 0.5\ntap show_drop_down\nwait 0.1", "game_item_0");
    look("local configuration", "scene Home\nwait 0.2\ntap twoplayer\nwait 0.2", "play");
    look("local match", "tap play\nwait 1", "dice_container1");
    look("local capture", "place 1 0 27\nplace 3 0 3\ndice 2\ntap dice_container1\nwait 1.45", "callout");
    look("local match end",
         "wait 1\nplace 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 55\ndice 2\ntap dice_container1\nwait 1.5",
         "position_panel");
    look("local game over", "tap cancel_posion_panel\nwait 0.5", "place_row_1");
    // The rewarded advertisement's countdown and reward; a failed load, paid
    // for once after a no-fill and asked again after an error; no connection;
    // and the offer of an unfinished match.
    LocalHttpServer network(LocalHttpServer::Mode::Answer);
    ProgramSettings& settings = program_settings(engine());
    settings.probe_url = network.url();
    const std::string earn = "pref total_point 0\nscene Home\nwait 0.2\ntap single_player\nwait 1\ntap earn_dollar\n";
    look("rewarded advertisement", earn + "wait 2", "ad_countdown");
    look("reward", "wait 4", "message_panel");
    settings.ads_fill = "no-fill";
    look("no fill", "tap ad_close\nwait 0.1\n" + earn + "wait 0.5", "message_panel");
    settings.ads_fill = "error";
    look("failed load", "tap ok_message_panel\nwait 0.1\n" + earn + "wait 0.5", "message_panel");
    settings.probe_url = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closed_port()) + "/probe";
    look("no connection", "tap ok_message_panel\nwait 0.1\n" + earn + "wait 0.5", "connection_fail");
    look("a match to leave",
         "tap connection_ok\nwait 0.1\npref total_point 1000\nscene Home\nwait 0.2\ntap single_player\nwait 0.2\ntap play\n"
         "wait 1\ndice 3\ntap dice_container1\nwait 8",
         "dice_container1");
    game_.reset();   // closed in the middle of the match, started again
    make_game(true, true);
    look("unfinished match", "scene Home\nwait 0.5", "resume_panel");
    if (std::string(GetParam()) != "en") {
        EXPECT_TRUE(latin.empty()) << ::testing::PrintToString(latin);
    }
    EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryScreen, ::testing::Values("en", "bn", "hi"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
