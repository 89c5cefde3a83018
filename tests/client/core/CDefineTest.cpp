/*
 * Checks CDefine's static helpers and shared fields: percentages, position conversion, integer
 * parsing, angles, rounding, plane geometry, byte writing, the settings registry and the service
 * addresses, together with the BigInt conversions. The tests call CDefine directly and start no
 * engine. Some of what they touch is static and outlives a test, such as lLogger, v3Temp and the
 * addresses. The tests that change lLogger or the addresses therefore set them back at their end,
 * and the first test depends on running before lLogger is written.
 */
#include "client/core/CDefine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

namespace
{
TEST(CDefine, LoggerReadsZeroBeforeTheDeviceFactsSetIt)
{
    // Runs first in this file: nothing has written lLogger yet in this process.
    EXPECT_EQ(CDefine::lLogger.Get(), 0);
    // Zero is held as 0 + ANTI_CHEAT_L, so a stored word equal to the offset is what a correct
    // initial zero looks like. A raw zero word would read back as minus the offset.
    EXPECT_EQ(CDefine::lLogger.StoredWord(), CDefine::ANTI_CHEAT_L);
    CDefine::lLogger = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(static_cast<std::int64_t>(CDefine::lLogger), std::numeric_limits<std::int64_t>::max());
    EXPECT_NE(CDefine::lLogger.StoredWord(), std::numeric_limits<std::int64_t>::max());
    // The field is static, so the maximum would otherwise stay in place for the tests that follow.
    CDefine::lLogger = 0;
}

TEST(CDefine, CalPercentFollowsTheClampRules)
{
    // The first argument is the whole and the second the part, so (3, 1) is one third. The result
    // is a fraction held within 0 to 1: 5 of 3 gives 1 and -2 of 3 gives 0.
    EXPECT_FLOAT_EQ(CDefine::CalPercent(3, 1), 0.33333334f);
    EXPECT_EQ(CDefine::CalPercent(3, 3), 1.0f);
    EXPECT_EQ(CDefine::CalPercent(3, 5), 1.0f);
    EXPECT_EQ(CDefine::CalPercent(3, 0), 0.0f);
    EXPECT_EQ(CDefine::CalPercent(3, -2), 0.0f);
    EXPECT_EQ(CDefine::CalPercent(0, 4), 1.0f) << "a zero denominator never divides";
    EXPECT_FLOAT_EQ(CDefine::CalPercent(3.0f, 1.0f), 0.33333334f);
    EXPECT_FLOAT_EQ(CDefine::CalPercent(3.0, 1.0), 0.33333334f);
    // Both values are beyond 32 bits, so an overload that narrowed them to int would get the ratio
    // wrong.
    EXPECT_FLOAT_EQ(CDefine::CalPercent(std::int64_t{3'000'000'000'000}, std::int64_t{1'000'000'000'000}),
                    0.33333334f);
    // The part equals the whole here and the plain quotient would be 1, so the test for a part at
    // or below zero has to win over the test for a full one.
    EXPECT_EQ(CDefine::CalPercent(-1.0, -1.0), 0.0f);
}

TEST(CDefine, BigIntCalPercentStepsInThousandthsAndDropsTheRemainder)
{
    // The expected values are those of integer division scaled by 1000: 2 * 1000 / 3 is 666 with
    // the remainder dropped, which reads as 0.666.
    EXPECT_FLOAT_EQ(CDefine::CalPercent(BigInt(3), BigInt(1)), 0.333f);
    EXPECT_FLOAT_EQ(CDefine::CalPercent(BigInt(1000), BigInt(999)), 0.999f);
    EXPECT_FLOAT_EQ(CDefine::CalPercent(BigInt(3), BigInt(2)), 0.666f) << "truncated, not rounded";
    EXPECT_EQ(CDefine::CalPercent(BigInt(5), BigInt(5)), 1.0f);
    EXPECT_EQ(CDefine::CalPercent(BigInt(5), BigInt(0)), 0.0f);
    // Thirty digits do not fit in 64 bits, so the ratio has to be formed on the big integers
    // before anything is narrowed.
    const BigInt huge("123456789012345678901234567890");
    EXPECT_FLOAT_EQ(CDefine::CalPercent(huge * 2, huge), 0.5f);
}

TEST(CDefine, BigIntsHoldEverySixtyFourBitValueWhateverTheWidthOfLong)
{
    struct Case
    {
        std::int64_t value;
        const char* decimal;
    };
    // long has 32 bits on some platforms and 64 on others. The rows sit on both sides of the
    // 32-bit limits and at the 64-bit ones; 4294967296 has 32 zero low bits, so a conversion cut
    // to 32 bits would show it as 0.
    const Case cases[] = {
        {0, "0"},
        {-1, "-1"},
        {2'147'483'647, "2147483647"},
        {-2'147'483'648, "-2147483648"},
        {2'147'483'648, "2147483648"},
        {5'000'000'000, "5000000000"},
        {-5'000'000'000, "-5000000000"},
        {4'294'967'296, "4294967296"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases)
    {
        const BigInt big = MakeBigInt(c.value);
        EXPECT_EQ(BigIntText::ToDecimal(big), c.decimal);
        EXPECT_EQ(BigIntToInt64(big), c.value) << c.decimal;
        EXPECT_EQ(CompareBigInt(big, c.value), 0) << c.decimal;
        // At the 64-bit limits big + 1 or big - 1 no longer fits in an int64_t, so the comparison
        // must widen the plain integer and not narrow the big one.
        EXPECT_GT(CompareBigInt(big + 1, c.value), 0) << c.decimal;
        EXPECT_LT(CompareBigInt(big - 1, c.value), 0) << c.decimal;
    }
    // One step past either end gives no value instead of a wrapped one. The same holds for 32 bits
    // below, where 5000000000 would wrap to 705032704.
    EXPECT_EQ(BigIntToInt64(BigInt("9223372036854775808")), std::nullopt);
    EXPECT_EQ(BigIntToInt64(BigInt("-9223372036854775809")), std::nullopt);
    EXPECT_EQ(BigIntToInt32(MakeBigInt(5'000'000'000)), std::nullopt);
}

TEST(CDefine, PositionConversionsStretchEachAxis)
{
    // UI space is 450 by 800 with its origin in the middle: 540 / 1080 * 450 - 225 = 0 and 960 /
    // 1920 * 800 - 400 = 0. The screen's zero corner therefore lands on (-225, -400), and z is
    // discarded.
    const pv::Vector3 centre = CDefine::ConvertPosScreenToUI({540.0f, 960.0f, 0.0f}, 1080.0f, 1920.0f);
    EXPECT_FLOAT_EQ(centre.x, 0.0f);
    EXPECT_FLOAT_EQ(centre.y, 0.0f);
    const pv::Vector3 corner = CDefine::ConvertPosScreenToUI({0.0f, 0.0f, 5.0f}, 1080.0f, 1920.0f);
    EXPECT_FLOAT_EQ(corner.x, -225.0f);
    EXPECT_FLOAT_EQ(corner.y, -400.0f);
    EXPECT_FLOAT_EQ(corner.z, 0.0f);
    // A wider screen than the design stretches x only.
    const pv::Vector3 screen = CDefine::ConvertPosUItoScreen({225.0f, 400.0f, 0.0f}, 1000.0f, 800.0f);
    // The way back adds the half size first: (225 + 225) / 450 * 1000 = 1000 and (400 + 400) / 800
    // * 800 = 800.
    EXPECT_FLOAT_EQ(screen.x, 1000.0f);
    EXPECT_FLOAT_EQ(screen.y, 800.0f);
    EXPECT_FLOAT_EQ(CDefine::v3Temp.x, 1000.0f) << "the result is built in v3Temp";
}

TEST(CDefine, ParseIntRemoveWDropsLettersAndRefusesOtherText)
{
    // Letters are removed and the rest must parse as one integer. The minus sign and spaces
    // survive the removal, so "abc-7xyz" becomes "-7" and the spaces around 3 do no harm.
    EXPECT_EQ(CDefine::ParseIntRemoveW("Lv12"), 12);
    // Empty text is a case of its own and gives 0, while text that becomes empty once its letters
    // are gone throws.
    EXPECT_EQ(CDefine::ParseIntRemoveW(""), 0);
    EXPECT_EQ(CDefine::ParseIntRemoveW("abc-7xyz"), -7);
    EXPECT_EQ(CDefine::ParseIntRemoveW(" Stage 3 "), 3);
    // What remains is "1.5", and it is refused as a whole instead of being read as 1.
    EXPECT_THROW(CDefine::ParseIntRemoveW("Lv1.5"), std::invalid_argument);
    EXPECT_THROW(CDefine::ParseIntRemoveW("Lv"), std::invalid_argument)
        << "letters only leave nothing to parse";
    EXPECT_THROW(CDefine::ParseIntRemoveW("9999999999"), std::out_of_range);
}

TEST(CDefine, DegreeHelpers)
{
    EXPECT_FLOAT_EQ(CDefine::InverseDegree(0.0f), 180.0f);
    EXPECT_FLOAT_EQ(CDefine::InverseDegree(180.0f), 0.0f);
    // The result is not brought back into 0 to 360: -90 - 180 stays -270.
    EXPECT_FLOAT_EQ(CDefine::InverseDegree(-90.0f), -270.0f);
    // The results match atan2 of the step from the first point to the second, in degrees, plus
    // 180. A step of (1, 0) gives 0 + 180, and (0, -1) gives -90 + 180 = 90. A step of (-1, 0)
    // gives 360, not 0.
    EXPECT_FLOAT_EQ(CDefine::CalDegree(0, 0, 1, 0), 180.0f);
    EXPECT_FLOAT_EQ(CDefine::CalDegree(0, 0, 0, 1), 270.0f);
    EXPECT_FLOAT_EQ(CDefine::CalDegree(1, 1, 1, 0), 90.0f);
    EXPECT_FLOAT_EQ(CDefine::CalDegree(0, 0, -1, 0), 360.0f);
}

TEST(CDefine, RoundingHelpersKeepTheirDirections)
{
    struct Case
    {
        double got;
        double expected;
    };
    // Negative inputs fix the directions: FloorPoint and ToRoundDown go towards zero, ToRoundUp
    // goes away from zero, and ToHalfAdjust sends halves away from zero. The input 1.005001 is
    // used because 1.005 as a double lies slightly below the half.
    const Case cases[] = {
        {CDefine::FloorPoint(1.239f, 2.0f), 1.23f}, {CDefine::FloorPoint(-1.239f, 2.0f), -1.23f},
        {CDefine::FloorPoint(1.239, 2.0), 1.23},    {CDefine::FloorPoint(-1.239, 2.0), -1.23},
        {CDefine::ToHalfAdjust(2.5, 0), 3.0},       {CDefine::ToHalfAdjust(-2.5, 0), -3.0},
        {CDefine::ToHalfAdjust(2.4, 0), 2.0},       {CDefine::ToHalfAdjust(1.005001, 2), 1.01},
        {CDefine::ToRoundUp(1.231, 2), 1.24},       {CDefine::ToRoundUp(-1.231, 2), -1.24},
        {CDefine::ToRoundDown(-1.239, 2), -1.23},   {CDefine::ToRoundDown(1.239, 2), 1.23},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(cases[i].got, cases[i].expected, 1e-6) << "case " << i;
    // The float nearest to 2147483647 is 2147483648, so both sides are compared at that value.
    EXPECT_EQ(CDefine::FloorPoint(3e9f, 0.0f), 2147483647.0f) << "saturates instead of overflowing";
}

TEST(CDefine, IntersectionOfSegments)
{
    const pv::Vector3 cross = CDefine::GetInterSectPoint({0, 0}, {2, 2}, {0, 2}, {2, 0});
    EXPECT_FLOAT_EQ(cross.x, 1.0f);
    EXPECT_FLOAT_EQ(cross.y, 0.0f);
    EXPECT_FLOAT_EQ(cross.z, 1.0f) << "the crossing comes back as (x, 0, y)";
    // A zero vector is the answer for no crossing, and callers must read it that way.
    EXPECT_EQ(CDefine::GetInterSectPoint({0, 0}, {1, 0}, {0, 1}, {1, 1}), pv::Vector3()) << "parallel";
    EXPECT_EQ(CDefine::GetInterSectPoint({0, 0}, {1, 0}, {2, 0}, {3, 0}), pv::Vector3()) << "on one line";
    // The endless lines would meet at (1.5, 1.5), which is past (1, 1) on the first segment and
    // past (2, 1) on the second.
    EXPECT_EQ(CDefine::GetInterSectPoint({0, 0}, {1, 1}, {3, 0}, {2, 1}), pv::Vector3()) << "beyond the ends";
    const pv::Vector3 end = CDefine::GetInterSectPoint({0, 0}, {2, 0}, {2, -1}, {2, 1});
    EXPECT_FLOAT_EQ(end.x, 2.0f) << "touching at an end counts";
}

TEST(CDefine, PlaneHelpers)
{
    // Here 2D means the x and z plane, so differing heights do not matter. GetDistance2D measures
    // in the same plane, while GetDistance2D_XY uses x and y and ignores z.
    EXPECT_TRUE(CDefine::IsSame2D({1, 5, 2}, {1, -3, 2}));
    EXPECT_FALSE(CDefine::IsSame2D({1, 0, 2}, {1, 0, 2.01f}));
    EXPECT_FLOAT_EQ(CDefine::GetDistance2D({0, 9, 0}, {3, -9, 4}), 5.0f);
    EXPECT_FLOAT_EQ(CDefine::GetDistance2D_XY({0, 0, 9}, {3, 4, -9}), 5.0f);
    EXPECT_EQ(CDefine::GetRotation2D({1, 0, 1}, {1, 7, 1}), pv::Vector3());
    // The heading is a turn about y, measured from +z towards +x. It is kept positive, so -x is
    // 270 and not -90; two points that differ only in height give no rotation.
    EXPECT_NEAR(CDefine::GetRotation2D({0, 0, 0}, {1, 0, 0}).y, 90.0f, 1e-4);
    EXPECT_NEAR(CDefine::GetRotation2D({0, 0, 0}, {-1, 0, 0}).y, 270.0f, 1e-4);
    // A quarter turn carries +x onto +z, and the input height of 5 is dropped. The tolerance on x
    // is needed because the cosine of 90 degrees does not come out as an exact zero in floating
    // point.
    const pv::Vector3 r = CDefine::RotateVector(90.0f, {1, 5, 0});
    EXPECT_NEAR(r.x, 0.0f, 1e-6);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_NEAR(r.z, 1.0f, 1e-6);
    float nan = std::numeric_limits<float>::quiet_NaN();
    // The argument is changed in place: a NaN is replaced by 0, so the caller must pass a variable
    // it is willing to have overwritten.
    EXPECT_TRUE(CDefine::IsNanFloat(nan));
    EXPECT_EQ(nan, 0.0f);
    float one = 1.0f;
    EXPECT_FALSE(CDefine::IsNanFloat(one));
    EXPECT_TRUE(CDefine::IsInfinity({0, -std::numeric_limits<float>::infinity(), 0}));
    EXPECT_FALSE(CDefine::IsInfinity({0, 1e38f, 0}));
    EXPECT_FLOAT_EQ(CDefine::FrameToTime(45.0f), 1.5f);
}

TEST(CDefine, WriteStringBytesWritesUtf8WithoutMark)
{
    std::ostringstream out;
    out << "x";
    // The returned bytes cover this call alone, three of them, while the stream keeps the "x"
    // written earlier.
    const auto bytes = CDefine::writeStringBytes("h\xC3\xA9", out);
    EXPECT_EQ(out.str(), "xh\xC3\xA9");
    ASSERT_EQ(bytes.size(), 3u);
    // This holds because the bytes are unsigned; as a signed char 0xC3 would compare as -61.
    EXPECT_EQ(bytes[1], 0xC3);
}

TEST(CDefine, RegistryHoldsEveryKeyOnceWithItsDefault)
{
    std::set<std::string_view> seen;
    // insert reports false in second when the key is already present, which is how a repeated key
    // is caught.
    for (const SettingKey& key : CDefine::SETTINGS_REGISTRY)
        EXPECT_TRUE(seen.insert(key.key).second) << "duplicate key \"" << key.key << "\"";
    const SettingKey* vibration = CDefine::FindSettingKey("Vibration");
    ASSERT_NE(vibration, nullptr);
    EXPECT_EQ(vibration->kind, SettingKind::Integer);
    EXPECT_EQ(vibration->intDefault, 1);
    ASSERT_NE(CDefine::FindSettingKey("TAM Total Breaked Bricks : "), nullptr);
    EXPECT_EQ(CDefine::FindSettingKey("r_lUserSeq")->kind, SettingKind::Text);
    EXPECT_EQ(CDefine::FindSettingKey("Best :"), nullptr) << "keys are exact, spaces included";
    EXPECT_EQ(CDefine::sKeyBreakedBricksString, "Total Breaked Bricks : ");
    EXPECT_EQ(CDefine::strUserKey, "r_lUserSeq");
}

TEST(CDefine, ConfiguredAddressesKeepTheFixedPaths)
{
    ClientConfig config;
    // account_server is a base to which fixed paths are added, with its trailing slash removed so
    // that none is doubled. time_url12 is a complete address and is taken as written.
    config.ParseText("account_server = http://game.example:9000/\ntime_url12=http://time.example/\n");
    ASSERT_TRUE(config.Problems().empty());
    CDefine::ApplyConfig(config);
    EXPECT_EQ(CDefine::ACCOUNT_URL, "http://game.example:9000/prism_volley/index.php");
    EXPECT_EQ(CDefine::TIME_URL1, "http://game.example:9000/prism_volley/servertime.php");
    EXPECT_EQ(CDefine::TIME_URL12, "http://time.example/");
    // Applying a default configuration puts the static addresses back for later tests.
    CDefine::ApplyConfig(ClientConfig());
    EXPECT_EQ(CDefine::ACCOUNT_URL, "http://127.0.0.1:8080/prism_volley/index.php");
}
} // namespace
