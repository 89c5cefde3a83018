// The data files the game ships, read from the assets folder.
#include "client/core/Regex.h"
#include "client/tables/CSVReader.h"
#include "client/tables/CTableForbiddenNames.h"
#include "client/tables/UnicodeText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace
{
// Reads the file in binary mode, so that its bytes and line ends reach the parsers unchanged. A
// missing file fails the test but still returns an empty text.
std::string ReadAsset(const std::string& name)
{
    std::ifstream in(std::string(PV_ASSETS_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name << " is missing";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each row must be playable by the round controller: whole numbers, at most seven blocks for seven slots,
// numbered 1, 2, 3, ... (the number is the hit count of the row's bricks).
void ExpectPlayablePattern(const std::string& file, std::size_t minimumRows)
{
    const auto rows = CSVReader::Parse(ReadAsset(file));
    // A failed ASSERT leaves only this helper; the calling test goes on with its next file.
    ASSERT_GE(rows.size(), minimumRows) << file;
    std::int32_t enemiesInFirstRows = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // The getter's result is empty when the row has no integer in that cell, so all three are
        // tested before any is dereferenced.
        const auto no = CSVGetInt(rows[i], "No");
        const auto enemies = CSVGetInt(rows[i], "Enemies");
        const auto bricks = CSVGetInt(rows[i], "Bricks");
        ASSERT_TRUE(no && enemies && bricks) << file << " row " << i + 1 << " lacks an integer cell";
        // The index counts from 0 and the column from 1, so the row at index 4 must say 5. A gap,
        // a repeat or a swapped pair of rows fails here.
        EXPECT_EQ(*no, static_cast<std::int32_t>(i + 1)) << file;
        EXPECT_GE(*enemies, 0) << file << " row " << *no;
        EXPECT_GE(*bricks, 0) << file << " row " << *no;
        EXPECT_LE(*enemies + *bricks, 7) << file << " row " << *no << " asks for more than seven slots";
        // Only the first three rows count towards the sum, so at least one enemy has to appear
        // among them.
        if (i < 3)
            enemiesInFirstRows += *enemies;
    }
    EXPECT_GT(enemiesInFirstRows, 0) << file << ": lasers come only from enemies";
}

TEST(ShippedTables, PatternTablesAreLongEnoughAndPlayable)
{
    ExpectPlayablePattern("pattern.csv", 240);    // 24 minutes at one row per 6 s
    ExpectPlayablePattern("tam_pattern.csv", 60); // more than the 37 rows of a 180 s game
}

TEST(ShippedTables, ChallengeCurveGrowsDenser)
{
    const auto rows = CSVReader::Parse(ReadAsset("pattern.csv"));
    // Guards the sums below, which index up to row 239 without a bounds check of their own.
    ASSERT_GE(rows.size(), 240u);
    const auto bricksIn = [&](std::size_t from, std::size_t to)
    {
        std::int32_t sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += *CSVGetInt(rows[i], "Bricks");
        return sum;
    };
    // The windows are 60 rows each, so their sums compare directly. At 6 s a row, these are
    // minutes 0 to 6 against 6 to 12, and then 6 to 12 against 18 to 24.
    EXPECT_LT(bricksIn(0, 60), bricksIn(60, 120));
    EXPECT_LT(bricksIn(60, 120), bricksIn(180, 240));
}

TEST(ShippedTables, ForbiddenNamesLoadAndReadyMadeNamesPassTheNicknameRules)
{
    Table::CTableForbiddenNames table;
    std::string error;
    ASSERT_TRUE(table.LoadFromText(ReadAsset("ForbiddenNames.xml"), &error)) << error;
    EXPECT_GE(table.dtnrData().size(), 200u);
    // The length is taken in UTF-16 units because the UTF-8 size counts bytes: a single Hangul
    // syllable already has three.
    for (const auto& [word, same] : table.dtnrData())
        EXPECT_GE(UnicodeText::ToUtf16(word).size(), 2u)
            << "\"" << word << "\" is one character and never matches";

    std::string found;
    for (const char* name : {"admin", "Administrator", "SYSTEM", "GM Bob", "fuckface", "씨발놈", "死ね",
                             "傻逼", "Hurensohn", "сука", "puttana", "Merde"})
        EXPECT_EQ(table.CheckForibbdenNames(name, found), 2) << name;
    // Harmless names that contain short pieces close to forbidden words. They fail as soon as a
    // word is added to the list that is too short or too general.
    for (const char* name : {"Sigma", "Enigma", "Classic", "Assassin", "Peacock", "Grape"})
        EXPECT_EQ(table.CheckForibbdenNames(name, found), 0) << name << " is refused by \"" << found << "\"";

    // The nickname popup's rules: no filtered character, 2 to 16 UTF-16 units, no forbidden word.
    const Regex filter(R"([\!-\+|"|'|\\])", Regex::Options{.dotAll = true});
    // Stops here on a short list, because the loop below would pass without checking anything if
    // there were no names.
    ASSERT_GE(table.GetPVPNameCount(), 100);
    std::set<std::string> unique;
    for (const auto& [number, name] : table.dicPVPName())
    {
        EXPECT_TRUE(unique.insert(name).second) << name << " twice";
        // The filter's range runs from the exclamation mark to the plus sign, and the bar and
        // backslash are added to it. Space, hyphen and dot lie outside, so names with those pass.
        EXPECT_FALSE(filter.IsMatch(name)) << name;
        // A character outside the BMP uses up two of the 16 units.
        const std::size_t units = UnicodeText::ToUtf16(name).size();
        EXPECT_TRUE(units >= 2 && units <= 16) << name;
        EXPECT_EQ(table.CheckForibbdenNames(name, found), 0) << name << " holds \"" << found << "\"";
    }
}
} // namespace
