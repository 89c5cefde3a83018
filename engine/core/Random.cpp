/*
 * Expands one seed into four state words and derives every kind of draw from the same 64-bit
 * stream. Bounded integers and floats both go through Below, which may use more than one raw value
 * per draw, so adding or reordering draws changes all later results.
 */
#include "engine/core/Random.h"

#include <cstdint>

namespace pv
{

namespace
{
std::uint64_t SplitMix(std::uint64_t& x)
{
    // Advances the caller's x, so four calls in a row give four different words and the state can
    // never be all zero, where the generator would stick.
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k)
{
    // Valid for k from 1 to 63; 0 would shift by 64, which is undefined.
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::SetSeed(std::uint64_t seed)
{
    std::uint64_t x = seed;
    for (std::uint64_t& s : m_state)
    {
        s = SplitMix(x);
    }
}

std::uint64_t Random::NextU64()
{
    const std::uint64_t result = Rotl(m_state[1] * 5, 7) * 9;
    const std::uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = Rotl(m_state[3], 45);
    return result;
}

// The span must not be zero. For span 10 the remainder is 6, so the six highest raw values are
// redrawn.
std::uint64_t Random::Below(std::uint64_t span)
{
    // Rejection sampling: drop the top partial bucket so every value is equally likely.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span + 1) % span;
    std::uint64_t r;
    do
    {
        r = NextU64();
    } while (r > limit);
    return r % span;
}

int Random::Range(int min, int max)
{
    if (max <= min)
    {
        return min;
    }
    // Widened first because max - min can overflow int, as with INT_MIN and INT_MAX.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(Below(span)));
}

float Random::Value()
{
    // One of 2^24 + 1 evenly spaced values from 0 to 1, both ends included.
    constexpr std::uint64_t kSteps = std::uint64_t{1} << 24;
    return static_cast<float>(static_cast<double>(Below(kSteps + 1)) / static_cast<double>(kSteps));
}

float Random::Range(float min, float max)
{
    // Returns without a draw, so the sequence does not advance.
    if (max == min)
    {
        return min;
    }
    const float t = Value();
    const float result = min + (max - min) * t;
    // Guard against rounding past the bounds.
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    return result < lo ? lo : (result > hi ? hi : result);
}

} // namespace pv
