#include "menus/common_menu_manager.h"

#include <nlohmann/json.hpp>

#include "screen/scene_loader.h"
#include "screen/sfx_manager.h"

void CommonMenuManager::start() {
    _sfx_manager = SFXManager::Instance();
    OpenSettingsPanel();
}

float CommonMenuManager::volume() const { return _sfx_manager ? _sfx_manager->GetVolume() : SFXManager::kSoundOffDb; }

void CommonMenuManager::OpenSettingsPanel() {
    if (_slider) _slider->set_value(volume());
    show_sound_state(volume() > SFXManager::kSoundOffDb);
    engine::show(_settings_panel);
}

void CommonMenuManager::CloseSettingsPanel() { SceneLoader::getInstance().unload("CommonMenu"); }

void CommonMenuManager::OnVolumeChange(const engine::Slider& slider) {
    const float v = slider.value();
    if (_sfx_manager) _sfx_manager->VolumeChange(v);
    show_sound_state(v > SFXManager::kSoundOffDb);
}

void CommonMenuManager::SoundOnOff() {
    if (_sound_on) {
        show_sound_state(false);
        if (_sfx_manager) _sfx_manager->SoundOff();
    } else {
        show_sound_state(true);
        if (_sfx_manager) _sfx_manager->SoundOn();
    }
    if (_slider) _slider->set_value(volume());
}

void CommonMenuManager::show_sound_state(bool on) {
    _sound_on = on;
    if (_sound_btn) _sound_btn->set_sprite(_sound_btn_back[on ? 0 : 1]);
}

void CommonMenuManager::dump(nlohmann::json& out) const {
    out["_sound_on"] = _sound_on;
    out["musicVol"] = volume();
    if (_slider) out["slider"] = _slider->value();
}
