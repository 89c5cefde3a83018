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
#include <initializer_list>
#include <numbers>
#include <string_view>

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

// The defaults let a recipe name only what differs. Designated initialisers must follow the order
// of these fields, so moving one breaks the recipes. startHz must not be zero and both frequencies
// need the same sign, because AddVoice raises their ratio to a fractional power.
struct Voice
{
    Wave wave = Wave::Sine;
    float startHz = 440.0f;
    float endHz = 440.0f;
    float start = 0.0f;    ///< seconds into the clip
    float length = 0.1f;   ///< seconds
    float attack = 0.005f; ///< seconds
    float decay = 8.0f;    ///< exponential decay rate, 1/s
    // Weight against the other voices of the clip; Normalise sets the final loudness.
    float gain = 0.5f;
    float lowPass = 0.0f; ///< one-pole coefficient 0..1 (0: off; near 1: darker)
};

/// Small deterministic generator for noise voices.
class Lcg
{
public:
    // The seed fixes the whole sequence, so equal seeds give equal noise.
    explicit Lcg(std::uint32_t seed) : m_state(seed) {}
    float Next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        m_state = m_state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, and maps them to -1 up to just
        // under 1: a state of 0x80000000 becomes 8388608 / 8388608 - 1 = 0.
        return static_cast<float>(m_state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t m_state;
};

// Takes the phase in cycles, not radians, and returns one sample. The noise generator advances
// only for noise voices.
float Oscillate(Wave wave, float phase, Lcg& noise)
{
    // Only the fraction of the cycle matters: phase 3.25 becomes 0.25, where the sine is at its
    // top.
    const float p = phase - std::floor(phase);
    switch (wave)
    {
    case Wave::Sine:
        return std::sin(kTwoPi * p);
    case Wave::Square:
        // Held at 0.8 instead of full scale, unlike the other shapes.
        return p < 0.5f ? 0.8f : -0.8f;
    case Wave::Saw:
        return 2.0f * p - 1.0f;
    case Wave::Triangle:
        // Starts at its peak: p = 0 gives 1, p = 0.25 gives 0 and p = 0.5 gives -1. The attack
        // ramp in AddVoice is what keeps that first value from being a jump.
        return 4.0f * std::abs(p - 0.5f) - 1.0f;
    case Wave::Noise:
        return noise.Next();
    }
    return 0.0f;
}

// Adds one voice on top of what out already holds, so overlapping voices sum. The sum may pass 1
// here; the callers of Mix normalise afterwards.
void AddVoice(std::vector<float>& out, const Voice& v, Lcg& noise)
{
    const int first = static_cast<int>(v.start * AudioClip::kSampleRate);
    const int count = static_cast<int>(v.length * AudioClip::kSampleRate);
    // Very short voices fade over their last quarter instead: the click's 10 ms noise gets 2.5 ms.
    // Under four samples the release is 0 and the fade branch below is not entered, so nothing
    // divides by zero.
    const int release = std::min(count / 4, AudioClip::kSampleRate / 200); // 5 ms fade to silence
    // The buffer only grows, so a short voice added after a long one cuts nothing off.
    if (static_cast<int>(out.size()) < first + count)
    {
        out.resize(static_cast<std::size_t>(first + count), 0.0f);
    }
    // Frequency and decay advance by a constant factor per sample (exponential glide and decay).
    const float glide = std::pow(v.endHz / v.startHz, 1.0f / static_cast<float>(std::max(1, count - 1)));
    // The level after t seconds is e^(-decay * t). The explosion's noise, with decay 5 over 0.8 s,
    // ends near e^-4, about 0.018, before the release fade.
    const float fall = std::exp(-v.decay / AudioClip::kSampleRate);
    // An attack shorter than one sample gives 0, and the ramp below is then skipped together with
    // its division.
    const int attackSamples = static_cast<int>(v.attack * AudioClip::kSampleRate);
    float hz = v.startHz;
    float decay = 1.0f;
    float phase = 0.0f;
    float filtered = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // Phase counts cycles, so one sample adds frequency / sample rate. The increment uses the
        // current frequency before the glide moves it on.
        phase += hz / AudioClip::kSampleRate;
        hz *= glide;
        float env = decay;
        decay *= fall;
        if (i < attackSamples)
        {
            // The first sample is multiplied by 0, so a voice enters from silence whatever its
            // waveform starts at.
            env *= static_cast<float>(i) / static_cast<float>(attackSamples);
        }
        if (i >= count - release)
        {
            // Runs from 1 at the start of the release down to 1 / release on the last sample. It
            // multiplies the decay and attack, so the three may overlap.
            env *= static_cast<float>(count - i) / static_cast<float>(release);
        }
        float s = Oscillate(v.wave, phase, noise);
        if (v.lowPass > 0.0f)
        {
            // Moves the output a fixed share of the way to the new sample: with lowPass 0.85 that
            // is 15 % per sample, which flattens fast changes. Filtering comes before the
            // envelope, so the filter's lag cannot smear the fade-out.
            filtered += (1.0f - v.lowPass) * (s - filtered);
            s = filtered;
        }
        out[static_cast<std::size_t>(first + i)] += s * env * v.gain;
    }
}

