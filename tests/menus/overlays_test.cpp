#include "menu_fixture.h"
#include "menus/common_menu_manager.h"
#include "menus/home_controller.h"

namespace {

struct OverlayCase {
    const char* open;
    const char* scene;
    const char* close;
};

inline std::ostream& operator<<(std::ostream& out, const OverlayCase& c) { return out << c.scene; }

class Overlay : public MenuTest, public ::testing::WithParamInterface<OverlayCase> {};

}  // namespace

TEST_P(Overlay, OpensOnTopAndClosesLeavingHomeAsItWas) {
    const OverlayCase& c = GetParam();
    make_game(false);
    ASSERT_TRUE(run("pref total_point 300\nscene Home\nwait 2"));
    ASSERT_TRUE(shown("ad_banner"));
    const HomeController* home = component<HomeController>();
    ASSERT_NE(home, nullptr);

    ASSERT_TRUE(run(std::string("tap ") + c.open + "\nwait 0.05"));
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Home", c.scene}));
    ASSERT_TRUE(run("tap single_player\nwait 0.05"));
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Home", c.scene})) << "the overlay takes the taps";

    // The home screen keeps running underneath: its back key still asks to quit.
    ASSERT_TRUE(run("back"));
    EXPECT_TRUE(shown("exit_panel"));
    ASSERT_TRUE(run("tap no"));

    ASSERT_TRUE(run(std::string("tap ") + c.close + "\nwait 0.05"));
    EXPECT_EQ(scenes(), std::vector<std::string>{"Home"});
    EXPECT_EQ(component<HomeController>(), home);
    EXPECT_EQ(text_of("total_point_text"), "300 $");
    EXPECT_TRUE(shown("ad_banner"));
}

INSTANTIATE_TEST_SUITE_P(Overlays, Overlay,
                         ::testing::Values(OverlayCase{"Settings", "CommonMenu", "CloseSettingsPanel"},
                                           OverlayCase{"help", "Help", "close"}),
                         [](const auto& info) { return std::string(info.param.scene); });

class Settings : public MenuTest {
protected:
    void open_at(float volume_db) {
        make_game();
        ASSERT_TRUE(run("scene Home"));
        engine().mixer().set_volume_db(volume_db);
        ASSERT_TRUE(run("tap Settings\nwait 0.05"));
        ASSERT_TRUE(shown("_settings_panel"));
    }
    std::string picture() { return find("_sound_btn")->sprite()->image; }
    float slider() { return find("_slider")->get_component<engine::Slider>()->value(); }
    float volume() { return engine().mixer().volume_db(); }
    // A tap on the slider's track at `t` of its length, through the real hit test.
    std::string tap_track(float t) {
        engine::Object& track = *find("_slider");
        const float width = track.fill_bar()->size.x;
        const engine::Vec2 world{track.world_position().x - width / 2 + t * width, track.world_position().y};
        const engine::Vec2 screen = engine().world_to_screen(world);
        return "tap_at " + std::to_string(screen.x) + " " + std::to_string(screen.y);
    }
};

TEST_F(Settings, OpeningAtTheBottomShowsSoundOffAndTheSliderTurnsItOn) {
    open_at(-40);
    EXPECT_EQ(picture(), "icon_sound_off");
    EXPECT_FLOAT_EQ(slider(), -40);

    ASSERT_TRUE(run(tap_track(1.0f / 40)));
    EXPECT_GT(volume(), -40);
    EXPECT_LT(volume(), -38);
    EXPECT_FLOAT_EQ(slider(), volume());
    EXPECT_EQ(picture(), "icon_sound_on");

    ASSERT_TRUE(run(tap_track(0)));
    EXPECT_FLOAT_EQ(volume(), -40);
    EXPECT_EQ(picture(), "icon_sound_off");
}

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
    EXPECT_EQ(bridge_->mails, 1);
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Home", "Help"}));
}
