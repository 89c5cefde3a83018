/*
 * Checks that FloatFromChars and its counterpart FloatFromCharsByStrtod both parse numbers by the
 * rules of std::from_chars. One table of cases runs through a shared template, for double and for
 * float, so that the two functions are held to identical results. Each case fixes the characters
 * taken, the error code and the value, and a failed parse must leave the caller's variable as it
 * was.
 */
#include "engine/core/FloatChars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace
{

// One input with its expected outcome. The parsers get the text as a begin and end pointer, so its
// length sets the limit and not a terminating zero.
struct Case
{
    std::string_view text;
    std::size_t consumed; ///< characters the number takes
    std::errc error;
    double value; ///< when parsed (NaN: expect NaN); the value stays 42 when not
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A value-initialised errc is zero, which is how from_chars reports success.
constexpr std::errc kOk{};
constexpr std::errc kBad = std::errc::invalid_argument;
constexpr std::errc kRange = std::errc::result_out_of_range;

// Several cases are ones where strtod alone would answer differently: it accepts a leading plus or
// space and reads hexadecimal, whereas here "+1" and " 1" are refused and "0x1p3" stops after the
// 0. An exponent without digits is not part of the number, so "1e" takes one character. 1e400 and
// 1e-400 are out of range even for double, so the table serves both types.
const Case kCases[] = {
    {"0", 1, kOk, 0.0},          {"1.5", 3, kOk, 1.5},        {"-0.25", 5, kOk, -0.25},
    {".5", 2, kOk, 0.5},         {"5.", 2, kOk, 5.0},         {"1e3", 3, kOk, 1000.0},
    {"2.5E-2", 6, kOk, 0.025},   {"1e", 1, kOk, 1.0},         {"12abc", 2, kOk, 12.0},
    {"3.0 ", 3, kOk, 3.0},       {"inf", 3, kOk, kInf},       {"-infinity", 9, kOk, -kInf},
    {"nan", 3, kOk, kNaN},       {"0x1p3", 1, kOk, 0.0},      {"-0x10", 2, kOk, -0.0},
    {"", 0, kBad, 42.0},         {"-", 0, kBad, 42.0},        {"+1", 0, kBad, 42.0},
    {" 1", 0, kBad, 42.0},       {"abc", 0, kBad, 42.0},      {"1e400", 5, kRange, 42.0},
    {"-1e400", 6, kRange, 42.0}, {"1e-400", 6, kRange, 42.0},
};

template <class Real, class Parse>
void ExpectCases(const char* what, Parse parse)
{
    for (const Case& c : kCases)
    {
        // No case parses to 42, so finding it afterwards proves that nothing was written.
        Real value = 42;
        const auto [ptr, ec] = parse(c.text.data(), c.text.data() + c.text.size(), value);
        const std::string label = std::string(what) + " \"" + std::string(c.text) + "\"";
        EXPECT_EQ(ec, c.error) << label;
        // A number out of range is still consumed, so "1e400" moves the pointer by 5. Text that is
        // no number leaves the pointer at the start.
        if (c.error != kBad)
        {
            EXPECT_EQ(static_cast<std::size_t>(ptr - c.text.data()), c.consumed) << label;
        }
        else
        {
            EXPECT_EQ(ptr, c.text.data()) << label;
        }
        // NaN is not equal to itself, so an ordinary comparison could not succeed.
        if (std::isnan(c.value))
        {
            EXPECT_TRUE(std::isnan(value)) << label;
        }
        else
        {
            // The expected value is narrowed to the tested type first: 0.025 as a float differs
            // from 0.025 as a double.
            EXPECT_EQ(value, static_cast<Real>(c.value)) << label;
        }
    }
}

TEST(FloatChars, ParsesLikeFromCharsOnEveryPlatform)
{
    ExpectCases<double>("double",
                        [](const char* f, const char* l, double& v) { return pv::FloatFromChars(f, l, v); });
    ExpectCases<float>("float",
                       [](const char* f, const char* l, float& v) { return pv::FloatFromChars(f, l, v); });
}

TEST(FloatChars, TheCLibraryPathMatchesTheStandardOne)
{
    ExpectCases<double>("double", [](const char* f, const char* l, double& v)
                        { return pv::detail::FloatFromCharsByStrtod(f, l, v); });
    ExpectCases<float>("float", [](const char* f, const char* l, float& v)
                       { return pv::detail::FloatFromCharsByStrtod(f, l, v); });
    // Beyond float but within double.
    float f = 42.0f;
    // The largest float is about 3.4e38, so 1e39 has to be refused for float although a double
    // could hold it. The shared table cannot express this, as its cases must hold for both types.
    const std::string_view big = "1e39";
    EXPECT_EQ(pv::detail::FloatFromCharsByStrtod(big.data(), big.data() + big.size(), f).ec, kRange);
    EXPECT_EQ(f, 42.0f);
}

} // namespace
