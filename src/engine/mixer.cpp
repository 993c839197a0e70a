#include "engine/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"

namespace engine {

Mixer::Mixer() = default;

Mixer::~Mixer() {
    for (Clip& c : clips_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    if (open_) Mix_CloseAudio();
}

bool Mixer::open() {
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log("No sound device, playing silently: ", Mix_GetError());
        return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&out_rate_, &format, &out_channels_);
    Mix_AllocateChannels(16);
    open_ = true;
    set_volume_db(volume_db_);
    return true;
}

int Mixer::add_source(const std::vector<std::int16_t>& mono, int rate) {
    Clip clip;
    if (open_) {
        // Resample (nearest) and spread to the device's channels once, at load.
        const double step = static_cast<double>(rate) / out_rate_;
        const auto frames = static_cast<std::size_t>(mono.size() / step);
        std::vector<std::int16_t> out(frames * out_channels_);
        for (std::size_t i = 0; i < frames; ++i) {
            const auto s = mono[std::min(mono.size() - 1, static_cast<std::size_t>(i * step))];
            for (int c = 0; c < out_channels_; ++c) out[i * out_channels_ + c] = s;
        }
        clip.bytes.resize(out.size() * sizeof(std::int16_t));
        std::memcpy(clip.bytes.data(), out.data(), clip.bytes.size());
        clip.chunk = Mix_QuickLoad_RAW(clip.bytes.data(), static_cast<Uint32>(clip.bytes.size()));
    }
    clips_.push_back(std::move(clip));
    return static_cast<int>(clips_.size()) - 1;
}

void Mixer::play(int source) {
    if (source < 0 || source >= source_count()) return;
    Clip& c = clips_[source];
    ++c.plays;
    if (open_ && c.chunk) Mix_PlayChannel(-1, c.chunk, 0);
}

int Mixer::plays(int source) const {
    return source >= 0 && source < source_count() ? clips_[source].plays : 0;
}

void Mixer::set_volume_db(float db) {
    volume_db_ = db;
    if (!open_) return;
    // -40 dB and below is silence, as the settings screens treat it.
    const float gain = db <= -40.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
    Mix_MasterVolume(static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace engine
