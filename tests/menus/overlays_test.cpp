/*
 * Drives the real game with scripts to check what lies on top of a screen: the overlays opened
 * from Home, the sound settings, the help links and the back key. Each test makes a game, opens a
 * scene, sends taps or back presses, then reads the result from the loaded scenes, the named
 * objects, the mixer, the log or the recording bridge. Two tests run over tables of cases, so a
 * new overlay or panel is covered by adding a row. Script runs that later steps depend on are
 * asserted, because a failed tap would leave the following checks looking at the wrong screen.
 */
#include "menu_fixture.h"
#include "menus/common_menu_manager.h"
#include "menus/home_controller.h"

namespace {

// `open` and `close` name objects that the script taps; `scene` is the name expected above Home in
// the list of loaded scenes.
struct OverlayCase {
    const char* open;
    const char* scene;
    const char* close;
};

// googletest prints a failing parameter through this operator; without it the message would show
// the raw bytes of the struct.
inline std::ostream& operator<<(std::ostream& out, const OverlayCase& c) { return out << c.scene; }

class Overlay : public MenuTest, public ::testing::WithParamInterface<OverlayCase> {};

}  // namespace

TEST_P(Overlay, OpensOnTopAndClosesLeavingHomeAsItWas) {
    const OverlayCase& c = GetParam();
    make_game(false);
    // The 300 comes back in the last checks as "300 $", which shows that opening and closing the
    // overlay twice left the balance text alone.
    ASSERT_TRUE(run("pref total_point 300\nscene Home\nwait 2"));
    ASSERT_TRUE(shown("ad_banner"));
    // Kept for comparison at the end: finding the same controller again shows that Home stayed
    // loaded beneath and was not made anew.
    const HomeController* home = component<HomeController>();
    ASSERT_NE(home, nullptr);

    ASSERT_TRUE(run(std::string("tap ") + c.open + "\nwait 0.05"));
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Home", c.scene}));
    // A press where a home control lies beneath is the overlay's.
    EXPECT_FALSE(run("tap single_player"));
    // Home is still loaded, so the covered button can be found and its place computed. A tap by
    // name is refused, while the tap by position must run, so the unchanged scene list is what
    // proves that Home did not react.
    const engine::Vec2 beneath = engine().world_to_screen(find("single_player")->world_position());
    ASSERT_TRUE(run("tap_at " + std::to_string(beneath.x) + " " + std::to_string(beneath.y) + "\nwait 0.05"));
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Home", c.scene})) << "the overlay takes the taps";

    // The back key closes the overlay first, and asks to quit only after that.
    ASSERT_TRUE(run("back\nwait 0.05"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"Home"});
    EXPECT_FALSE(shown("exit_panel"));
    ASSERT_TRUE(run("back"));
    EXPECT_TRUE(shown("exit_panel"));
    // A third press takes the quit question away again, so the second round starts from a clear
    // Home.
    ASSERT_TRUE(run("back"));
    EXPECT_FALSE(shown("exit_panel"));

    // The second round closes the overlay with its own button instead of the back key, and must
    // end in the same state.
    ASSERT_TRUE(run(std::string("tap ") + c.open + "\nwait 0.05"));
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Home", c.scene}));
    ASSERT_TRUE(run(std::string("tap ") + c.close + "\nwait 0.05"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"Home"});
    EXPECT_EQ(component<HomeController>(), home);
    EXPECT_EQ(text_of("total_point_text"), "300 $");
    EXPECT_TRUE(shown("ad_banner"));
}

// The scene name becomes part of the test name, so it must be unique among the cases and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Overlays, Overlay,
                         ::testing::Values(OverlayCase{"Settings", "CommonMenu", "CloseSettingsPanel"},
                                           OverlayCase{"help", "Help", "close"}),
                         [](const auto& info) { return std::string(info.param.scene); });

