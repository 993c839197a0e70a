// The five sound effects, synthesised: decaying partials and filtered noise,
// each normalised to a peak of -6 dBFS with short fades at both ends.
#include "art/internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace art {

namespace {

// Times in seconds are multiplied by this to get sample counts, and finish() passes it on with the
// samples.
constexpr int rate = 44100;

// Sine of a phase in turns, by a corrected parabola (error about 0.1 %):
// the synthesis calls it millions of times.
inline float osc(float turns) {
    // Takes the nearest whole turn away, so that the parabola only has to cover one cycle around
    // zero.
    float f = turns + 0.5f;
    int i = int(f);
    // The cast cuts towards zero, so negative phases need one more step down: -0.75 gives f =
    // -0.25 and i = -1, hence x = 0.25, the crest.
    if (f < float(i)) --i;
    float x = turns - float(i);  // [-0.5, 0.5)
    // The plain parabola is exact at 0, at the crests and at half a turn; the next line bends it
    // towards the sine in between. At x = 1/12 (30 degrees) y is 0.556, and the correction brings
    // it to 0.5.
    float y = 8.f * x - 16.f * x * std::fabs(x);
    return 0.225f * (y * std::fabs(y) - y) + y;
}

// An xorshift generator. The seed must not be 0, because the state would stay 0 and next() would
// return -1 for ever. Fixed seeds make the sounds the same on each run.
struct Noise {
    std::uint32_t s;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) / 2147483648.f - 1.f;
    }
};

using Buf = std::vector<float>;

// The cube stays low for long and rises late, so a fade of 1 - smooth(u) still has 0.875 left
// halfway.
inline float smooth(float u) { return u * u * u; }

// Starts at silence because the partials and clicks are added on top of each other.
Buf buffer(float seconds) { return Buf(std::size_t(seconds * rate), 0.f); }

// A partial at `freq` starting at `t0`, decaying with time constant `tau`.
void add_partial(Buf& b, float t0, float freq, float amp, float tau, float attack = 0.002f, float len = 10.f) {
    std::size_t i0 = std::size_t(t0 * rate);
    // The inner min keeps the unsigned subtraction from wrapping: a start beyond the end gives n =
    // 0. After 7 tau less than a thousandth of the amplitude is left, so the rest is not computed.
    std::size_t n = std::min(b.size() - std::min(b.size(), i0), std::size_t(std::min(len, tau * 7.f) * rate));
    // Multiplying by k once a sample gives the exponential decay without calling exp in the loop.
    float k = std::exp(-1.f / (tau * rate)), env = amp, step = freq / rate, ph = 0.f;
    for (std::size_t i = 0; i < n; ++i) {
        // The ramp starts from zero; a partial entering at full level would click.
        float a = std::min(1.f, float(i) / (attack * rate));
        b[i0 + i] += osc(ph) * env * a;
        ph += step;
        // One subtraction is enough as long as freq stays below the sample rate.
        if (ph >= 1.f) ph -= 1.f;
        env *= k;
    }
}

// One knock: 30 ms of noise that dies within a few milliseconds, and three short partials that
// give it a pitch. The generator is passed by reference, so successive clicks get different noise.
void add_click(Buf& b, Noise& rng, float t0, float amp, float tone) {
    std::size_t i0 = std::size_t(t0 * rate);
    std::size_t n = std::min(b.size() - std::min(b.size(), i0), std::size_t(0.03f * rate));
    float k = std::exp(-1.f / (0.0035f * rate)), env = amp, prev = 0.f;
    for (std::size_t i = 0; i < n; ++i) {
        float w = rng.next();
        b[i0 + i] += (w - prev) * 0.5f * env;  // differenced noise: bright, no rumble
        prev = w;
        env *= k;
    }
    add_partial(b, t0, tone, amp * 0.55f, 0.01f, 0.0005f);
    add_partial(b, t0, tone * 1.53f, amp * 0.25f, 0.006f, 0.0005f);
    add_partial(b, t0, 420.f + tone * 0.08f, amp * 0.3f, 0.015f, 0.001f);
}

