// The names on the seat panels of both matches, in every language and at
// every seat: each keeps inside the room its panel gives it, between the
// avatar and the dice and above the turn timer, as drawn. A name that is too
// long is drawn smaller and then wrapped, as the texts of the other screens are.
#include "menu_fixture.h"

#include "lang/language.h"

namespace {

using Case = std::tuple<const char*, const char*>;   // language, scene

class SeatNames : public MenuTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override {
        MenuTest::TearDown();
        lang::set_language(lang::Language::English);
    }

    engine::ScreenRect rect_of(const std::string& name) {
        return engine().renderer()->screen_rect(engine().camera(), *find(name));
    }

    // Where the name at board position `j` is drawn, if it leaves its room.
    std::optional<std::string> outside_its_room(int j, const std::string& where) {
        const std::string n = std::to_string(j);
        engine::Object* name = find("user_names_" + n);
        const auto drawn = engine().renderer()->drawn_text_rect(engine().camera(), *name);
        if (!drawn) return where + ": no name drawn at seat " + n;
        const engine::ScreenRect panel = rect_of("user_profile_" + n), avatar = rect_of("profile_image_" + n),
                                 bar = rect_of("progress_bar_" + n);
        // The dice container standing on this panel.
        const engine::Vec2 dice_at = engine().world_to_screen(find("container_position_" + n)->world_position());
        float dice_left = panel.x + panel.w;
        for (int id = 1; id <= 4; ++id) {
            const engine::ScreenRect d = rect_of("dice_container" + std::to_string(id));
            if (std::abs(d.x + d.w / 2 - dice_at.x) < 1 && std::abs(d.y + d.h / 2 - dice_at.y) < 1)
                dice_left = d.x + (d.w - 120) / 2;   // its face, not the wider area that takes a press
        }
        constexpr float slack = 2;
        if (drawn->x < avatar.x + avatar.w - slack || drawn->x + drawn->w > dice_left + slack ||
            drawn->y < panel.y - slack || drawn->y + drawn->h > bar.y + slack)
            return where + ": \"" + name->text()->text + "\" at seat " + n + " reaches out of its room (drawn " +
                   std::to_string(drawn->x) + ".." + std::to_string(drawn->x + drawn->w) + " x " + std::to_string(drawn->y) +
                   ".." + std::to_string(drawn->y + drawn->h) + ", room " + std::to_string(avatar.x + avatar.w) + ".." +
                   std::to_string(dice_left) + " x " + std::to_string(panel.y) + ".." + std::to_string(bar.y) + ")";
        return std::nullopt;
    }
};

}  // namespace

TEST_P(SeatNames, KeepBetweenTheAvatarAndTheDiceAtEverySeat) {
    const auto [language, scene] = GetParam();
    make_game();
    ASSERT_TRUE(run(std::string("pref_text language ") + language));
    game_.reset();
    make_game(true, true);   // started again: it speaks the stored language
    std::vector<std::string> outside;
    auto look = [&](int j, const std::string& where) {
        if (auto o = outside_its_room(j, where)) outside.push_back(*o);
    };
    // Every colour, so that every seat's name stands at every board position.
    for (int colour = 1; colour <= 4; ++colour) {
        ComputerMatch::my_player_id = LocalMatch::my_player_id = colour;
        ComputerMatch::number_of_player = LocalMatch::number_of_player = 4;
        ASSERT_TRUE(run(std::string("scene ") + scene + "\nwait 0.2"));
        for (int j = 0; j < 4; ++j) look(j, "colour " + std::to_string(colour));
    }
    // Every name the computer seats take, and long names a player may enter
    // (in any script), at every board position.
    std::vector<std::string> names = ComputerMatch::computer_names(lang::language());
    for (const char* typed : {"Bartholomew Khan", "মুহাম্মদ আবদুল্লাহ", "रामचंद्र प्रसाद"}) names.push_back(typed);
    for (int j = 0; j < 4; ++j)
        for (const std::string& n : names) {
            find("user_names_" + std::to_string(j))->set_text(n);
            look(j, "name " + n);
        }
    std::string all;
    for (const std::string& o : outside) all += "\n" + o;
    EXPECT_TRUE(outside.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguageBothMatches, SeatNames,
                         ::testing::Combine(::testing::Values("en", "bn", "hi"), ::testing::Values("2Player_AI", "4Player_Online")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    (std::string(std::get<1>(info.param)) == "2Player_AI" ? "computer" : "local");
                         });