// Renders the voices in list order into one buffer as long as the latest voice end. They share one
// generator, so adding, removing or reordering a noise voice changes the noise of those after it.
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
    // An empty or silent buffer has no peak to scale by; dividing by it would fill silence with
    // invalid numbers.
    if (top <= 0.0f)
    {
        return;
    }
    for (float& s : samples)
    {
        // Quiet mixes are raised as well as loud ones lowered: with a top of 1.4 and a peak of 0.7
        // the samples are halved, with a top of 0.35 they are doubled.
        s *= peak / top;
    }
}

// Equal temperament around A = 440 Hz at note 69. Twelve steps double the frequency, so 81 gives
// 880 Hz and 57 gives 220 Hz.
float NoteHz(int midi)
{
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

/// How each note of a phrase sounds: one voice per note, `transpose` semitones from it, gliding to `glide`
/// times its frequency.
struct PhraseVoice
{
    Wave wave;
    int transpose;
    float glide;
    float attack;
    float decay;
    float gain;
    float lowPass;
};

/// A phrase: `notes` (MIDI) one every `step` seconds, each `length` long but the last (`lastLength`), each
/// sounding with every voice of `layers` in turn.
std::vector<Voice> Phrase(std::initializer_list<int> notes, float step, float length, float lastLength,
                          std::initializer_list<PhraseVoice> layers)
{
    std::vector<Voice> voices;
    int i = 0;
    for (const int note : notes)
    {
        const bool last = i + 1 == static_cast<int>(notes.size());
        for (const PhraseVoice& layer : layers)
        {
            const float hz = NoteHz(note + layer.transpose);
            voices.push_back({.wave = layer.wave,
                              .startHz = hz,
                              .endHz = hz * layer.glide,
                              .start = step * static_cast<float>(i),
                              .length = last ? lastLength : length,
                              .attack = layer.attack,
                              .decay = layer.decay,
                              .gain = layer.gain,
                              .lowPass = layer.lowPass});
        }
        ++i;
    }
    return voices;
}

/// Loudest sample of most clips.
constexpr float kPeak = 0.85f;
/// Clips the game plays many times a second sit lower so they never drown the breaks and blasts.
constexpr float kFrequentPeak = 0.55f;
constexpr float kHitPeak = 0.65f;
/// The frequency column of a noise voice, which has no pitch.
constexpr float kNoPitch = 440.0f;

/// An effect clip: its name, its loudest sample and the voices it is the sum of.
struct Recipe
{
    const char* name;
    float peak;
    std::vector<Voice> voices;
};

/// Every effect clip, in the order BuildEffects() returns them. Voice rows: wave, start and end frequency
/// (Hz), start and length (s), attack (s), decay (1/s), gain, low-pass; phrase voice rows: wave, transpose
/// (semitones), glide, attack, decay, gain, low-pass.
const std::vector<Recipe>& Recipes()
{
    using enum Wave;
    // clang-format off
    static const std::vector<Recipe> recipes = {
        {"click", kPeak, {
            // wave    from Hz       to Hz                start  length attack   decay gain   low-pass
            {Sine,     1800,         1200,                0,     0.04f, 0.001f,  90,   0.8f,  0},
            {Noise,    kNoPitch,     kNoPitch,            0,     0.01f, 0.0005f, 300,  0.2f,  0}}},
        {"laser", kPeak, {
            {Square,   1900,         260,                 0,     0.18f, 0.005f,  12,   0.45f, 0.35f},
            {Sine,     2400,         400,                 0,     0.16f, 0.005f,  14,   0.3f,  0}}},
        {"bounce", kPeak, {
            {Sine,     520,          880,                 0,     0.09f, 0.002f,  30,   0.8f,  0},
            {Triangle, 1040,         1760,                0,     0.06f, 0.005f,  45,   0.25f, 0}}},
        {"brick break", kPeak, {
            {Noise,    kNoPitch,     kNoPitch,            0,     0.22f, 0.001f,  18,   0.6f,  0.55f},
            {Square,   340,          120,                 0,     0.16f, 0.005f,  22,   0.3f,  0.6f},
            {Sine,     1600,         1500,                0.01f, 0.08f, 0.005f,  40,   0.2f,  0}}},
        {"explosion", kPeak, {
            {Noise,    kNoPitch,     kNoPitch,            0,     0.8f,  0.004f,  5,    0.9f,  0.85f},
            {Sine,     110,          38,                  0,     0.7f,  0.003f,  5,    0.8f,  0}}},
        {"item", kPeak, {
            {Triangle, NoteHz(76),   NoteHz(76),          0,     0.09f, 0.005f,  10,   0.5f,  0},
            {Triangle, NoteHz(79),   NoteHz(79),          0.08f, 0.09f, 0.005f,  10,   0.5f,  0},
            {Triangle, NoteHz(84),   NoteHz(84),          0.16f, 0.16f, 0.005f,  8,    0.55f, 0}}},
        {"bomb", kPeak, {
            {Noise,    kNoPitch,     kNoPitch,            0,     1.3f,  0.01f,   2.6f, 0.9f,  0.93f},
            {Sine,     70,           28,                  0,     1.2f,  0.005f,  2.5f, 1.0f,  0},
            {Saw,      180,          45,                  0,     0.5f,  0.005f,  6,    0.3f,  0.8f}}},
        // Four falling notes over their lower octave.
        {"game over", kPeak, Phrase({69, 65, 62, 57}, 0.28f, 0.3f, 0.8f, {
            // wave    transpose glide   attack  decay gain   low-pass
            {Square,   0,        0.985f, 0.01f,  3,    0.35f, 0.7f},
            {Sine,     -12,      1.0f,   0.01f,  3,    0.4f,  0}})},
        // The major chord rising over its lower octave.
        {"new record", kPeak, Phrase({72, 76, 79, 84, 88}, 0.11f, 0.14f, 0.6f, {
            {Triangle, 0,        1.0f,   0.004f, 4,    0.5f,  0},
            {Square,   -12,      1.0f,   0.004f, 6,    0.15f, 0.6f}})},
        // An enemy's laser leaving the muzzle: short and soft, it is heard many times a second.
        {"shot", kFrequentPeak, {
            {Square,   1250,         520,                 0,     0.09f, 0.002f,  28,   0.35f, 0.55f},
            {Sine,     2500,         1100,                0,     0.06f, 0.005f,  45,   0.2f,  0}}},
        // A brick taking a hit and standing: a dry glassy tick.
        {"hit", kHitPeak, {
            {Triangle, 1320,         990,                 0,     0.06f, 0.001f,  55,   0.6f,  0},
            {Noise,    kNoPitch,     kNoPitch,            0,     0.02f, 0.0005f, 160,  0.18f, 0.3f}}},
        // A laser bouncing off the bar: a bright upward pluck, a fifth over its root.
        {"bar hit", kPeak, {
            {Sine,     NoteHz(81),   NoteHz(81) * 1.06f,  0,     0.16f, 0.002f,  18,   0.6f,  0},
            {Sine,     NoteHz(88),   NoteHz(88) * 1.06f,  0,     0.12f, 0.002f,  26,   0.3f,  0},
            {Triangle, NoteHz(69),   NoteHz(69),          0,     0.1f,  0.005f,  30,   0.25f, 0}}},
        // An enemy bursting: a crunchy noise hit over a falling growl and a low thump.
        {"enemy death", kPeak, {
            {Noise,    kNoPitch,     kNoPitch,            0,     0.4f,  0.001f,  9,    0.7f,  0.7f},
            {Square,   520,          70,                  0,     0.34f, 0.005f,  9,    0.35f, 0.75f},
            {Sine,     140,          45,                  0,     0.3f,  0.002f,  10,   0.7f,  0}}},
        // A turret's beam: a rising zap with a buzzing edge.
        {"turret", kPeak, {
            {Saw,      240,          1900,                0,     0.26f, 0.004f,  7,    0.45f, 0.5f},
            {Square,   480,          3800,                0,     0.22f, 0.005f,  9,    0.15f, 0.7f}}},
        // The bar's modules firing a pair: a tiny high blip.
        {"module shot", kFrequentPeak, {
            {Square,   2600,         1700,                0,     0.05f, 0.001f,  50,   0.3f,  0.4f},
            {Sine,     3400,         2600,                0,     0.04f, 0.005f,  60,   0.2f,  0}}},
    };
    // clang-format on
    return recipes;
}

const Recipe* FindRecipe(std::string_view name)
{
    for (const Recipe& recipe : Recipes())
    {
        if (recipe.name == name)
        {
            return &recipe;
        }
    }
    return nullptr;
}

} // namespace

