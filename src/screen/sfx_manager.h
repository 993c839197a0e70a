#pragma once
// Plays the game's sound effects by index and holds the master volume
// ("musicVol", in decibels) of the one mixer that every scene shares.
// 0 dice, 1 pawn step, 2 capture, 3 pawn home, 4 match over.
#include <vector>

#include "screen/singleton.h"

class SFXManager : public Singleton<SFXManager> {
public:
    static constexpr float kSoundOnDb = -7.0f;
    static constexpr float kSoundOffDb = -40.0f;

    explicit SFXManager(std::vector<int> sources) : _sfx_list(std::move(sources)) {}
    const char* type_name() const override { return "SFXManager"; }

    void PlaySFX(int i);
    void SoundOn() { VolumeChange(kSoundOnDb); }
    void SoundOff() { VolumeChange(kSoundOffDb); }
    void VolumeChange(float value);
    float GetVolume() const;
    void dump(nlohmann::json& out) const override;

    std::vector<int> _sfx_list;   // mixer sources, one per effect
};
