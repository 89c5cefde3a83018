#pragma once
// Arbitrary-precision integers of the game: scores, per-kind points, the all-game totals and bomb counts.
// GMP's C++ class serves them; this header gives the type one name and the few conversions the game needs.

#include <gmpxx.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

/// Arbitrary-precision signed integer (construction from integers, comparison, + - * /, ++, decimal text).
using BigInt = mpz_class;

namespace BigIntText
{
/// Decimal text of a value, with a leading '-' when negative ("0" for zero).
inline std::string ToDecimal(const BigInt& value)
{
    return value.get_str(10);
}

/// Parses an optionally signed decimal integer; nullopt for empty text or any other character.
inline std::optional<BigInt> FromDecimal(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
    // GMP rejects a leading '+', so it is dropped here.
    BigInt result;
    result.set_str(std::string(text.substr(text[0] == '+' ? 1 : 0)), 10);
    return result;
}
} // namespace BigIntText

/// A 64-bit value as a BigInt. GMP's C++ class takes `long`, which is 32 bits wide on some targets
/// (WebAssembly), so a value outside 32 bits is put together from two 32-bit halves on every target.
inline BigInt MakeBigInt(std::int64_t value)
{
    if (value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max())
        return BigInt(static_cast<long>(value));
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    BigInt result(static_cast<unsigned long>(magnitude >> 32));
    result <<= 32;
    result += static_cast<unsigned long>(magnitude & 0xFFFFFFFFu);
    if (value < 0)
        result = -result;
    return result;
}

/// Compares a BigInt with a 64-bit value: below 0, 0 or above 0 as a is less, equal or greater. No temporary
/// BigInt where `long` holds the value (every value on 64-bit targets).
inline int CompareBigInt(const BigInt& a, std::int64_t b)
{
    if (b >= std::numeric_limits<long>::min() && b <= std::numeric_limits<long>::max())
        return cmp(a, static_cast<long>(b));
    return cmp(a, MakeBigInt(b));
}

/// The value as a 32-bit signed integer, or nullopt when it lies outside that type.
inline std::optional<std::int32_t> BigIntToInt32(const BigInt& value)
{
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value.get_si());
}

/// The value as a 64-bit signed integer, or nullopt when it lies outside that type (read in 32-bit
/// halves, as MakeBigInt builds it).
inline std::optional<std::int64_t> BigIntToInt64(const BigInt& value)
{
    static const BigInt min = MakeBigInt(std::numeric_limits<std::int64_t>::min());
    static const BigInt max = MakeBigInt(std::numeric_limits<std::int64_t>::max());
    if (value < min || value > max)
        return std::nullopt;
    const BigInt magnitude = abs(value);
    const BigInt high = magnitude >> 32;
    const BigInt low = magnitude - (high << 32);
    const std::uint64_t bits = static_cast<std::uint64_t>(high.get_ui()) << 32 | low.get_ui();
    return static_cast<std::int64_t>(value < 0 ? 0 - bits : bits);
}