const std::vector<const char*>& SoundSynth::EffectNames()
{
    static const std::vector<const char*> names = []
    {
        std::vector<const char*> list;
        for (const Recipe& recipe : Recipes())
        {
            list.push_back(recipe.name);
        }
        return list;
    }();
    return names;
}

AudioClip SoundSynth::BuildEffect(const char* name)
{
    const Recipe* recipe = FindRecipe(name);
    if (recipe == nullptr)
    {
        return AudioClip(name, {});
    }
    std::vector<float> samples =
        Mix(recipe->voices, 0x9E3779B9u ^ static_cast<std::uint32_t>(std::strlen(name)));
    Normalise(samples, recipe->peak);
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

// Writes the bars as one list of voices at absolute times, then mixes them in a single pass. A
// voice must end within the 8 s, because the resize at the end would cut it off without a fade.
AudioClip SoundSynth::BuildMusic()
{
    constexpr float kBeat = 0.5f; // 120 beats a minute
    constexpr int kBars = 4;
    // Root notes (MIDI) and chord tones of A minor, F, C, G.
    const int roots[kBars] = {45, 41, 48, 43};
    // The C chord is stored with its G at the bottom (55, 60, 64), which keeps its notes close to
    // those of the chords around it.
    const int chords[kBars][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};

    std::vector<Voice> voices;
    for (int bar = 0; bar < kBars; ++bar)
    {
        // Four beats of 0.5 s make a bar, so the bars start at 0, 2, 4 and 6 s.
        const float barStart = bar * 4 * kBeat;
        // Bass: eighth notes on the root, the off-beats an octave up.
        for (int e = 0; e < 8; ++e)
        {
            // In the first bar this alternates 45 and 57, that is 110 and 220 Hz.
            const int note = roots[bar] + (e % 2 == 1 ? 12 : 0);
            // Each note fills its 0.25 s slot exactly. Its decay alone would leave about 0.29 of
            // the level at the end, so the release in AddVoice is what prevents a click between
            // notes.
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
        // The eight-step pattern runs twice per bar, in slots of 0.125 s. It indexes the chord, so
        // its entries must stay within 0 to 2.
        for (int s = 0; s < 16; ++s)
        {
            // In the first bar step 2 picks chord tone 64 and plays note 76.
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
            // The slow 0.25 s attack makes the chord swell in. After 2 s the decay has only
            // reached e^-0.8, about 0.45, so the closing release does the rest before the next
            // bar's chord enters.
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
            // The fast drop from 150 to 45 Hz makes the sine sound like a drum stroke instead of a
            // note.
            voices.push_back({.wave = Wave::Sine,
                              .startHz = 150,
                              .endHz = 45,
                              .start = barStart + b * kBeat,
                              .length = 0.18f,
                              .attack = 0.001f,
                              .decay = 18,
                              .gain = 0.55f});
            // Sounds 0.25 s after the kick. The last one starts at 7.75 s and ends at 7.8 s,
            // inside the loop.
            voices.push_back({.wave = Wave::Noise,
                              .start = barStart + b * kBeat + kBeat / 2,
                              .length = 0.05f,
                              .attack = 0.001f,
                              .decay = 70,
                              .gain = 0.12f});
        }
    }
    std::vector<float> samples = Mix(voices, 0x51A5EEDu);
    // Sets the length to 4 * 4 * 0.5 = 8 s, whatever sample the last voice ends on, so the loop
    // repeats on the beat.
    samples.resize(static_cast<std::size_t>(kBars * 4 * kBeat * AudioClip::kSampleRate), 0.0f);
    // Peaks below the 0.85 of most effects, leaving them room over the music.
    Normalise(samples, 0.7f);
    return AudioClip(kMusicName, samples);
}

} // namespace pv
