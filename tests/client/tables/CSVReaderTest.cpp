/*
 * Checks how CSV text becomes typed rows. Single cells are converted first, then whole texts are
 * parsed, which splits lines, splits fields, converts each cell and stores it under its header
 * name. The last test holds the hand-written field splitter against the regular expression that
 * defines it.
 */
#include "client/tables/CSVReader.h"

#include "client/core/Regex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
// Checks the type as well as the value. A wrong type records a failure and yields a default value,
// so the test goes on where std::get would throw.
template <typename T>
T As(const CSVValue& v)
{
    EXPECT_TRUE(std::holds_alternative<T>(v)) << "cell holds another type (index " << v.index() << ")";
    return std::holds_alternative<T>(v) ? std::get<T>(v) : T{};
}

// Outer quotes and backslashes are removed before typing, so a quoted 7 is still an integer.
// Integer is tried first, then float, and what neither accepts whole stays text, such as "1e".
TEST(CSVReader, CellsBecomeIntegerThenFloatThenText)
{
    EXPECT_EQ(As<std::int32_t>(CSVReader::ConvertCell("12")), 12);
    EXPECT_EQ(As<std::int32_t>(CSVReader::ConvertCell("\"7\"")), 7);
    EXPECT_EQ(As<std::int32_t>(CSVReader::ConvertCell(" -12 ")), -12);
    EXPECT_EQ(As<std::int32_t>(CSVReader::ConvertCell("+5")), 5);
    EXPECT_EQ(As<std::int32_t>(CSVReader::ConvertCell("-2147483648")),
              std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(As<float>(CSVReader::ConvertCell("2147483648")), 2147483648.0f) << "too wide for 32 bits";
    EXPECT_EQ(As<float>(CSVReader::ConvertCell("1.5")), 1.5f);
    EXPECT_EQ(As<float>(CSVReader::ConvertCell("-.25e2")), -25.0f);
    EXPECT_EQ(As<float>(CSVReader::ConvertCell("\"1,000.5\"")), 1000.5f) << "digit grouping";
    // Too large for a float, yet still a number: it becomes infinity and not text.
    EXPECT_TRUE(std::isinf(As<float>(CSVReader::ConvertCell("1e60"))));
    EXPECT_EQ(As<std::string>(CSVReader::ConvertCell("abc")), "abc");
    EXPECT_EQ(As<std::string>(CSVReader::ConvertCell("a\\b")), "ab");
    EXPECT_EQ(As<std::int32_t>(CSVReader::ConvertCell("1\\2")), 12) << "backslashes go before typing";
    EXPECT_EQ(As<std::string>(CSVReader::ConvertCell("\"\"")), "");
    EXPECT_EQ(As<std::string>(CSVReader::ConvertCell("1.2.3")), "1.2.3");
    EXPECT_EQ(As<std::string>(CSVReader::ConvertCell("1e")), "1e");
    EXPECT_EQ(As<std::string>(CSVReader::ConvertCell("NaN")), "NaN");
    EXPECT_EQ(As<std::string>(CSVReader::ConvertCell("\"say \"\"hi\"\"\"")), "say \"\"hi")
        << "quotes are cut at both ends only";
}

TEST(CSVReader, HeaderOnlyOrEmptyGivesNoRows)
{
    EXPECT_TRUE(CSVReader::Parse("").empty());
    EXPECT_TRUE(CSVReader::Parse("No,Enemies,Bricks").empty());
    EXPECT_TRUE(CSVReader::Parse("No,Enemies,Bricks\r\n").empty());
}

// Of the lines after the header, the one starting with a comma and the blank one give no row,
// which leaves 1, 2 and 3.
TEST(CSVReader, RowsKeepOrderAndSkipLinesWithoutAFirstCell)
{
    const auto rows = CSVReader::Parse("\"No\",Name,Extra\n1,,x\n,skipped,y\n\n2,\"a, b\",z,ignored\n3\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(As<std::int32_t>(rows[0].at("\"No\"")), 1) << "header cells keep their quotes";
    EXPECT_EQ(As<std::string>(rows[0].at("Name")), "") << "an empty later cell is stored as text";
    EXPECT_EQ(As<std::string>(rows[1].at("Name")), "a, b") << "a quoted comma stays in the value";
    EXPECT_EQ(rows[1].size(), 3u) << "pieces beyond the header are ignored";
    EXPECT_EQ(rows[2].size(), 1u) << "missing trailing pieces leave their columns out";
    EXPECT_EQ(rows[2].count("Name"), 0u);
}

// Mixes the break forms, including "\n\r" and a doubled "\r\n"; the blank line between two breaks
// adds no row, so the values stay 1 to 5.
TEST(CSVReader, EveryLineBreakFormCountsOnce)
{
    const auto rows = CSVReader::Parse("k\r\n1\n2\r3\n\r4\r\n\r\n5");
    ASSERT_EQ(rows.size(), 5u);
    for (std::int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(As<std::int32_t>(rows[i].at("k")), i + 1);
}

TEST(CSVReader, RepeatedColumnNameKeepsTheLaterValue)
{
    const auto rows = CSVReader::Parse("a,b,a\n1,2,3\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(As<std::int32_t>(rows[0].at("a")), 3);
    EXPECT_EQ(CSVGetInt(rows[0], "b"), 2);
    EXPECT_EQ(CSVGetInt(rows[0], "c"), std::nullopt);
}
} // namespace

namespace
{
// Any change to SplitFields has to keep its results equal to SPLIT_RE, also for unbalanced quotes.
TEST(CSVReader, FieldSplitAgreesWithTheSplitExpression)
{
    const Regex splitRe(CSVReader::SPLIT_RE);
    ASSERT_TRUE(splitRe.IsValid()) << splitRe.Error();
    // Hand-picked lines, then generated ones over the characters that matter.
    std::vector<std::string> lines = {"",        ",",          "a,b",         "\"a,b\",c", "\"",
                                      "a,\"b,c", "\"\",\"\",", "x\"y,z\"w,v", ",,\",\",,"};
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 rng(20261223);
    // An array of characters and not a string literal, so sizeof counts the five characters
    // without a terminator.
    const char alphabet[] = {',', '"', 'a', ' ', '\\'};
    for (int n = 0; n < 2000; ++n)
    {
        std::string line;
        // Lengths run from 0 to 11, so empty lines are tried too.
        const int length = static_cast<int>(rng() % 12);
        for (int i = 0; i < length; ++i)
            line.push_back(alphabet[rng() % sizeof(alphabet)]);
        lines.push_back(line);
    }
    for (const std::string& line : lines)
        ASSERT_EQ(CSVReader::SplitFields(line), splitRe.Split(line)) << "line [" << line << "]";
}
} // namespace
