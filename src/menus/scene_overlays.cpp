/*
 * Builds the settings overlay and the help overlay, each in a scene of its own. Both follow one
 * pattern: create the component that handles the taps, open a modal card, fill it, and route the
 * corner cross and the back key to the same closing call. The settings builder also hands its
 * component the panel, the sound picture and the slider, then hides the panel; the help builder
 * keeps no pointers and leaves its panel switched on.
 */
#include "menus/scene_overlays.h"

#include "lang/language.h"
#include "menus/common_menu_manager.h"
#include "menus/help.h"
#include "screen/screen_kit.h"
#include "screen/sfx_manager.h"

using engine::Object;
using lang::tr;
using kit::off;
using kit::size;

namespace {
// In front of the home screen's own panels, behind its quit confirmation.
constexpr float kOverlayDepth = -70;
}  // namespace

void build_common_menu_scene(engine::Scene& s, const MenuServices& services) {
    // The sound component is created ahead of the menu component, so it already exists when the
    // settings controls are built.
    s.create("sfx").add_component<SFXManager>(services.sound_sources);
    CommonMenuManager& m = s.create("CommonMenuManager").add_component<CommonMenuManager>();

    const engine::Vec2 card_size = size(900, 980);
    Object& panel = kit::modal(s, "_settings_panel", card_size, kOverlayDepth);
    Object* card = panel.find_child("card");
    kit::label(s, "settings_title", card, tr("Settings"), off(0, -400), 68, kit::color::ink, true);
    kit::corner_close(s, "CloseSettingsPanel", card, card_size, [&m] { m.CloseSettingsPanel(); });
    kit::on_back(panel, [&m] { m.CloseSettingsPanel(); });

    kit::label(s, "sound_caption", card, tr("Sound"), off(-180, -240), 48, kit::color::ink, true);
    Object& sound = kit::icon_button(s, "SoundOnOff", card, "icon_sound_on", off(200, -240), 150, [&m] { m.SoundOnOff(); });
    // The button makes its picture as a child called "SoundOnOff_icon". It has to be looked up
    // under that name before the rename below, after which the old name finds nothing.
    Object* picture = sound.find_child("SoundOnOff_icon");
    picture->name = "_sound_btn";

    kit::label(s, "volume_caption", card, tr("Volume"), off(0, -70), 48, kit::color::ink, true);
    kit::glyph(s, "volume_low", card, "icon_sound_off", off(-370, 50), 56, kit::color::muted);
    kit::glyph(s, "volume_high", card, "icon_sound_on", off(370, 50), 56, kit::color::muted);
    // The callback ignores the value it is given and passes the whole slider, reading m._slider at
    // the moment it runs. That field is set only near the end of this function, so the slider must
    // not report a change before then.
    Object& slider = kit::slider(s, "_slider", card, off(0, 50), 560, CommonMenuManager::kSliderMin,
                                 CommonMenuManager::kSliderMax, [&m](float) { m.OnVolumeChange(*m._slider); });

    // The language, each named in its own script; the one spoken now stands out.
    kit::label(s, "language_caption", card, tr("Language"), off(0, 200), 48, kit::color::ink, true);
    // Buttons 270 wide at a step of 290 land on -290, 0 and 290, and the outermost edge at 425
    // fits the card's half width of 450. A fourth language would be centred on 580, outside the
    // card, so the row needs a new layout before the list grows.
    for (std::size_t i = 0; i < lang::kLanguages.size(); ++i) {
        const lang::Language l = lang::kLanguages[i];
        const std::string code(lang::code(l));
        // The code is captured by value because the local string is gone after each pass of the
        // loop. The highlight is chosen once, as the button is built.
        kit::button(s, "choose_language:" + code, card, std::string(lang::own_name(l)), off(-290 + 290.0f * i, 330),
                    size(270, 120), [&m, code] { m.choose_language(code); },
                    l == lang::language() ? kit::Style::Primary : kit::Style::Secondary);
    }

    m._settings_panel = &panel;
    m._sound_btn = picture;
    m._slider = slider.get_component<engine::Slider>();
    // Hidden last, after the children have been found and the pointers stored; the panel waits for
    // the menu component to show it.
    panel.active = false;
}

void build_help_scene(engine::Scene& s, const MenuServices&) {
    Help& help = s.create("Help").add_component<Help>();

    const engine::Vec2 card_size = size(920, 1180);
    Object& panel = kit::modal(s, "help_panel", card_size, kOverlayDepth);
    Object* card = panel.find_child("card");
    kit::label(s, "help_title", card, tr("How to Play"), off(0, -480), 68, kit::color::ink, true);
    kit::corner_close(s, "close", card, card_size, [&help] { help.close(); });
    kit::on_back(panel, [&help] { help.close(); });

    // Translated when the scene is built, so the texts are in the language spoken at that moment.
    const std::string rules[] = {
        tr("Roll a 6 to bring a pawn out of its base."),
        tr("Race all four pawns round the board and up your home column."),
        tr("End on a lone rival pawn to send it back to its base. Stars are safe."),
        tr("A 6, a capture or a pawn reaching home gives another roll."),
    };
    // The bound matches the four entries of `rules`, and the rows fall at y = -320, -170, -20 and
    // 130. A fifth would land on 280 and run into the video button, whose top edge is at 270.
    for (int i = 0; i < 4; ++i) {
        const float y = -320.0f + 150.0f * i;
        Object& dot = kit::chip(s, "rule_dot_" + std::to_string(i), card, off(-380, y), size(56, 56), kit::color::seat(i + 1));
        dot.depth = -0.01f;
        // A child of the dot, so it is centred on it and moves with it.
        kit::label(s, "rule_number_" + std::to_string(i), &dot, lang::number(i + 1), off(0, -2), 32, kit::color::white, true);
        kit::label(s, "rule_" + std::to_string(i), card, rules[i], off(40, y), 36, kit::color::ink, false, 700,
                   engine::Align::Left);
    }

    Object& video = kit::button(s, "how_to_play", card, tr("Watch the Video"), off(0, 340), size(720, 140),
                                [&help] { help.how_to_play(); });
    kit::sprite(s, "how_to_play_glyph", &video, "icon_video", off(-290, -4), size(76, 76)).depth = -0.01f;
    Object& mail = kit::button(s, "send_mail", card, tr("Write to Us"), off(0, 500), size(720, 140), [&help] { help.send_mail(); },
                               kit::Style::Seat4);
    kit::sprite(s, "send_mail_glyph", &mail, "icon_mail", off(-290, -4), size(76, 76)).depth = -0.01f;
}
