// Sound recipes. Each clip is a sum of voices: an oscillator (sine, square, saw, triangle or noise) whose
// frequency glides exponentially from a start to an end value, shaped by an attack / exponential-decay
// envelope and optionally smoothed by a one-pole low-pass. Phases are integrated sample by sample so glides
// stay continuous. The music loop places notes on a beat grid; every note fades in and out inside its own
// slot, so the loop's end joins its start without a click.
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace pv
{

namespace
{

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

enum class Wave
{
    Sine,
    Square,
    Saw,
    Triangle,
    Noise
};

struct Voice
{
    Wave wave = Wave::Sine;
    float startHz = 440.0f;
    float endHz = 440.0f;
    float start = 0.0f;    ///< seconds into the clip
    float length = 0.1f;   ///< seconds
    float attack = 0.005f; ///< seconds
    float decay = 8.0f;    ///< exponential decay rate, 1/s
    float gain = 0.5f;
    float lowPass = 0.0f; ///< one-pole coefficient 0..1 (0: off; near 1: darker)
};

/// Small deterministic generator for noise voices.
class Lcg
{
public:
    explicit Lcg(std::uint32_t seed) : m_state(seed) {}
    float Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<float>(m_state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t m_state;
};

float Oscillate(Wave wave, float phase, Lcg& noise)
{
    const float p = phase - std::floor(phase);
    switch (wave)
    {
    case Wave::Sine:
        return std::sin(kTwoPi * p);
    case Wave::Square:
        return p < 0.5f ? 0.8f : -0.8f;
    case Wave::Saw:
        return 2.0f * p - 1.0f;
    case Wave::Triangle:
        return 4.0f * std::abs(p - 0.5f) - 1.0f;
    case Wave::Noise:
        return noise.Next();
    }
    return 0.0f;
}

void AddVoice(std::vector<float>& out, const Voice& v, Lcg& noise)
{
    const int first = static_cast<int>(v.start * AudioClip::kSampleRate);
    const int count = static_cast<int>(v.length * AudioClip::kSampleRate);
    const int release = std::min(count / 4, AudioClip::kSampleRate / 200); // 5 ms fade to silence
    if (static_cast<int>(out.size()) < first + count)
    {
        out.resize(static_cast<std::size_t>(first + count), 0.0f);
    }
    // Frequency and decay advance by a constant factor per sample (exponential glide and decay).
    const float glide = std::pow(v.endHz / v.startHz, 1.0f / static_cast<float>(std::max(1, count - 1)));
    const float fall = std::exp(-v.decay / AudioClip::kSampleRate);
    const int attackSamples = static_cast<int>(v.attack * AudioClip::kSampleRate);
    float hz = v.startHz;
    float decay = 1.0f;
    float phase = 0.0f;
    float filtered = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        phase += hz / AudioClip::kSampleRate;
        hz *= glide;
        float env = decay;
        decay *= fall;
        if (i < attackSamples)
        {
            env *= static_cast<float>(i) / static_cast<float>(attackSamples);
        }
        if (i >= count - release)
        {
            env *= static_cast<float>(count - i) / static_cast<float>(release);
        }
        float s = Oscillate(v.wave, phase, noise);
        if (v.lowPass > 0.0f)
        {
            filtered += (1.0f - v.lowPass) * (s - filtered);
            s = filtered;
        }
        out[static_cast<std::size_t>(first + i)] += s * env * v.gain;
    }
}

std::vector<float> Mix(const std::vector<Voice>& voices, std::uint32_t seed)
{
    std::vector<float> out;
    Lcg noise(seed);
    for (const Voice& v : voices)
    {
        AddVoice(out, v, noise);
    }
    return out;
}

/// Scales the samples so the loudest one reaches peak.
void Normalise(std::vector<float>& samples, float peak)
{
    float top = 0.0f;
    for (const float s : samples)
    {
        top = std::max(top, std::abs(s));
    }
    if (top <= 0.0f)
    {
        return;
    }
    for (float& s : samples)
    {
        s *= peak / top;
    }
}

float NoteHz(int midi)
{
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

std::vector<Voice> Recipe(const char* name)
{
    if (std::strcmp(name, "click") == 0)
    {
        return {{.wave = Wave::Sine,
                 .startHz = 1800,
                 .endHz = 1200,
                 .length = 0.04f,
                 .attack = 0.001f,
                 .decay = 90,
                 .gain = 0.8f},
                {.wave = Wave::Noise, .length = 0.01f, .attack = 0.0005f, .decay = 300, .gain = 0.2f}};
    }
    if (std::strcmp(name, "laser") == 0)
    {
        return {
            {.wave = Wave::Square,
             .startHz = 1900,
             .endHz = 260,
             .length = 0.18f,
             .decay = 12,
             .gain = 0.45f,
             .lowPass = 0.35f},
            {.wave = Wave::Sine, .startHz = 2400, .endHz = 400, .length = 0.16f, .decay = 14, .gain = 0.3f}};
    }
    if (std::strcmp(name, "bounce") == 0)
    {
        return {{.wave = Wave::Sine,
                 .startHz = 520,
                 .endHz = 880,
                 .length = 0.09f,
                 .attack = 0.002f,
                 .decay = 30,
                 .gain = 0.8f},
                {.wave = Wave::Triangle,
                 .startHz = 1040,
                 .endHz = 1760,
                 .length = 0.06f,
                 .decay = 45,
                 .gain = 0.25f}};
    }
    if (std::strcmp(name, "brick break") == 0)
    {
        return {{.wave = Wave::Noise,
                 .length = 0.22f,
                 .attack = 0.001f,
                 .decay = 18,
                 .gain = 0.6f,
                 .lowPass = 0.55f},
                {.wave = Wave::Square,
                 .startHz = 340,
                 .endHz = 120,
                 .length = 0.16f,
                 .decay = 22,
                 .gain = 0.3f,
                 .lowPass = 0.6f},
                {.wave = Wave::Sine,
                 .startHz = 1600,
                 .endHz = 1500,
                 .start = 0.01f,
                 .length = 0.08f,
                 .decay = 40,
                 .gain = 0.2f}};
    }
    if (std::strcmp(name, "explosion") == 0)
    {
        return {{.wave = Wave::Noise,
                 .length = 0.8f,
                 .attack = 0.004f,
                 .decay = 5,
                 .gain = 0.9f,
                 .lowPass = 0.85f},
                {.wave = Wave::Sine,
                 .startHz = 110,
                 .endHz = 38,
                 .length = 0.7f,
                 .attack = 0.003f,
                 .decay = 5,
                 .gain = 0.8f}};
    }
    if (std::strcmp(name, "item") == 0)
    {
        return {{.wave = Wave::Triangle,
                 .startHz = NoteHz(76),
                 .endHz = NoteHz(76),
                 .length = 0.09f,
                 .decay = 10,
                 .gain = 0.5f},
                {.wave = Wave::Triangle,
                 .startHz = NoteHz(79),
                 .endHz = NoteHz(79),
                 .start = 0.08f,
                 .length = 0.09f,
                 .decay = 10,
                 .gain = 0.5f},
                {.wave = Wave::Triangle,
                 .startHz = NoteHz(84),
                 .endHz = NoteHz(84),
                 .start = 0.16f,
                 .length = 0.16f,
                 .decay = 8,
                 .gain = 0.55f}};
    }
    if (std::strcmp(name, "bomb") == 0)
    {
        return {{.wave = Wave::Noise,
                 .length = 1.3f,
                 .attack = 0.01f,
                 .decay = 2.6f,
                 .gain = 0.9f,
                 .lowPass = 0.93f},
                {.wave = Wave::Sine,
                 .startHz = 70,
                 .endHz = 28,
                 .length = 1.2f,
                 .attack = 0.005f,
                 .decay = 2.5f,
                 .gain = 1.0f},
                {.wave = Wave::Saw,
                 .startHz = 180,
                 .endHz = 45,
                 .length = 0.5f,
                 .decay = 6,
                 .gain = 0.3f,
                 .lowPass = 0.8f}};
    }
    if (std::strcmp(name, "shot") == 0)
    {
        // An enemy's laser leaving the muzzle: short and soft, it is heard many times a second.
        return {
            {.wave = Wave::Square,
             .startHz = 1250,
             .endHz = 520,
             .length = 0.09f,
             .attack = 0.002f,
             .decay = 28,
             .gain = 0.35f,
             .lowPass = 0.55f},
            {.wave = Wave::Sine, .startHz = 2500, .endHz = 1100, .length = 0.06f, .decay = 45, .gain = 0.2f}};
    }
    if (std::strcmp(name, "hit") == 0)
    {
        // A brick taking a hit and standing: a dry glassy tick.
        return {{.wave = Wave::Triangle,
                 .startHz = 1320,
                 .endHz = 990,
                 .length = 0.06f,
                 .attack = 0.001f,
                 .decay = 55,
                 .gain = 0.6f},
                {.wave = Wave::Noise,
                 .length = 0.02f,
                 .attack = 0.0005f,
                 .decay = 160,
                 .gain = 0.18f,
                 .lowPass = 0.3f}};
    }
    if (std::strcmp(name, "bar hit") == 0)
    {
        // A laser bouncing off the bar: a bright upward pluck, a fifth over its root.
        return {{.wave = Wave::Sine,
                 .startHz = NoteHz(81),
                 .endHz = NoteHz(81) * 1.06f,
                 .length = 0.16f,
                 .attack = 0.002f,
                 .decay = 18,
                 .gain = 0.6f},
                {.wave = Wave::Sine,
                 .startHz = NoteHz(88),
                 .endHz = NoteHz(88) * 1.06f,
                 .length = 0.12f,
                 .attack = 0.002f,
                 .decay = 26,
                 .gain = 0.3f},
                {.wave = Wave::Triangle,
                 .startHz = NoteHz(69),
                 .endHz = NoteHz(69),
                 .length = 0.1f,
                 .decay = 30,
                 .gain = 0.25f}};
    }
    if (std::strcmp(name, "enemy death") == 0)
    {
        // An enemy bursting: a crunchy noise hit over a falling growl and a low thump.
        return {{.wave = Wave::Noise,
                 .length = 0.4f,
                 .attack = 0.001f,
                 .decay = 9,
                 .gain = 0.7f,
                 .lowPass = 0.7f},
                {.wave = Wave::Square,
                 .startHz = 520,
                 .endHz = 70,
                 .length = 0.34f,
                 .decay = 9,
                 .gain = 0.35f,
                 .lowPass = 0.75f},
                {.wave = Wave::Sine,
                 .startHz = 140,
                 .endHz = 45,
                 .length = 0.3f,
                 .attack = 0.002f,
                 .decay = 10,
                 .gain = 0.7f}};
    }
    if (std::strcmp(name, "turret") == 0)
    {
        // A turret's beam: a rising zap with a buzzing edge.
        return {{.wave = Wave::Saw,
                 .startHz = 240,
                 .endHz = 1900,
                 .length = 0.26f,
                 .attack = 0.004f,
                 .decay = 7,
                 .gain = 0.45f,
                 .lowPass = 0.5f},
                {.wave = Wave::Square,
                 .startHz = 480,
                 .endHz = 3800,
                 .length = 0.22f,
                 .decay = 9,
                 .gain = 0.15f,
                 .lowPass = 0.7f}};
    }
    if (std::strcmp(name, "module shot") == 0)
    {
        // The bar's modules firing a pair: a tiny high blip.
        return {
            {.wave = Wave::Square,
             .startHz = 2600,
             .endHz = 1700,
             .length = 0.05f,
             .attack = 0.001f,
             .decay = 50,
             .gain = 0.3f,
             .lowPass = 0.4f},
            {.wave = Wave::Sine, .startHz = 3400, .endHz = 2600, .length = 0.04f, .decay = 60, .gain = 0.2f}};
    }
    if (std::strcmp(name, "game over") == 0)
    {
        std::vector<Voice> v;
        const int notes[] = {69, 65, 62, 57};
        for (int i = 0; i < 4; ++i)
        {
            const float len = i == 3 ? 0.8f : 0.3f;
            v.push_back({.wave = Wave::Square,
                         .startHz = NoteHz(notes[i]),
                         .endHz = NoteHz(notes[i]) * 0.985f,
                         .start = 0.28f * i,
                         .length = len,
                         .attack = 0.01f,
                         .decay = 3,
                         .gain = 0.35f,
                         .lowPass = 0.7f});
            v.push_back({.wave = Wave::Sine,
                         .startHz = NoteHz(notes[i] - 12),
                         .endHz = NoteHz(notes[i] - 12),
                         .start = 0.28f * i,
                         .length = len,
                         .attack = 0.01f,
                         .decay = 3,
                         .gain = 0.4f});
        }
        return v;
    }
    if (std::strcmp(name, "new record") == 0)
    {
        std::vector<Voice> v;
        const int notes[] = {72, 76, 79, 84, 88};
        for (int i = 0; i < 5; ++i)
        {
            const float len = i == 4 ? 0.6f : 0.14f;
            v.push_back({.wave = Wave::Triangle,
                         .startHz = NoteHz(notes[i]),
                         .endHz = NoteHz(notes[i]),
                         .start = 0.11f * i,
                         .length = len,
                         .attack = 0.004f,
                         .decay = 4,
                         .gain = 0.5f});
            v.push_back({.wave = Wave::Square,
                         .startHz = NoteHz(notes[i] - 12),
                         .endHz = NoteHz(notes[i] - 12),
                         .start = 0.11f * i,
                         .length = len,
                         .attack = 0.004f,
                         .decay = 6,
                         .gain = 0.15f,
                         .lowPass = 0.6f});
        }
        return v;
    }
    return {};
}

/// Loudest sample of a clip. Clips the game plays many times a second sit lower so they never drown the
/// breaks and blasts.
float PeakOf(const char* name)
{
    for (const char* frequent : {"shot", "module shot"})
    {
        if (std::strcmp(name, frequent) == 0)
        {
            return 0.55f;
        }
    }
    if (std::strcmp(name, "hit") == 0)
    {
        return 0.65f;
    }
    return 0.85f;
}

} // namespace

const std::vector<const char*>& SoundSynth::EffectNames()
{
    static const std::vector<const char*> names = {
        "click",      "laser", "bounce", "brick break", "explosion",   "item",   "bomb",       "game over",
        "new record", "shot",  "hit",    "bar hit",     "enemy death", "turret", "module shot"};
    return names;
}

AudioClip SoundSynth::BuildEffect(const char* name)
{
    const std::vector<Voice> voices = Recipe(name);
    if (voices.empty())
    {
        return AudioClip(name, {});
    }
    std::vector<float> samples = Mix(voices, 0x9E3779B9u ^ static_cast<std::uint32_t>(std::strlen(name)));
    Normalise(samples, PeakOf(name));
    return AudioClip(name, samples);
}

std::vector<AudioClip> SoundSynth::BuildEffects()
{
    std::vector<AudioClip> clips;
    for (const char* name : EffectNames())
    {
        clips.push_back(BuildEffect(name));
    }
    return clips;
}

const std::vector<std::shared_ptr<const AudioClip>>& SoundSynth::DefaultEffects()
{
    static const std::vector<std::shared_ptr<const AudioClip>> clips = []
    {
        std::vector<std::shared_ptr<const AudioClip>> built;
        for (AudioClip& clip : BuildEffects())
        {
            built.push_back(std::make_shared<const AudioClip>(std::move(clip)));
        }
        return built;
    }();
    return clips;
}

const std::shared_ptr<const AudioClip>& SoundSynth::DefaultMusic()
{
    static const std::shared_ptr<const AudioClip> music = std::make_shared<const AudioClip>(BuildMusic());
    return music;
}

const std::vector<std::shared_ptr<const AudioClip>>& SoundSynth::Defaults()
{
    static const std::vector<std::shared_ptr<const AudioClip>> clips = []
    {
        std::vector<std::shared_ptr<const AudioClip>> built = DefaultEffects();
        built.push_back(DefaultMusic());
        return built;
    }();
    return clips;
}

AudioClip SoundSynth::BuildMusic()
{
    constexpr float kBeat = 0.5f; // 120 beats a minute
    constexpr int kBars = 4;
    // Root notes (MIDI) and chord tones of A minor, F, C, G.
    const int roots[kBars] = {45, 41, 48, 43};
    const int chords[kBars][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};

    std::vector<Voice> voices;
    for (int bar = 0; bar < kBars; ++bar)
    {
        const float barStart = bar * 4 * kBeat;
        // Bass: eighth notes on the root, the off-beats an octave up.
        for (int e = 0; e < 8; ++e)
        {
            const int note = roots[bar] + (e % 2 == 1 ? 12 : 0);
            voices.push_back({.wave = Wave::Saw,
                              .startHz = NoteHz(note),
                              .endHz = NoteHz(note),
                              .start = barStart + e * kBeat / 2,
                              .length = kBeat / 2,
                              .attack = 0.004f,
                              .decay = 5,
                              .gain = 0.32f,
                              .lowPass = 0.88f});
        }
        // Arpeggio: sixteenth notes up and down the chord, an octave above.
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int s = 0; s < 16; ++s)
        {
            const int note = chords[bar][pattern[s % 8]] + 12;
            voices.push_back({.wave = Wave::Square,
                              .startHz = NoteHz(note),
                              .endHz = NoteHz(note),
                              .start = barStart + s * kBeat / 4,
                              .length = kBeat / 4,
                              .attack = 0.003f,
                              .decay = 9,
                              .gain = 0.12f,
                              .lowPass = 0.6f});
        }
        // Pad: the chord held for the bar.
        for (const int note : chords[bar])
        {
            voices.push_back({.wave = Wave::Triangle,
                              .startHz = NoteHz(note),
                              .endHz = NoteHz(note),
                              .start = barStart,
                              .length = 4 * kBeat,
                              .attack = 0.25f,
                              .decay = 0.4f,
                              .gain = 0.09f});
        }
        // Kick on every beat, hat on the off-beats.
        for (int b = 0; b < 4; ++b)
        {
            voices.push_back({.wave = Wave::Sine,
                              .startHz = 150,
                              .endHz = 45,
                              .start = barStart + b * kBeat,
                              .length = 0.18f,
                              .attack = 0.001f,
                              .decay = 18,
                              .gain = 0.55f});
            voices.push_back({.wave = Wave::Noise,
                              .start = barStart + b * kBeat + kBeat / 2,
                              .length = 0.05f,
                              .attack = 0.001f,
                              .decay = 70,
                              .gain = 0.12f});
        }
    }
    std::vector<float> samples = Mix(voices, 0x51A5EEDu);
    samples.resize(static_cast<std::size_t>(kBars * 4 * kBeat * AudioClip::kSampleRate), 0.0f);
    Normalise(samples, 0.7f);
    return AudioClip(kMusicName, samples);
}

} // namespace pv
