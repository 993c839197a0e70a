#pragma once
// One audio mixer for the whole run, shared by every scene. Its exposed
// parameter "musicVol" is the master volume in decibels. Sound sources are
// PCM clips played from their start. Without an audio device the mixer stays
// silent and says so once in the log; the game runs the same.
//
// The device (and SDL2_mixer, opened on first use) is opened by open(), or by
// the first play() after open_on_play(): a start does not wait for it. Sources
// added with add_sources_later are made only once the device is open.
#include <cstdint>
#include <functional>
#include <vector>

struct Mix_Chunk;

namespace engine {

class Mixer {
public:
    struct Source {
        std::vector<std::int16_t> mono;   // samples
        int rate = 44100;
    };

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    bool open();                                  // tried once only
    void open_on_play() { open_on_play_ = true; } // the first play() opens the device
    bool is_open() const { return open_; }
    int add_source(const std::vector<std::int16_t>& mono_samples, int rate);  // source index
    // `count` sources that `make` gives (in index order) when the device
    // opens; the index of the first.
    int add_sources_later(int count, std::function<std::vector<Source>()> make);
    int source_count() const { return static_cast<int>(clips_.size()); }
    void play(int source);
    int plays(int source) const;                  // how often a source was started (tests, dumps)

    void set_volume_db(float db);                 // "musicVol"
    float volume_db() const { return volume_db_; }

private:
    struct Clip {
        std::vector<std::int16_t> mono;   // until the device opens
        int rate = 44100;
        std::vector<std::uint8_t> bytes;  // the device's format
        Mix_Chunk* chunk = nullptr;
        int plays = 0;
    };
    struct Later { int first, count; std::function<std::vector<Source>()> make; };
    void settle();            // the sources made later, loaded
    void load(Clip& clip);
    bool open_ = false;
    bool tried_ = false;
    bool open_on_play_ = false;
    float volume_db_ = 0;
    std::vector<Clip> clips_;
    std::vector<Later> later_;
    std::vector<std::vector<Source>> made_;   // one list per Later
    int out_rate_ = 44100;
    int out_channels_ = 2;
};

}  // namespace engine
