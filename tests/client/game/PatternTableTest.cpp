// The pattern tables: a broken file or line is refused with a log line, as the stage table refuses one,
// never played silently as a game without blocks.

#include "client/game/PatternTable.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace
{
bool Logged(std::string_view text)
{
    return pv::Log::Contains(text);
}
} // namespace

// Each text is parsed and checked as a table named "pattern"; the test compares the number of rows
// left and looks for a part of the log line.
TEST(PatternTableTest, BrokenTablesAndLinesAreRefusedWithALogLine)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t playable;
        // Null means that nothing at all may be logged.
        const char* logged;
    };
    std::string binary;
    // 37 and 256 share no factor, so the 512 bytes hold each byte value exactly twice, zero bytes,
    // commas and line ends included.
    for (int i = 0; i < 512; ++i)
        binary.push_back(static_cast<char>((i * 37) % 256));
    const Case cases[] = {
        {"valid", "No,Enemies,Bricks\n1,1,0\n2,3,4\n", 2, nullptr},
        {"empty", "", 0, "has no row to play"},
        {"header only", "No,Enemies,Bricks\n", 0, "has no row to play"},
        {"binary", binary, 0, "has no row to play"},
        {"renamed column", "Number,Enemies,Bricks\n1,1,0\n2,1,1\n", 0,
         "line 2 skipped: No, Enemies and Bricks"},
        {"1000 enemies", "No,Enemies,Bricks\n1,1000,0\n2,1,1\n", 1, "line 2 skipped: No must be 1 or more"},
        {"negative count", "No,Enemies,Bricks\n1,1,-3\n2,-1,2\n3,1,1\n", 1, "line 3 skipped"},
        {"eight blocks", "No,Enemies,Bricks\n1,4,4\n", 0, "Enemies + Bricks 0 to 7"},
        {"huge counts", "No,Enemies,Bricks\n1,2147483647,2147483647\n", 0, "line 2 skipped"},
        {"row number 0", "No,Enemies,Bricks\n0,1,0\n", 0, "line 2 skipped"},
        {"not whole", "No,Enemies,Bricks\n1,1.5,0\n", 0, "must be whole numbers"},
    };
    for (const Case& c : cases)
    {
        // Without this, a line logged by an earlier case could satisfy the search of a later one.
        pv::Log::ClearRecentLines();
        const std::vector<CSVRow> rows = PatternTable::Checked(CSVReader::Parse(c.text), "pattern");
        EXPECT_EQ(rows.size(), c.playable) << c.name;
        if (c.logged)
        {
            EXPECT_TRUE(Logged(c.logged)) << c.name;
            EXPECT_TRUE(Logged("pattern table \"pattern\"")) << c.name << ": the line names the table";
        }
        else
        {
            EXPECT_TRUE(pv::Log::GetRecentLines().empty()) << c.name;
        }
    }
}

TEST(PatternTableTest, AFileOfManyBadLinesLogsABoundedNumberOfLines)
{
    std::string text = "No,Enemies,Bricks\n";
    // 99 enemies break the limit of 7 in each row, so nothing is left to play, yet the log stays
    // short and still tells the full total.
    for (int i = 0; i < 5000; ++i)
        text += "1,99,0\n";
    pv::Log::ClearRecentLines();
    EXPECT_TRUE(PatternTable::Checked(CSVReader::Parse(text), "tam_pattern").empty());
    const std::vector<std::string> lines = pv::Log::GetRecentLines();
    EXPECT_LE(lines.size(), PatternTable::kLoggedLines + 2);
    EXPECT_TRUE(Logged("5000 lines skipped in all"));
}
