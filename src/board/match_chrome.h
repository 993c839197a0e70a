#pragma once
// The parts of the match screen that both matches build alike, each for its
// own cell, pawn and controller classes: the cells and their path holder, the
// pawns, the in-match menu and the sound panel.
#include <array>
#include <string>
#include <vector>

#include "engine/ui.h"

#include "board/array_layout.h"
#include "board/match_board.h"
#include "lang/language.h"
#include "screen/screen_kit.h"
#include "screen/sfx_manager.h"

namespace board {

// Each cell object gets the match's cell class; the path holder lists them.
template <typename Holder, typename Cell>
Holder& add_cells(const MatchBoard& m) {
    auto& holder = m.path_holder->add_component<Holder>();
    for (engine::Object* c : m.common_cells) holder.common_path_points.push_back(&c->add_component<Cell>());
    std::vector<Cell*>* columns[4] = {&holder.red_path_points, &holder.green_path_points, &holder.yellow_path_points,
                                      &holder.blue_path_points};
    for (int p = 0; p < 4; ++p)
        for (engine::Object* c : m.home_cells[p]) columns[p]->push_back(&c->add_component<Cell>());
    return holder;
}

// Each pawn object gets the match's pawn class, its colour the row it stands
// in (its seat is the set-up's).
template <typename Pawn>
ArrayLayout<Pawn>& add_pawns(const MatchBoard& m) {
    auto& layout = m.pieces->add_component<ArrayLayout<Pawn>>();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            auto& p = m.pawns[r][c]->add_component<Pawn>();
            p.colour = r;
            p.my_id = c;
            layout.parentPlayerPieces[r].parentPlayerPiece[c] = &p;
        }
    }
    return layout;
}

struct MatchMenu {
    engine::Object* button = nullptr;          // "show_menu", at the left of the top strip
    engine::Object* list = nullptr;            // its list: settings, exit
    engine::Object* settings_panel = nullptr;  // the sound panel
    engine::Object* volume_slider = nullptr;
    engine::Object* volume_button = nullptr;
};

// The in-match menu and the sound panel, bound to the controller's operations
// of the same names. `list_name` names the menu's list; `settings_depth` is the
// sound panel's depth.
template <typename Controller>
MatchMenu build_match_menu(engine::Scene& s, Controller& gm, const std::string& list_name, float settings_depth) {
    using lang::tr;
    MatchMenu out;
    engine::Object& menu_button = kit::icon_button(s, "show_menu", nullptr, "icon_menu", kit::at(100, 100), 110,
                                                   [&gm] { gm.show_menu(); }, engine::rgb(0x2B3A86));
    menu_button.depth = -6;
    engine::Object& list = kit::card(s, list_name, nullptr, kit::at(250, 330), kit::size(420, 300));
    list.depth = -7;
    kit::button(s, "show_settings_panel", &list, tr("Settings"), kit::off(0, -70), kit::size(340, 110),
                [&gm] { gm.show_settings_panel(); }, kit::Style::Secondary);
    kit::button(s, "show_exit_panel", &list, tr("Exit"), kit::off(0, 70), kit::size(340, 110),
                [&gm] { gm.show_exit_panel(); }, kit::Style::Danger);
    kit::on_back(list, [&gm] { gm.show_menu(); });   // open, so this closes it
    list.active = false;

    engine::Object& settings_panel = kit::modal(s, "settings_panel", kit::size(860, 620), settings_depth);
    engine::Object* card = settings_panel.find_child("card");
    kit::label(s, "settings_title", card, tr("Sound"), kit::off(0, -220), 64, kit::color::ink, true);
    engine::Object& volume_button = kit::icon_button(s, "sound_on_off", card, "icon_sound_on", kit::off(0, -60), 150,
                                                     [&gm] { gm.sound_on_off(); });
    engine::Object& slider = kit::slider(s, "volume_controller", card, kit::off(0, 110), 640, SFXManager::kSoundOffDb,
                                         0.0f, [&gm](float) { gm.new_vloume(); });
    kit::button(s, "close_settings_panel", card, tr("Done"), kit::off(0, 230), kit::size(360, 120),
                [&gm] { gm.close_settings_panel(); });
    kit::on_back(settings_panel, [&gm] { gm.close_settings_panel(); });
    settings_panel.active = false;

    out.button = &menu_button;
    out.list = &list;
    out.settings_panel = &settings_panel;
    out.volume_slider = &slider;
    out.volume_button = &volume_button;
    return out;
}

// The operations of the in-match menu and the sound panel, alike in both
// matches. They work on the controller's fields of the same names (menu_btn,
// menu_open, settings_panel, volume, sound_on, volume_controller, volume_btn,
// volume_btn_back_sprite, sFXManager); `list` and `icons` are the menu's list
// and the menu button's two pictures (shut, open).
template <typename Controller>
engine::Slider* volume_slider(const Controller& gm) {
    return gm.volume_controller ? gm.volume_controller->template get_component<engine::Slider>() : nullptr;
}

template <typename Controller>
void toggle_menu(Controller& gm, engine::Object* list, const std::array<std::string, 2>& icons) {
    if (gm.menu_open) {
        if (gm.menu_btn) gm.menu_btn->set_sprite(icons[0]);
        engine::hide(list);
        gm.menu_open = false;
    } else {
        if (gm.menu_btn) gm.menu_btn->set_sprite(icons[1]);
        engine::show(list);
        gm.menu_open = true;
    }
}

template <typename Controller>
void open_sound_panel(Controller& gm, engine::Object* list, const std::array<std::string, 2>& icons) {
    engine::hide(list);
    if (gm.menu_btn) gm.menu_btn->set_sprite(icons[0]);
    gm.volume = gm.sFXManager ? gm.sFXManager->GetVolume() : 0.0f;
    if (auto* s = volume_slider(gm)) s->set_value(gm.volume);
    gm.sound_on = gm.volume > SFXManager::kSoundOffDb;
    if (gm.volume_btn) gm.volume_btn->set_sprite(gm.volume_btn_back_sprite[gm.sound_on ? 0 : 1]);
    gm.menu_open = false;
    engine::show(gm.settings_panel);
}

template <typename Controller>
void switch_sound(Controller& gm) {
    if (!gm.sFXManager) return;
    if (gm.sound_on) {
        gm.sFXManager->SoundOff();
        if (gm.volume_btn) gm.volume_btn->set_sprite(gm.volume_btn_back_sprite[1]);
        gm.sound_on = false;
    } else {
        gm.sFXManager->SoundOn();
        if (gm.volume_btn) gm.volume_btn->set_sprite(gm.volume_btn_back_sprite[0]);
        gm.sound_on = true;
    }
    if (auto* s = volume_slider(gm)) s->set_value(gm.sFXManager->GetVolume());
}

template <typename Controller>
void volume_moved(Controller& gm) {
    auto* s = volume_slider(gm);
    if (!s) return;
    const float v = s->value();
    if (gm.volume_btn) gm.volume_btn->set_sprite(gm.volume_btn_back_sprite[v > SFXManager::kSoundOffDb ? 0 : 1]);
    if (gm.sFXManager) gm.sFXManager->VolumeChange(v);
}

}  // namespace board
