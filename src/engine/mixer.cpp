#include "engine/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/log.h"
#include "engine/shared_library.h"

namespace engine {

namespace {

[[maybe_unused]] SharedLibrary& mixer_library() {  // unused where the library is linked
    static SharedLibrary library("libSDL2_mixer-2.0.so.0");
    return library;
}

// The functions of SDL2_mixer the game uses.
struct MixerApi {
    decltype(&Mix_OpenAudio) open_audio;
    decltype(&Mix_QuerySpec) query_spec;
    decltype(&Mix_AllocateChannels) allocate_channels;
    decltype(&Mix_QuickLoad_RAW) quick_load_raw;
    decltype(&Mix_PlayChannel) play_channel;
    decltype(&Mix_MasterVolume) master_volume;
    decltype(&Mix_FreeChunk) free_chunk;
    decltype(&Mix_CloseAudio) close_audio;
};

// nullptr where SDL2_mixer cannot be opened.
const MixerApi* mixer_api() {
    // Looked up once, on the first call. One missing function makes the whole table nullptr, so
    // callers need only a single check.
    static const MixerApi* const opened = []() -> const MixerApi* {
        static const MixerApi m{
            ENGINE_LIBRARY_FUNCTION(mixer_library, Mix_OpenAudio),
            ENGINE_LIBRARY_FUNCTION(mixer_library, Mix_QuerySpec),
            ENGINE_LIBRARY_FUNCTION(mixer_library, Mix_AllocateChannels),
            ENGINE_LIBRARY_FUNCTION(mixer_library, Mix_QuickLoad_RAW),
            ENGINE_LIBRARY_FUNCTION(mixer_library, Mix_PlayChannel),
            ENGINE_LIBRARY_FUNCTION(mixer_library, Mix_MasterVolume),
            ENGINE_LIBRARY_FUNCTION(mixer_library, Mix_FreeChunk),
            ENGINE_LIBRARY_FUNCTION(mixer_library, Mix_CloseAudio),
        };
        const bool complete = m.open_audio && m.query_spec && m.allocate_channels && m.quick_load_raw &&
                              m.play_channel && m.master_volume && m.free_chunk && m.close_audio;
        return complete ? &m : nullptr;
    }();
    return opened;
}

// ALSA writes its complaints straight to standard error when SDL opens a
// sound device and there is no sound card: eight lines ("cannot find card
// '0'", ..., "Unknown PCM default"). While the device is opened they go into
// the log with the program's own lines instead; the terminal shows the one
// warning that there is no sound.
class AlsaMessagesInLog {
public:
    AlsaMessagesInLog();
    ~AlsaMessagesInLog();
    AlsaMessagesInLog(const AlsaMessagesInLog&) = delete;
    AlsaMessagesInLog& operator=(const AlsaMessagesInLog&) = delete;
};

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
SharedLibrary& alsa_library() {
    static SharedLibrary library("libasound.so.2");
    return library;
}

using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaHandler = int (*)(AlsaHandler);
SetAlsaHandler set_alsa_handler() {
    static const auto set = reinterpret_cast<SetAlsaHandler>(alsa_library().function("snd_lib_error_set_handler"));
    return set;
}
std::atomic<SDL_threadID> g_alsa_opener{0};

// What ALSA's own handler would write, as a line of the log. Only the opening
// thread's: SDL lists the devices on a thread of its own, and ALSA's handler
// keeps that listing quiet (a handler of that thread's own, which only ALSA's
// handler asks).
__attribute__((format(printf, 5, 6))) void alsa_message(const char* file, int line, const char* function, int err,
                                                        const char* format, ...) {
    if (SDL_ThreadID() != g_alsa_opener.load()) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    using Describe = const char* (*)(int);
    static const auto describe = reinterpret_cast<Describe>(alsa_library().function("snd_strerror"));
    log("ALSA lib ", file, ":", line, ":(", function, ") ", text, err && describe ? ": " : "",
        err && describe ? describe(err) : "");
}

AlsaMessagesInLog::AlsaMessagesInLog() {
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0) return;   // a headless run's: no ALSA
    if (!set_alsa_handler()) return;
    g_alsa_opener = SDL_ThreadID();
    set_alsa_handler()(alsa_message);
}

AlsaMessagesInLog::~AlsaMessagesInLog() {
    if (g_alsa_opener.exchange(0) != 0) set_alsa_handler()(nullptr);   // ALSA's own again
}
#else
AlsaMessagesInLog::AlsaMessagesInLog() = default;
AlsaMessagesInLog::~AlsaMessagesInLog() = default;
#endif

}  // namespace

