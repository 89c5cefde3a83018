/*
 * Collects one hash per drawing call and compares each with the entry at the same position in the
 * previous frame's list. Begin makes the object the active one and adds the output's state, Add
 * takes the calls, and End gives the verdict and swaps the lists. ActiveFor finds a digest only
 * between Begin and End.
 */
#include "engine/render/FrameDigest.h"

#include <cstring>

namespace pv
{

namespace
{
constexpr std::uint64_t kSeed = 0x243F6A8885A308D3ull;
constexpr std::size_t kExpectedCalls = 4096;

std::uint64_t RotateLeft(std::uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}
} // namespace

FrameDigest::FrameDigest()
{
    m_previous.reserve(kExpectedCalls);
    m_current.reserve(kExpectedCalls);
}

std::uint64_t FrameDigest::Mix(std::uint64_t hash, std::uint64_t value)
{
    hash ^= value * 0x87C37B91114253D5ull;
    hash = RotateLeft(hash, 27) * 0x4CF5AD432745937Full;
    return hash ^ (hash >> 29);
}

std::uint64_t FrameDigest::MixBytes(std::uint64_t hash, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        hash = Mix(hash, word);
    }
    if (at < size)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, size - at);
        // The tail is 1 to 7 bytes, so its length fits the top byte on little-endian machines: 11
        // bytes give one full word, then 3 bytes tagged with 3.
        hash = Mix(hash, word ^ (static_cast<std::uint64_t>(size - at) << 56));
    }
    return Mix(hash, size);
}

FrameDigest* FrameDigest::ActiveFor(SDL_Renderer* renderer)
{
    FrameDigest* active = s_active;
    if (active == nullptr || active->m_renderer != renderer || SDL_GetRenderTarget(renderer) != nullptr)
    {
        return nullptr;
    }
    return active;
}

void FrameDigest::Begin(SDL_Renderer* renderer, Pass pass)
{
    m_renderer = renderer;
    m_pass = pass;
    m_current.clear();
    // A texture destroyed since the last frame may have left its address to another one.
    m_differs = m_forgotten || s_texturesDestroyed != m_texturesDestroyedAtEnd;
    m_forgotten = false;
    s_active = this;
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    // Casting h to 32 bits first keeps a negative value from spreading into the half that holds w.
    std::uint64_t hash = Mix(kSeed, (static_cast<std::uint64_t>(w) << 32) | static_cast<std::uint32_t>(h));
    hash = MixValue(hash, viewport);
    hash = MixValue(hash, scaleX);
    Add(MixValue(hash, scaleY));
}

void FrameDigest::Add(std::uint64_t hash)
{
    // After the first difference comparing stops, but hashes are still stored, because the next
    // frame is compared with this list.
    const std::size_t index = m_current.size();
    if (!m_differs && (index >= m_previous.size() || m_previous[index] != hash))
    {
        m_differs = true;
    }
    m_current.push_back(hash);
}

// The size check catches a frame that stops early: 3 calls matching the first 3 of 5 never set
// m_differs.
bool FrameDigest::End()
{
    s_active = nullptr;
    // A texture destroyed while the frame was drawn counts as well.
    const bool repeat = !m_differs && m_current.size() == m_previous.size() &&
                        s_texturesDestroyed == m_texturesDestroyedAtEnd;
    m_previous.swap(m_current);
    m_current.clear();
    m_texturesDestroyedAtEnd = s_texturesDestroyed;
    m_lastWasRepeat = repeat;
    return repeat;
}

void FrameDigest::Forget()
{
    // Takes effect at the next Begin, not in a frame already under way.
    m_forgotten = true;
    m_lastWasRepeat = false;
}

} // namespace pv
