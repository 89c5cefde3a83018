/*
 * Adds the playing clips into a float block and turns that into interleaved 16-bit output. Mix
 * takes the output in blocks: SumVoices and SumMusic add into m_sum and advance their positions,
 * then Limit scales the sum and writes it. The public calls change or read the voices under
 * m_mutex; the private steps take no lock and rely on Mix holding it. A slot whose clip is null is
 * free, and a used slot only borrows the clip's samples.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace pv
{

namespace
{

constexpr float kSampleScale = 1.0f / 32768.0f;

} // namespace

// m_release is the share of the remaining gap the limiter closes per sample: 1 - exp(-1 / 3528),
// about 0.00028. After 3528 samples (0.08 s) about 37% of the gap is left.
AudioMixer::AudioMixer(int voices)
    : m_voices(static_cast<std::size_t>(std::max(1, voices))),
      m_release(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(AudioClip::kSampleRate))))
{
}

bool AudioMixer::Play(const AudioClip& clip, float gain)
{
    if (clip.Samples().empty())
    {
        return false;
    }
    const std::lock_guard lock(m_mutex);
    // A running sound is not cut off to make room; the new one is refused when no slot is free.
    const auto free = std::find_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return !v.clip; });
    if (free == m_voices.end())
    {
        return false;
    }
    *free = Voice{&clip, clip.Samples().data(), clip.Samples().size(), 0, std::clamp(gain, 0.0f, 1.0f)};
    return true;
}

void AudioMixer::SetMusic(const AudioClip* clip, float gain)
{
    const std::lock_guard lock(m_mutex);
    // An empty clip must not become the music: SumMusic reads a sample before it compares the
    // position with the length.
    if (clip == nullptr || clip->Samples().empty())
    {
        m_music = Voice{};
        return;
    }
    m_music = Voice{clip, clip->Samples().data(), clip->Samples().size(), 0, std::clamp(gain, 0.0f, 1.0f)};
}

void AudioMixer::SetMusicGain(float gain)
{
    const std::lock_guard lock(m_mutex);
    m_music.gain = std::clamp(gain, 0.0f, 1.0f);
}

void AudioMixer::Stop(const AudioClip& clip)
{
    const std::lock_guard lock(m_mutex);
    for (Voice& voice : m_voices)
    {
        // Matched by address, not by name. One clip may hold several voices, so the search goes on
        // after a hit.
        if (voice.clip == &clip)
        {
            voice = Voice{};
        }
    }
    if (m_music.clip == &clip)
    {
        m_music = Voice{};
    }
}

void AudioMixer::StopAll()
{
    const std::lock_guard lock(m_mutex);
    std::fill(m_voices.begin(), m_voices.end(), Voice{});
    m_music = Voice{};
}

void AudioMixer::Mix(std::int16_t* out, int frames, int channels)
{
    channels = std::max(1, channels);
    const std::lock_guard lock(m_mutex);
    while (frames > 0)
    {
        // m_sum holds kBlockFrames entries, so longer requests are split: 2500 frames are mixed as
        // 1024, 1024 and 452.
        const int block = std::min(frames, kBlockFrames);
        std::fill_n(m_sum.begin(), block, 0.0f);
        SumVoices(block);
        SumMusic(block);
        Limit(out, block, channels);
        out += static_cast<std::ptrdiff_t>(block) * channels;
        frames -= block;
    }
}

void AudioMixer::SumVoices(int frames)
{
    for (Voice& voice : m_voices)
    {
        if (!voice.clip)
        {
            continue;
        }
        const std::size_t left = voice.length - voice.position;
        // A clip that ends inside the block adds only what it has left, and its slot is freed at
        // once below.
        const int count = static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(frames)));
        const std::int16_t* in = voice.samples + voice.position;
        const float gain = voice.gain * kSampleScale;
        for (int i = 0; i < count; ++i)
        {
            m_sum[static_cast<std::size_t>(i)] += static_cast<float>(in[i]) * gain;
        }
        voice.position += static_cast<std::size_t>(count);
        if (voice.position >= voice.length)
        {
            voice = Voice{};
        }
    }
}

void AudioMixer::SumMusic(int frames)
{
    if (!m_music.clip)
    {
        return;
    }
    // The loop goes on also while its gain is 0: switched on again, it plays on from where it has got to.
    const float gain = m_music.gain * kSampleScale;
    for (int i = 0; i < frames; ++i)
    {
        m_sum[static_cast<std::size_t>(i)] += static_cast<float>(m_music.samples[m_music.position]) * gain;
        // Wrapping inside the loop lets the music repeat without a gap in the middle of a block,
        // and keeps the position below the length.
        if (++m_music.position == m_music.length)
        {
            m_music.position = 0;
        }
    }
}

void AudioMixer::Limit(std::int16_t* out, int frames, int channels)
{
    for (int i = 0; i < frames; ++i)
    {
        const float x = m_sum[static_cast<std::size_t>(i)] * kMasterGain;
        const float peak = std::abs(x);
        // A sum of 2.0 becomes 1.4 after the master gain, so the target is 0.89 / 1.4, about
        // 0.636, and the sample leaves at 0.89. The envelope carries over between blocks and
        // calls, so the release runs on smoothly.
        const float target = peak > kCeiling ? kCeiling / peak : 1.0f;
        // Down at once, up slowly: the gain never lets a sample past the ceiling.
        m_envelope = target < m_envelope ? target : m_envelope + (target - m_envelope) * m_release;
        // The clamp catches what float rounding may leave just above the ceiling.
        const float y = std::clamp(x * m_envelope, -kCeiling, kCeiling);
        const auto sample = static_cast<std::int16_t>(std::lround(y * 32767.0f));
        for (int c = 0; c < channels; ++c)
        {
            *out++ = sample;
        }
    }
}

int AudioMixer::ActiveVoices() const
{
    const std::lock_guard lock(m_mutex);
    // The music has its own slot and is not counted.
    return static_cast<int>(
        std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.clip; }));
}

std::size_t AudioMixer::MusicPosition() const
{
    const std::lock_guard lock(m_mutex);
    return m_music.position;
}

float AudioMixer::LimiterGain() const
{
    const std::lock_guard lock(m_mutex);
    return m_envelope;
}

} // namespace pv
