#pragma once
// One audio mixer for the whole run, shared by every scene. Its exposed
// parameter "musicVol" is the master volume in decibels. Sound sources are
// PCM clips played from their start. Without an audio device the mixer stays
// silent and says so once in the log; the game runs the same.
#include <cstdint>
#include <vector>

struct Mix_Chunk;

namespace engine {

class Mixer {
public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    bool open();                                  // SDL audio must be initialised
    bool is_open() const { return open_; }
    int add_source(const std::vector<std::int16_t>& mono_samples, int rate);  // source index
    int source_count() const { return static_cast<int>(clips_.size()); }
    void play(int source);
    int plays(int source) const;                  // how often a source was started (tests, dumps)

    void set_volume_db(float db);                 // "musicVol"
    float volume_db() const { return volume_db_; }

private:
    bool open_ = false;
    float volume_db_ = 0;
    struct Clip { std::vector<std::uint8_t> bytes; Mix_Chunk* chunk = nullptr; int plays = 0; };
    std::vector<Clip> clips_;
    int out_rate_ = 44100;
    int out_channels_ = 2;
};

}  // namespace engine