class Settings : public MenuTest {
protected:
    // Sets the volume before the tap on Settings, so the panel has to take its picture and slider
    // position from the mixer as it opens.
    void open_at(float volume_db) {
        make_game();
        ASSERT_TRUE(run("scene Home"));
        engine().mixer().set_volume_db(volume_db);
        ASSERT_TRUE(run("tap Settings\nwait 0.05"));
        ASSERT_TRUE(shown("_settings_panel"));
    }
    // The object and its sprite are used without a null check, so the panel must have been opened
    // first; the same holds for `slider` and `tap_track`.
    std::string picture() { return find("_sound_btn")->sprite()->image; }
    float slider() { return find("_slider")->get_component<engine::Slider>()->value(); }
    float volume() { return engine().mixer().volume_db(); }
    // A tap on the slider's track at `t` of its length, through the real hit test.
    std::string tap_track(float t) {
        engine::Object& track = *find("_slider");
        const float width = track.fill_bar()->size.x;
        // The track's position is its centre, so half the width leads back to the left end. With a
        // width of 400 centred on 0, `t` = 1/40 gives -200 + 10 = -190.
        const engine::Vec2 world{track.world_position().x - width / 2 + t * width, track.world_position().y};
        const engine::Vec2 screen = engine().world_to_screen(world);
        return "tap_at " + std::to_string(screen.x) + " " + std::to_string(screen.y);
    }
};

TEST_F(Settings, OpeningAtTheBottomShowsSoundOffAndTheSliderTurnsItOn) {
    open_at(-40);
    EXPECT_EQ(picture(), "icon_sound_off");
    EXPECT_FLOAT_EQ(slider(), -40);

    // Checked as a range, not as an exact level, since the press passes through world and screen
    // coordinates on its way to a volume.
    ASSERT_TRUE(run(tap_track(1.0f / 40)));
    EXPECT_GT(volume(), -40);
    EXPECT_LT(volume(), -38);
    EXPECT_FLOAT_EQ(slider(), volume());
    EXPECT_EQ(picture(), "icon_sound_on");

    // The left end must give exactly -40, the level at which the picture changes to sound off.
    ASSERT_TRUE(run(tap_track(0)));
    EXPECT_FLOAT_EQ(volume(), -40);
    EXPECT_EQ(picture(), "icon_sound_off");
}

// The level before switching off is not brought back: -20 goes to -40, and the next tap gives -7.
TEST_F(Settings, OffThenOnRestoresMinusSeven) {
    open_at(-20);
    EXPECT_EQ(picture(), "icon_sound_on");
    ASSERT_TRUE(run("tap SoundOnOff"));
    EXPECT_FLOAT_EQ(volume(), -40);
    EXPECT_FLOAT_EQ(slider(), -40);
    EXPECT_EQ(picture(), "icon_sound_off");
    ASSERT_TRUE(run("tap SoundOnOff"));
    EXPECT_FLOAT_EQ(volume(), -7);
    EXPECT_FLOAT_EQ(slider(), -7);
    EXPECT_EQ(picture(), "icon_sound_on");
}

TEST_F(Settings, ReopeningReadsTheVolumeOfTheMoment) {
    open_at(-20);
    ASSERT_TRUE(run("tap CloseSettingsPanel"));
    // Changed while the panel is closed: a panel that kept its earlier state would still show the
    // sound on at -20.
    engine().mixer().set_volume_db(-40);
    ASSERT_TRUE(run("tap Settings\nwait 0.05"));
    EXPECT_EQ(picture(), "icon_sound_off");
    EXPECT_FLOAT_EQ(slider(), -40);
}

TEST_F(MenuTest, HelpOpensTheVideoAndAsksForAMail) {
    write_settings({{"help_video_link", "https://example.org/how-to-play"}});
    make_game();
    ASSERT_TRUE(run("scene Home\ntap help\nwait 0.05\ntap how_to_play\ntap send_mail"));
    EXPECT_EQ(engine().platform().opened_urls(), std::vector<std::string>{"https://example.org/how-to-play"});
    // The count sits in the `Calls` object that `bridge_` shares with each installed bridge, so it
    // can be read here although `make_game` installs a new one.
    EXPECT_EQ(bridge_->mails, 1);
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Home", "Help"}));
}

