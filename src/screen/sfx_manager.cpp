/*
 * Plays an effect by its place in the source list and passes volume straight to the engine's
 * mixer. No copy of the volume is kept here, so GetVolume() reports what the mixer holds.
 */
#include "screen/sfx_manager.h"

#include "engine/log.h"

void SFXManager::PlaySFX(int i) {
    if (i >= static_cast<int>(_sfx_list.size())) {
        engine::log("Index Out Of Range");
        return;
    }
    if (i < 0) return;
    engine().mixer().play(_sfx_list[i]);
}

void SFXManager::VolumeChange(float value) { engine().mixer().set_volume_db(value); }

float SFXManager::GetVolume() const { return engine().mixer().volume_db(); }

void SFXManager::dump(nlohmann::json& out) const { out["musicVol"] = GetVolume(); }
