#pragma once
// The sum of every sound that plays, as the audio device hears it. Effect clips play once on a fixed number
// of voices and the music loops on a voice of its own; the sum is scaled by a master gain that leaves
// headroom, and a peak limiter on it (instant attack, smooth release) keeps every output sample below full
// scale, so a loud moment gets a little quieter instead of clipping. Starting a sound takes a free voice and
// allocates nothing.
//
// Threads: Mix runs on the audio device's thread; every other call comes from the main thread. A mutex guards
// the voices (held only while a sound starts or stops, or while a buffer is mixed). A clip handed to Play or
// SetMusic must stay alive while it plays (the audio service keeps every clip in its table and stops a clip's
// voices before it replaces that clip).

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pv
{

class AudioClip;

class AudioMixer
{
public:
    /// Factor on the sum before the limiter: about 3 dB of headroom.
    static constexpr float kMasterGain = 0.7f;
    /// The limiter's ceiling, of full scale (about -1 dBFS): no output sample reaches beyond it.
    static constexpr float kCeiling = 0.89f;
    /// Seconds the limiter takes to give back about two thirds of a gain reduction.
    static constexpr float kReleaseSeconds = 0.08f;

    /// A mixer with voices for that many overlapping effect clips (at least 1), at the clips' sample rate.
    explicit AudioMixer(int voices);

    /// Starts a clip once at gain 0..1 on a free voice; false (nothing starts) when every voice is busy or
    /// the clip is empty.
    bool Play(const AudioClip& clip, float gain);
    /// Starts a clip as the looping music from its beginning, replacing the music that runs (null: none).
    void SetMusic(const AudioClip* clip, float gain);
    /// The music's gain 0..1 at once, without restarting it (0 silences it while it goes on).
    void SetMusicGain(float gain);
    /// Ends every voice that plays the clip (and the music when it is that clip).
    void Stop(const AudioClip& clip);
    /// Ends every sound.
    void StopAll();

    /// Mixes the next frames into interleaved 16-bit output of that many channels (1 or more; every
    /// channel carries the same mono sum).
    void Mix(std::int16_t* out, int frames, int channels);

    /// Effect voices playing now.
    int ActiveVoices() const;
    /// Frames into the music loop the next mixed frame will play (0 without music).
    std::size_t MusicPosition() const;
    /// The limiter's gain now (1: not limiting).
    float LimiterGain() const;

private:
    struct Voice
    {
        const AudioClip* clip = nullptr;
        const std::int16_t* samples = nullptr;
        std::size_t length = 0;
        std::size_t position = 0;
        float gain = 0.0f;
    };
    /// Frames mixed at once into the scratch sum.
    static constexpr int kBlockFrames = 1024;

    void SumVoices(int frames);
    void SumMusic(int frames);
    void Limit(std::int16_t* out, int frames, int channels);

    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
    Voice m_music;
    float m_envelope = 1.0f;
    float m_release = 0.0f;
    std::array<float, kBlockFrames> m_sum{};
};

} // namespace pv