// A help link in settings.json that is no web address is not handed to the
// system: the tap is refused with a log line.
TEST_F(MenuTest, HelpRefusesAVideoLinkThatIsNoWebAddress) {
    for (const char* link : {"--help", "file:///etc/passwd"}) {
        write_settings({{"help_video_link", link}});
        make_game();
        engine::LogCapture log;
        ASSERT_TRUE(run("scene Home\ntap help\nwait 0.05\ntap how_to_play"));
        EXPECT_TRUE(engine().platform().opened_urls().empty()) << link;
        const auto lines = log.lines();
        // `rfind` with position 0 matches only at the start of the line. The count must be exactly
        // one, so a refusal logged twice for one tap fails as well.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.rfind("Refused to open the link \"" + std::string(link), 0) == 0; }),
                  1)
            << link;
    }
}

namespace {

// A screen with something open on it: the back key closes that first, and
// only the next press is the screen's own back action.
struct BackCase {
    const char* name;
    const char* opens;          // script that opens `panel`
    const char* panel;
    const char* then_scene;     // the screen's own back action: the scene it leads to...
    const char* then_shown;     // ...or the panel it shows
};

void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

class BackKey : public MenuTest, public ::testing::WithParamInterface<BackCase> {};

}  // namespace

TEST_P(BackKey, ClosesWhatIsOnTopFirst) {
    const BackCase& c = GetParam();
    make_game();
    // The preferences come before the case's own script, so a case can override them:
    // `home_low_balance` sets the balance from 1000 to 0 before it opens Home.
    ASSERT_TRUE(run("pref total_point 1000\npref level-2 1\n" + std::string(c.opens) + "\nwait 0.1"));
    ASSERT_TRUE(shown(c.panel));
    const std::vector<std::string> before = scenes();

    ASSERT_TRUE(run("back\nwait 0.1"));
    EXPECT_FALSE(shown(c.panel));
    EXPECT_EQ(scenes(), before) << "the screen beneath took the back key too";
    // Catches a press that closes the panel and also raises the quit question. Where the panel is
    // `exit_panel` itself, the check above has already covered it.
    if (std::string(c.panel) != "exit_panel") {
        EXPECT_FALSE(shown("exit_panel"));
    }

    ASSERT_TRUE(run("back\nwait 0.1"));
    // The first character tells whether the case names a scene; an empty string skips the check,
    // and `then_shown` works the same way.
    if (*c.then_scene) {
        EXPECT_EQ(scenes(), std::vector<std::string>{c.then_scene});
    }
    if (*c.then_shown) {
        EXPECT_TRUE(shown(c.then_shown));
    }
}

// The two sound cases open a menu on the way to the sound panel, yet the second back press must
// already show `exit_panel`: the menu may not cost a press of its own.
INSTANTIATE_TEST_SUITE_P(
    Screens, BackKey,
    ::testing::Values(
        BackCase{"home_names", "scene Home\ntap open_player_name_panel", "player_name_panel", "", "exit_panel"},
        BackCase{"home_low_balance", "pref total_point 0\nscene Home\ntap single_player", "earning_panel", "", "exit_panel"},
        BackCase{"home_exit", "scene Home\nback", "exit_panel", "", "exit_panel"},
        BackCase{"config_level_list", "scene game_config\ntap show_menu_option", "menu_panel", "Home", ""},
        BackCase{"statistics_filter", "scene History\ntap show_drop_down", "menu", "Home", ""},
        BackCase{"computer_menu", "scene 2Player_AI\ntap show_menu", "menu_panel", "", "exit_panel"},
        BackCase{"computer_sound", "scene 2Player_AI\ntap show_menu\ntap show_settings_panel", "settings_panel", "",
                 "exit_panel"},
        BackCase{"computer_exit", "scene 2Player_AI\nback", "exit_panel", "", "exit_panel"},
        BackCase{"local_menu", "scene 4Player_Online\ntap show_menu", "menu", "", "exit_panel"},
        BackCase{"local_sound", "scene 4Player_Online\ntap show_menu\ntap show_settings_panel", "settings_panel", "",
                 "exit_panel"}),
    [](const auto& info) { return std::string(info.param.name); });
