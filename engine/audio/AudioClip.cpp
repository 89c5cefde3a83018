/*
 * Converts float samples to 16-bit ones once, at construction, and serves them as a peak level or
 * as a WAV image in memory. ToWav builds the header field by field with the Put helpers, which
 * append bytes in little-endian order whatever the host's own order is.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pv
{

AudioClip::AudioClip(std::string name, const std::vector<float>& samples) : m_name(std::move(name))
{
    m_samples.reserve(samples.size());
    for (const float s : samples)
    {
        const float clamped = std::clamp(s, -1.0f, 1.0f);
        // Scaling by 32767 keeps the range symmetric, so -32768 does not occur; 0.5 becomes 16384
        // after rounding.
        m_samples.push_back(static_cast<std::int16_t>(std::lround(clamped * 32767.0f)));
    }
}

float AudioClip::Peak() const
{
    int peak = 0;
    for (const std::int16_t s : m_samples)
    {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return static_cast<float>(peak) / 32767.0f;
}

namespace
{

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        // Lowest byte first: 44100 is 0xAC44 and goes out as 44 AC 00 00.
        out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::vector<std::uint8_t> AudioClip::ToWav() const
{
    const auto dataBytes = static_cast<std::uint32_t>(m_samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the first 8 bytes of the 44-byte header. One second of sound has
    // 88200 data bytes, so 88236 is written here.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, 1); // mono
    PutU32(out, kSampleRate);
    PutU32(out, kSampleRate * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (const std::int16_t s : m_samples)
    {
        PutU16(out, static_cast<std::uint16_t>(s));
    }
    return out;
}

} // namespace pv