Buf dice() {
    Buf b = buffer(0.5f);
    Noise rng{0x9E3779B9u};
    const float times[] = {0.0f, 0.04f, 0.075f, 0.125f, 0.16f, 0.215f, 0.26f, 0.33f, 0.40f};
    const float amps[] = {1.f, 0.7f, 0.85f, 0.6f, 0.75f, 0.5f, 0.6f, 0.4f, 0.3f};
    // The tone is drawn before the click uses the generator for its noise, and lies between 1700
    // and 3100 Hz.
    for (int i = 0; i < 9; ++i) add_click(b, rng, times[i], amps[i], 1700.f + 1400.f * (0.5f + 0.5f * rng.next()));
    return b;
}

Buf step() {
    Buf b = buffer(0.08f);
    Noise rng{12345u};
    add_partial(b, 0.f, 640.f, 1.f, 0.012f, 0.001f);
    add_partial(b, 0.f, 1310.f, 0.35f, 0.006f, 0.0008f);
    add_partial(b, 0.f, 240.f, 0.5f, 0.015f, 0.002f);
    float lp = 0.f;
    // No bound check is needed: 6 ms is 264 samples, and the buffer holds 80 ms.
    for (std::size_t i = 0; i < std::size_t(0.006f * rate); ++i) {
        lp += (rng.next() - lp) * 0.35f;
        b[i] += lp * 0.5f * std::exp(-float(i) / (0.0015f * rate));
    }
    return b;
}

Buf capture() {
    Buf b = buffer(0.35f);
    Noise rng{777u};
    const float f0 = 900.f, f1 = 160.f, len = 0.35f;
    float ph = 0.f, lp = 0.f, sweep = f0;
    // The pitch falls by the same ratio each sample, from 900 to 160 Hz over len, passing about
    // 379 Hz halfway. len has to equal the buffer's length, or the sweep and the fade would not
    // end with the sound.
    const float k_sweep = std::pow(f1 / f0, 1.f / (len * rate));
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = float(i) / rate, u = t / len;
        float f = sweep * (1.f + 0.02f * osc(t * 28.f));
        sweep *= k_sweep;
        // Summing the phase keeps the wave continuous while the pitch moves.
        ph += f / rate;
        if (ph >= 1.f) ph -= 1.f;
        // Sine with a little third partial: round but audible on small speakers.
        float v = osc(ph) + 0.25f * osc(ph * 3.f) + 0.1f * osc(ph * 2.f);
        // The low-pass closes from 0.25 to 0.05, so the noise grows duller as the pitch falls.
        lp += (rng.next() - lp) * (0.05f + 0.2f * (1.f - u));
        float env = std::min(1.f, t / 0.01f) * (1.f - smooth(u));
        b[i] = (v * 0.8f + lp * 0.5f) * env;
    }
    return b;
}

Buf home() {
    Buf b = buffer(0.5f);
    const float notes[] = {1046.5f, 1318.5f, 1568.f, 2093.f};
    for (int i = 0; i < 4; ++i) {
        // The last note starts at 0.225 s and rings longer than the others; it is still sounding
        // when the buffer ends, and the fade in finish() closes it.
        float t0 = 0.075f * float(i), tau = i == 3 ? 0.16f : 0.09f;
        add_partial(b, t0, notes[i], 1.f, tau, 0.003f);
        add_partial(b, t0, notes[i] * 2.f, 0.25f, tau * 0.6f, 0.003f);
        add_partial(b, t0, notes[i] * 3.01f, 0.08f, tau * 0.4f, 0.003f);
        add_partial(b, t0, notes[i] * 0.5f, 0.2f, tau, 0.005f);
    }
    return b;
}

