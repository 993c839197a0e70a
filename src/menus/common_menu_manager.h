#pragma once
// The settings overlay over the home screen: sound on or off and the master
// volume. It reads the mixer each time it opens, so it shows the volume of the
// moment, also one a match's own settings panel set.
#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

class SFXManager;

class CommonMenuManager : public engine::Component {
public:
    static constexpr float kSliderMin = -40.0f;
    static constexpr float kSliderMax = 0.0f;

    const char* type_name() const override { return "CommonMenuManager"; }
    void start() override;
    void dump(nlohmann::json& out) const override;

    void OpenSettingsPanel();
    void CloseSettingsPanel();
    void OnVolumeChange(const engine::Slider& slider);
    void SoundOnOff();
    // Speaks `code` ("en", "bn", "hi") from now on: stored, and the screens
    // open are made again in it.
    void choose_language(const std::string& code);

    engine::Object* _settings_panel = nullptr;
    engine::Object* _sound_btn = nullptr;     // the sound button's picture
    std::array<std::string, 2> _sound_btn_back{"icon_sound_on", "icon_sound_off"};
    engine::Slider* _slider = nullptr;
    bool _sound_on = true;
    SFXManager* _sfx_manager = nullptr;

private:
    void show_sound_state(bool on);
    float volume() const;
    SFXManager* sfx() const;
};
