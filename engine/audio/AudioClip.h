#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pv
{

/// A named sound held as mono 16-bit PCM. Clips are made by code (SoundSynth) and handed to the AudioService,
/// which uploads them to the mixer when a device is open.
class AudioClip
{
public:
    /// Sample rate of every clip, in Hz.
    static constexpr int kSampleRate = 44100;

    AudioClip() = default;
    /// A clip from samples in [-1, 1]; values outside are clamped.
    AudioClip(std::string name, const std::vector<float>& samples);

    /// Name the clip is found by ("click", "laser", ...).
    const std::string& Name() const { return m_name; }
    /// Mono samples.
    const std::vector<std::int16_t>& Samples() const { return m_samples; }
    /// Length in seconds.
    float Duration() const { return static_cast<float>(m_samples.size()) / kSampleRate; }
    /// Largest absolute sample, 0..1.
    float Peak() const;
    /// The clip as a RIFF/WAVE file image (mono, 16-bit, kSampleRate), the form the mixer loads from memory.
    std::vector<std::uint8_t> ToWav() const;

private:
    std::string m_name;
    std::vector<std::int16_t> m_samples;
};

} // namespace pv
