#pragma once

#include <cstdint>

namespace pv
{

/// The engine's one seeded random generator (xoshiro256**, seeded through splitmix64), identical on every
/// platform for a given seed. Integer draws exclude the upper bound; float draws include both bounds.
class Random
{
public:
    /// A generator seeded with seed.
    explicit Random(std::uint64_t seed = 1) { SetSeed(seed); }

    /// Restarts the sequence from a seed.
    void SetSeed(std::uint64_t seed);
    /// Uniform integer in [min, max); returns min when max <= min.
    int Range(int min, int max);
    /// Uniform float in [min, max] (both bounds reachable); min when max == min, order-insensitive.
    float Range(float min, float max);
    /// Uniform float in [0, 1].
    float Value();
    /// Next raw 64-bit value.
    std::uint64_t NextU64();

private:
    std::uint64_t Below(std::uint64_t span);
    std::uint64_t m_state[4] = {};
};

} // namespace pv
