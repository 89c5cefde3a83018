#pragma once
// A number kept in memory shifted by the run's guard offset for its type, so that a memory scanner looking
// for the value shown on screen does not find it. The stored word is value + offset; a read subtracts the
// offset. Integer words wrap in their type's width (two's complement), so every value of the type reads back
// exactly. Floating-point words use plain float/double arithmetic: whole numbers read back exactly, fractions
// may lose their last bits.

#include "client/core/BigInt.h"

#include <concepts>
#include <cstdint>
#include <random>
#include <type_traits>

/// The eight per-run guard offsets, drawn once in this order from one clock-seeded generator.
struct GuardOffsetSet
{
    std::uint8_t bt = 0;  ///< 8-bit unsigned offset
    std::int32_t i = 0;   ///< 32-bit signed offset
    float f = 0.0f;       ///< float offset (a whole number)
    std::int16_t s = 0;   ///< 16-bit signed offset
    std::uint16_t us = 0; ///< 16-bit unsigned offset
    double d = 0.0;       ///< double offset (a whole number)
    std::int64_t l = 0;   ///< 64-bit signed offset
    BigInt bi;            ///< arbitrary-precision offset
};

/// The run's offsets; the first call draws them (from RunGuardRandom()), later calls return the same values.
const GuardOffsetSet& RunGuardOffsets();

/// The generator the offsets were drawn from, seeded from the clock on first use.
std::mt19937& RunGuardRandom();

namespace guard_detail
{
template <typename T>
T OffsetOf();
template <>
inline std::uint8_t OffsetOf<std::uint8_t>()
{
    return RunGuardOffsets().bt;
}
template <>
inline std::int32_t OffsetOf<std::int32_t>()
{
    return RunGuardOffsets().i;
}
template <>
inline float OffsetOf<float>()
{
    return RunGuardOffsets().f;
}
template <>
inline std::int16_t OffsetOf<std::int16_t>()
{
    return RunGuardOffsets().s;
}
template <>
inline std::uint16_t OffsetOf<std::uint16_t>()
{
    return RunGuardOffsets().us;
}
template <>
inline double OffsetOf<double>()
{
    return RunGuardOffsets().d;
}
template <>
inline std::int64_t OffsetOf<std::int64_t>()
{
    return RunGuardOffsets().l;
}

template <typename T>
constexpr T WrapAdd(T a, T b)
{
    if constexpr (std::is_integral_v<T>)
    {
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
    }
    else
        return a + b;
}

template <typename T>
constexpr T WrapSub(T a, T b)
{
    if constexpr (std::is_integral_v<T>)
    {
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
    }
    else
        return a - b;
}
} // namespace guard_detail

/// Guarded field of type T (uint8, int16, uint16, int32, int64, float, double). Reads and writes like a T.
template <typename T>
class GuardedField
{
public:
    /// A new field stores the bare offset and so reads 0.
    GuardedField() : m_value(guard_detail::OffsetOf<T>()) {}
    /// Stores the bare offset first, then the value.
    GuardedField(T value) : GuardedField() { Set(value); }
    GuardedField(const GuardedField&) = default;
    GuardedField& operator=(const GuardedField&) = default;

    /// The plain value: stored word minus the offset.
    T Get() const { return guard_detail::WrapSub(m_value, guard_detail::OffsetOf<T>()); }
    /// Stores value plus the offset.
    void Set(T value) { m_value = guard_detail::WrapAdd(value, guard_detail::OffsetOf<T>()); }

    operator T() const { return Get(); }
    GuardedField& operator=(T value)
    {
        Set(value);
        return *this;
    }
    /// Adds in the type's width (integers wrap).
    GuardedField& operator+=(T delta)
    {
        Set(guard_detail::WrapAdd(Get(), delta));
        return *this;
    }
    /// Subtracts in the type's width (integers wrap).
    GuardedField& operator-=(T delta)
    {
        Set(guard_detail::WrapSub(Get(), delta));
        return *this;
    }
    GuardedField& operator++() { return *this += T(1); }
    GuardedField& operator--() { return *this -= T(1); }

    /// The word held in memory (value + offset); for tests and diagnostics.
    T StoredWord() const { return m_value; }

private:
    T m_value;
};
