/*
 * Checks the guarded number types, which store a value plus an offset chosen for its type and
 * subtract that offset on reading. Integer sums wrap in the width of the type and so read back
 * exactly, whereas floating-point sums may lose low digits. The offsets come from one shared set
 * that stays the same during the run, and the tests compare it with the CDefine constants.
 */
#include "client/core/ANTI_DOUBLE.h"
#include "client/core/ANTI_FLOAT.h"
#include "client/core/ANTI_INT.h"
#include "client/core/ANTI_SHORT.h"
#include "client/core/CDefine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(GuardedValues, OffsetsAreWholeNonZeroAndFixedForTheRun)
{
    const GuardOffsetSet& first = RunGuardOffsets();
    EXPECT_EQ(&first, &RunGuardOffsets());
    // An offset of zero would leave the plain value visible in the stored word.
    EXPECT_NE(first.bt, 0);
    EXPECT_NE(first.i, 0);
    EXPECT_NE(first.s, 0);
    EXPECT_NE(first.us, 0);
    EXPECT_NE(first.l, 0);
    EXPECT_GT(first.f, 0.0f);
    // A whole offset lets whole numbers of moderate size be added and subtracted without rounding.
    EXPECT_EQ(first.f, std::trunc(first.f));
    EXPECT_EQ(first.d, std::trunc(first.d));
    EXPECT_GT(first.bi, 0);
    EXPECT_EQ(CDefine::ANTI_CHEAT_I, first.i);
    // Comparing addresses shows that the constant refers to the set's own field and is not a copy.
    EXPECT_EQ(&CDefine::ANTI_CHEAT_L, &first.l);
}

TEST(GuardedValues, IntegersReadBackAtTheirTypeLimitsAlthoughTheWordWraps)
{
    ANTI_INT top(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(top.value, std::numeric_limits<std::int32_t>::max());
    // Adding and subtracting the same offset modulo 2^32 cancels out, so the wrapped word still
    // reads back as the maximum.
    EXPECT_LT(top.value.StoredWord(), 0) << "max + a positive offset wraps to a negative word";
    ANTI_INT bottom(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(bottom.value, std::numeric_limits<std::int32_t>::min());

    ANTI_SHORT shortTop(std::numeric_limits<std::int16_t>::max());
    EXPECT_EQ(shortTop.value, std::numeric_limits<std::int16_t>::max());
    ANTI_SHORT shortBottom(std::numeric_limits<std::int16_t>::min());
    EXPECT_EQ(shortBottom.value, std::numeric_limits<std::int16_t>::min());

    // Arithmetic on narrow types is done as int, so the result must be cut back to 8 or 16 bits to
    // return to 255 or 65535.
    GuardedField<std::uint8_t> byte(255);
    EXPECT_EQ(byte, 255);
    GuardedField<std::uint16_t> word(65535);
    EXPECT_EQ(word, 65535);
    GuardedField<std::int64_t> wide(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(wide, std::numeric_limits<std::int64_t>::min());
}

TEST(GuardedValues, PlainValueIsNeverTheStoredWord)
{
    ANTI_INT score(1234);
    // The expected word is summed as unsigned because signed overflow is undefined in C++.
    EXPECT_EQ(score.value.StoredWord(),
              static_cast<std::int32_t>(1234u + static_cast<std::uint32_t>(CDefine::ANTI_CHEAT_I)));
    score.value = 99;
    EXPECT_EQ(score.value, 99);
    EXPECT_NE(score.value.StoredWord(), 99);
}

TEST(GuardedValues, NewHoldersReadZero)
{
    EXPECT_EQ(ANTI_INT().value, 0);
    EXPECT_EQ(ANTI_SHORT().value, 0);
    EXPECT_EQ(ANTI_FLOAT().value, 0.0f);
    EXPECT_EQ(ANTI_DOUBLE().value, 0.0);
    // A new holder must already contain the offset; a word of plain zero would not read as 0.
    EXPECT_EQ(GuardedField<std::uint8_t>().StoredWord(), CDefine::ANTI_CHEAT_BT);
}

TEST(GuardedValues, ArithmeticWrapsInTheTypeWidth)
{
    ANTI_INT counter(std::numeric_limits<std::int32_t>::max());
    ++counter.value;
    EXPECT_EQ(counter.value, std::numeric_limits<std::int32_t>::min());
    counter.value -= 1;
    EXPECT_EQ(counter.value, std::numeric_limits<std::int32_t>::max());

    ANTI_SHORT small(std::numeric_limits<std::int16_t>::max());
    // 32767 + 2 = 32769, which is -32767 in 16 bits, one above the minimum.
    small.value += 2;
    EXPECT_EQ(small.value, std::numeric_limits<std::int16_t>::min() + 1);
}

TEST(GuardedValues, FloatsReadBackThroughTheOffset)
{
    ANTI_FLOAT tenth(0.1f);
    // Adding an offset of at least 1 drops low bits of 0.1f. Repeating the same two operations
    // gives the exact value to expect, while the original number is matched only within a
    // tolerance.
    const float expected = (0.1f + CDefine::ANTI_CHEAT_F) - CDefine::ANTI_CHEAT_F;
    EXPECT_EQ(tenth.value, expected);
    EXPECT_NEAR(tenth.value, 0.1f, 1e-4f);
    ANTI_FLOAT whole(12345.0f);
    EXPECT_EQ(whole.value, 12345.0f) << "whole numbers read back exactly";
    ANTI_DOUBLE big(-987654321.0);
    EXPECT_EQ(big.value, -987654321.0);
    ANTI_DOUBLE fraction(0.1);
    EXPECT_NEAR(fraction.value, 0.1, 1e-9);
}
} // namespace
