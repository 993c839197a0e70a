#include "menus/common_menu_manager.h"

#include <nlohmann/json.hpp>

#include "lang/language.h"
#include "records/pref_keys.h"
#include "screen/scene_loader.h"
#include "screen/sfx_manager.h"

void CommonMenuManager::start() {
    _sfx_manager = SFXManager::Instance();
    OpenSettingsPanel();
}

// The sound player is looked up at each use, not kept from start(): when the
// language changes, the screens (and their sound players) are made again
// while this overlay starts, and a kept one may be the one going away.
SFXManager* CommonMenuManager::sfx() const { return SFXManager::Instance(); }

float CommonMenuManager::volume() const { return sfx() ? sfx()->GetVolume() : SFXManager::kSoundOffDb; }

void CommonMenuManager::OpenSettingsPanel() {
    if (_slider) _slider->set_value(volume());
    show_sound_state(volume() > SFXManager::kSoundOffDb);
    engine::show(_settings_panel);
}

void CommonMenuManager::CloseSettingsPanel() { SceneLoader::getInstance().unload("CommonMenu"); }

void CommonMenuManager::OnVolumeChange(const engine::Slider& slider) {
    const float v = slider.value();
    if (SFXManager* s = sfx()) s->VolumeChange(v);
    show_sound_state(v > SFXManager::kSoundOffDb);
}

void CommonMenuManager::SoundOnOff() {
    if (_sound_on) {
        show_sound_state(false);
        if (SFXManager* s = sfx()) s->SoundOff();
    } else {
        show_sound_state(true);
        if (SFXManager* s = sfx()) s->SoundOn();
    }
    if (_slider) _slider->set_value(volume());
}

void CommonMenuManager::choose_language(const std::string& code) {
    const auto l = lang::from_code(code);
    if (!l || *l == lang::language()) return;
    lang::set_language(*l);
    engine().prefs().set_text(pref_keys::language, code);
    // Every loaded scene is made again, bottom first, this overlay on top as before.
    const std::vector<engine::Scene*> loaded = engine().loaded_scenes();
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        if (i == 0) SceneLoader::getInstance().LoadSceneAsSingle(loaded[i]->name());
        else SceneLoader::getInstance().loadSceneAsAdditive(loaded[i]->name());
    }
}

void CommonMenuManager::show_sound_state(bool on) {
    _sound_on = on;
    if (_sound_btn) _sound_btn->set_sprite(_sound_btn_back[on ? 0 : 1]);
}

void CommonMenuManager::dump(nlohmann::json& out) const {
    out["_sound_on"] = _sound_on;
    out["musicVol"] = volume();
    out["language"] = std::string(lang::code(lang::language()));
    if (_slider) out["slider"] = _slider->value();
}