Buf match_over() {
    Buf b = buffer(1.2f);
    struct Note {
        float t0, len, freq, amp;
    };
    const Note notes[] = {
        {0.0f, 0.14f, 392.f, 1.5f},   {0.13f, 0.14f, 523.25f, 1.5f}, {0.26f, 0.94f, 523.25f, 0.7f},
        {0.26f, 0.94f, 659.25f, 0.6f}, {0.26f, 0.94f, 783.99f, 0.6f}, {0.26f, 0.94f, 1046.5f, 0.45f},
    };
    // Brass-like tone: harmonics falling as 1/k, brighter during the attack;
    // one cycle of the bright and of the mellow timbre, crossfaded.
    constexpr int table_n = 2048;
    // The extra entry lets the interpolation read j + 1 when j is 2047.
    std::vector<float> bright(table_n + 1), mellow(table_n + 1);
    for (int i = 0; i <= table_n; ++i) {
        float ph = float(i) / table_n, wb = 1.f, wm = 1.f;
        // The third harmonic has weight 0.333 in the bright table and 0.101 in the mellow one.
        for (int k = 1; k <= 6; ++k, wb *= 1.f, wm *= 0.55f) {
            float h = osc(ph * float(k)) / float(k);
            bright[i] += h * wb;
            mellow[i] += h * wm;
        }
    }
    for (const Note& n : notes) {
        // A note must start inside the buffer, because this subtraction has no guard such as
        // add_partial() has.
        std::size_t i0 = std::size_t(n.t0 * rate), cnt = std::min(b.size() - i0, std::size_t(n.len * rate));
        float ph = 0.f, flash = 1.f, decay = 1.f;
        const float k_flash = std::exp(-1.f / (0.08f * rate)), k_decay = std::exp(-1.f / (n.len * 0.9f * rate));
        for (std::size_t i = 0; i < cnt; ++i) {
            float t = float(i) / rate;
            // The vibrato grows over 0.3 s, so the short opening notes hardly waver.
            float vib = 1.f + 0.004f * osc(t * 5.5f) * std::min(1.f, t / 0.3f);
            ph += n.freq * vib * (1.f / rate);
            if (ph >= 1.f) ph -= 1.f;
            float pos = ph * table_n;
            int j = int(pos);
            float f = pos - float(j);
            float vb = bright[j] + (bright[j + 1] - bright[j]) * f, vm = mellow[j] + (mellow[j + 1] - mellow[j]) * f;
            // flash falls from 1 with a time constant of 80 ms, taking the tone from bright to
            // mellow.
            float v = vm + (vb - vm) * flash;
            float env = std::min(1.f, t / 0.015f) * decay;
            float release = std::min(1.f, (n.len - t) / 0.04f);
            b[i0 + i] += v * env * release * n.amp;
            flash *= k_flash;
            decay *= k_decay;
        }
    }
    return b;
}

Sound finish(Buf b) {
    // The tiny floor keeps a silent buffer from dividing by zero.
    float peak = 1e-9f;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    const float gain = 0.5f / peak;  // -6 dBFS
    const std::size_t fade_in = std::size_t(0.003f * rate), fade_out = std::size_t(0.015f * rate);
    Sound s;
    s.rate = rate;
    s.samples.resize(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        float f = 1.f;
        if (i < fade_in) f = float(i) / float(fade_in);
        // Reaches 0 at the last sample, so the sound ends on exact silence, as it also begins.
        std::size_t left = b.size() - 1 - i;
        if (left < fade_out) f = std::min(f, float(left) / float(fade_out));
        float v = std::clamp(b[i] * gain * f, -1.f, 1.f) * 32767.f;
        // The cast truncates, so half a step is added away from zero to round; 32767.5 still
        // becomes 32767.
        s.samples[i] = std::int16_t(v < 0 ? v - 0.5f : v + 0.5f);
    }
    return s;
}

}  // namespace

// The position in the result is the only thing that identifies a sound. art_preview names its
// files by the same order, so a change here has to be made there too.
std::vector<Sound> make_sounds() {
    using Synth = Buf (*)();
    static constexpr Synth synths[] = {dice, step, capture, home, match_over};  // in SoundIndex order
    std::vector<Sound> s(std::size(synths));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = finish(synths[i]());
    return s;
}

}  // namespace art