Mixer::Mixer() = default;

Mixer::~Mixer() {
    if (!open_) return;
    for (Clip& c : clips_)
        if (c.chunk) mixer_api()->free_chunk(c.chunk);
    mixer_api()->close_audio();
}

bool Mixer::open() {
    if (tried_) return open_;
    tried_ = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warn("No sound device, playing silently: ", SDL_GetError());
        return false;
    }
    const MixerApi* m = mixer_api();
    if (!m) {
        warn("No sound mixer (SDL2_mixer), playing silently");
        return false;
    }
    bool opened = false;
    {
        AlsaMessagesInLog alsa;
        opened = m->open_audio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    }
    if (!opened) {
        warn("No sound device, playing silently: ", SDL_GetError());
        return false;
    }
    Uint16 format = 0;
    m->query_spec(&out_rate_, &format, &out_channels_);
    m->allocate_channels(16);
    open_ = true;
    set_volume_db(volume_db_);
    for (Clip& c : clips_) load(c);
    // The sources made now, on this thread: a few milliseconds once, after
    // the first frame (a window opens the device then) or at the first play.
    for (const Later& later : later_) made_.push_back(later.make());
    settle();
    return true;
}

void Mixer::settle() {
    for (std::size_t l = 0; l < made_.size(); ++l) {
        const Later& later = later_[l];
        for (int i = 0; i < later.count && i < static_cast<int>(made_[l].size()); ++i) {
            Clip& c = clips_[later.first + i];
            c.mono = std::move(made_[l][i].mono);
            c.rate = made_[l][i].rate;
            load(c);
        }
    }
    made_.clear();
    later_.clear();
}

// Resampled (nearest) and spread to the device's channels once.
void Mixer::load(Clip& clip) {
    if (clip.mono.empty()) return;
    const std::vector<std::int16_t>& mono = clip.mono;
    // Source samples per output frame. A 22050 Hz clip on a 44100 Hz device has step 0.5, so 1000
    // samples become 2000 frames and frame 5 reads sample 2.
    const double step = static_cast<double>(clip.rate) / out_rate_;
    const auto frames = static_cast<std::size_t>(mono.size() / step);
    std::vector<std::int16_t> out(frames * out_channels_);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto s = mono[std::min(mono.size() - 1, static_cast<std::size_t>(i * step))];
        for (int c = 0; c < out_channels_; ++c) out[i * out_channels_ + c] = s;
    }
    // The chunk points into these bytes without copying them, so they must live as long as it
    // does. Moving a Clip when clips_ grows keeps the buffer's address.
    clip.bytes.resize(out.size() * sizeof(std::int16_t));
    std::memcpy(clip.bytes.data(), out.data(), clip.bytes.size());
    clip.chunk = mixer_api()->quick_load_raw(clip.bytes.data(), static_cast<Uint32>(clip.bytes.size()));
    clip.mono = {};
}

int Mixer::add_source(const std::vector<std::int16_t>& mono, int rate) {
    Clip clip;
    clip.mono = mono;
    clip.rate = rate;
    if (open_) load(clip);
    else if (tried_) clip.mono = {};   // no device: nothing will play
    clips_.push_back(std::move(clip));
    return static_cast<int>(clips_.size()) - 1;
}

int Mixer::add_sources_later(int count, std::function<std::vector<Source>()> maker) {
    const int first = source_count();
    // The slots are made at once, so the returned indexes hold before the maker has run.
    clips_.resize(clips_.size() + static_cast<std::size_t>(std::max(0, count)));
    if (open_) {
        // A worker from open() may still be reading later_, so it is joined before the list grows.
        settle();
        later_.push_back({first, count, std::move(maker)});
        made_.push_back(later_.back().make());
        settle();
    } else if (!tried_) {
        later_.push_back({first, count, std::move(maker)});
    }   // else no device: they would never play
    return first;
}

void Mixer::play(int source) {
    if (source < 0 || source >= source_count()) return;
    if (!tried_ && open_on_play_) open();
    Clip& c = clips_[source];
    ++c.plays;
    if (open_ && c.chunk) mixer_api()->play_channel(-1, c.chunk, 0);
}

int Mixer::plays(int source) const {
    return source >= 0 && source < source_count() ? clips_[source].plays : 0;
}

void Mixer::set_volume_db(float db) {
    volume_db_ = db;
    if (!open_) return;
    // -40 dB and below is silence, as the settings screens treat it.
    const float gain = db <= -40.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
    mixer_api()->master_volume(static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace engine
