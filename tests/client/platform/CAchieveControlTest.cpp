// The achievement table: loading the two sheets, the lookup rules, the once-per-run walk and the reports
// that reach the plug-in.

#include "client/core/CDefine.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/PluginMessenger.h"
#include "client/platform/ScriptedPlugin.h"
#include "client/tables/CAchieveControl.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"
#include "tests/client/platform/TempDataDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Type = stAchieve::e_Type;

// Eleven rows in the first sheet, of which eight get a place in the number map: the second row
// numbered 1 is a duplicate, and rows 10 and 11 hold values that cannot be read. The item element
// counts like a row, the extra note attribute is ignored, and the block named other must not be
// read at all. Several tests rely on this exact order and on these thresholds.
const char* const kFixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<K5_achieve_table>
  <목록순서>
    <row no="1" ID="laser_10" ID_pay="pay_1" character="255" type="1" count="10"/>
    <row no="2" ID="laser_c3" character="3" type="1" count="20"/>
    <row no="0" ID="laser_zero" character="255" type="1" count="30"/>
    <row no="4" ID="kill_5" character="0" type="2" count="5" note="ignored"/>
    <item no="5" ID="brick_big" character="255" type="3" count="5000000000"/>
    <row no="1" ID="laser_dup" character="255" type="1" count="40"/>
    <row no="7" ID="" character="255" type="3" count="1"/>
    <row no="8" ID="brick_free" character="255" type="3" count=""/>
    <row no="9" ID="odd_type" character="255" type="7" count="1"/>
    <row no="10" ID="bad_count" character="255" type="1" count="ten"/>
    <row no="11" ID="bad_char" character="300" type="1" count="50"/>
  </목록순서>
  <other><row no="99" ID="never" type="1" count="1"/></other>
  <랭킹>
    <row no="1" ID="board_a" character="255" type="1" count="100"/>
    <row no="2" ID="board_b" character="255" type="5" count="7"/>
  </랭킹>
</K5_achieve_table>)";

class CAchieveControlTest : public ::testing::Test
{
protected:
    // Puts all static state the table depends on into a known condition: the message queue, the
    // activity and the three running totals. The members are already built when this body runs, so
    // the plug-in can be used here.
    CAchieveControlTest()
    {
        PluginMessenger::Main().Clear();
        AndroidManager::SetActivity(plugin);
        // Signed in by default, because reports reach the plug-in only then. A test that needs the
        // other case overrides this answer.
        plugin->Answer("IsConnectedGoogleApiClient", true);
        harness.RegisterScene("Empty", [](pv::Scene&) {});
        harness.LoadScene("Empty");
        CDefine::TOTALBOUNCE = 0;
        CDefine::TOTALKILL = 0;
        CDefine::TOTALBRICKS = 0;
        // Cleared last, so that the log checks see only lines written by the test itself and not
        // by the set-up.
        pv::Log::ClearRecentLines();
    }
    // Runs before the members are destroyed, so the activity is already unset when the plug-in,
    // table and harness go.
    ~CAchieveControlTest() override
    {
        AndroidManager::SetActivity(nullptr);
        CDefine::TOTALBOUNCE = 0;
        CDefine::TOTALKILL = 0;
        CDefine::TOTALBRICKS = 0;
    }

    // Init must come before the load. A failed ASSERT leaves only this helper, and the calling
    // test carries on with whatever was loaded.
    void LoadFixture()
    {
        table.Init();
        ASSERT_TRUE(table.LoadFromText(kFixture));
    }

    // Reads the identifiers back from the recorded plug-in calls in the order they were made, so a
    // test can check both which rows were reported and their sequence.
    std::vector<std::string> Unlocked() const
    {
        std::vector<std::string> ids;
        for (const PluginCall& call : plugin->CallsOf("SetGoogleApiClientAchievements"))
            ids.push_back(std::get<std::string>(call.args.at(0)));
        return ids;
    }

    // Lists the identifiers of one kind in stored order. The at call throws for a kind that has no
    // list.
    std::vector<std::string> IdsOf(Type type) const
    {
        std::vector<std::string> ids;
        for (const auto& row : table.m_dicSortTypeAchieve.at(type))
            ids.push_back(row->strID);
        return ids;
    }

    pv::testing::TestHarness harness;
    std::shared_ptr<ScriptedPlugin> plugin = std::make_shared<ScriptedPlugin>();
    CAchieveControl table;
};
} // namespace

TEST_F(CAchieveControlTest, NewRowsReadZeroInGuardedFields)
{
    // A default-built row must read 0 through its accessors before anything has been assigned.
    const stAchieve row;
    EXPECT_EQ(row.iIndex(), 0);
    EXPECT_EQ(row.btCharacter(), 0);
    EXPECT_EQ(row.lCount(), 0);
    EXPECT_EQ(row.eType, Type::none);
    stRanking ranking;
    EXPECT_EQ(ranking.iIndex(), 0);
    EXPECT_EQ(ranking.iCount(), 0);
    // The same name with an argument is the setter. The largest 32-bit value has to come back
    // unchanged.
    ranking.iCount(2147483647);
    EXPECT_EQ(ranking.iCount(), 2147483647);
}

TEST_F(CAchieveControlTest, LoadsBothSheetsWithDuplicatesAndBrokenRowsAsDecided)
{
    LoadFixture();
    // Row numbers in load order: the duplicate 1 stays out of the map, broken rows are skipped.
    std::vector<std::int32_t> numbers;
    // The map is walked in the order rows were added, not by number: 0 stands between 2 and 4. The
    // walk over the achievements reports in this order too.
    for (const auto& [number, row] : table.m_dicAchieve)
        numbers.push_back(number);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 0, 4, 5, 7, 8, 9}));
    EXPECT_TRUE(pv::Log::Contains("Error sAchieve 중복키:1"));
    // The first row with a number keeps it; the later laser_dup does not replace laser_10.
    EXPECT_EQ(table.GetAchieve(1)->strID, "laser_10");
    EXPECT_EQ(table.GetAchieve(1)->strID_pay, "pay_1");
    // Five billion does not fit in 32 bits, so this fails if the count is narrowed anywhere during
    // loading.
    EXPECT_EQ(table.GetAchieve(5)->lCount(), 5000000000LL);
    EXPECT_EQ(table.GetAchieve(8)->lCount(), 0) << "an empty count keeps threshold 0";
    EXPECT_EQ(table.GetAchieve(42)->strID, "") << "a missing number gives a new empty row";

    // Lists by kind in file order; the duplicate still counts there; type 7 has no list.
    EXPECT_EQ(IdsOf(Type::laser),
              (std::vector<std::string>{"laser_10", "laser_c3", "laser_zero", "laser_dup"}));
    EXPECT_EQ(IdsOf(Type::enemies), (std::vector<std::string>{"kill_5"}));
    EXPECT_EQ(IdsOf(Type::bricks), (std::vector<std::string>{"brick_big", "", "brick_free"}));
    // Row 9, with type 7, is kept in the number map but adds no list of its own, so the count of
    // lists stays at four.
    EXPECT_EQ(table.m_dicSortTypeAchieve.size(), 4u);
    EXPECT_TRUE(pv::Log::Contains("has type 7"));
    EXPECT_TRUE(pv::Log::Contains("count=\"ten\""));
    // A character must fit in a byte. 300 is refused and logged rather than cut down to 44, which
    // would quietly name another character.
    EXPECT_TRUE(pv::Log::Contains("character=\"300\""));

    ASSERT_EQ(table.m_dicRanking.size(), 2u);
    EXPECT_EQ(table.m_dicSortTypeRanking.at(stRanking::e_Type::category5).front()->iCount(), 7);
    // Rankings are looked up by exact count as well: 100 finds the board, 101 finds nothing.
    EXPECT_EQ(table.GetRankingID(stRanking::e_Type::category1, 0, 100), "board_a");
    EXPECT_EQ(table.GetRankingID(stRanking::e_Type::category1, 0, 101), "");
}

TEST_F(CAchieveControlTest, GetAchieveIdMatchesCharacterNumberAndExactCount)
{
    LoadFixture();
    struct Case
    {
        Type type;
        std::uint8_t character;
        long count;
        const char* expected;
    };
    // A row is returned only if its count equals the one asked for, its character is 255 or the
    // same, and its number is not 0. For example, count 20 finds laser_c3 for character 3 and
    // nothing for character 0.
    const Case cases[] = {
        {Type::laser, 0, 10, "laser_10"}, // 255 matches any character
        {Type::laser, 9, 10, "laser_10"},
        {Type::laser, 0, 11, ""}, // equality, not at-least
        {Type::laser, 0, 9, ""},
        {Type::laser, 0, 20, ""}, // character 3 does not match 0
        {Type::laser, 3, 20, "laser_c3"},
        {Type::laser, 0, 30, ""},          // row "no" 0 is never returned
        {Type::laser, 0, 40, "laser_dup"}, // a duplicate number still sits in its list
        {Type::enemies, 0, 5, "kill_5"},
        {Type::enemies, 1, 5, ""},
        {Type::bricks, 0, 5000000000L, "brick_big"},
        {Type::bricks, 0, 0, "brick_free"},
        {Type::none, 0, 0, ""},
        {Type::max, 0, 1, ""}, // no list for that kind
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.GetAchieveID(c.type, c.character, BigInt(c.count)), c.expected)
            << static_cast<int>(c.type) << "/" << int(c.character) << "/" << c.count;
    // A value outside the named kinds gives an empty identifier instead of an exception.
    EXPECT_EQ(table.GetAchieveID(static_cast<Type>(7), 0, BigInt(1)), "");
}

TEST_F(CAchieveControlTest, WalkReportsEveryReachedRowOncePerRun)
{
    LoadFixture();
    // With 35 bounces the thresholds 10, 20 and 30 are reached. Four kills stay one short of
    // kill_5, and zero bricks still meet the threshold 0 of brick_free.
    CDefine::TOTALBOUNCE = 35;
    CDefine::TOTALKILL = 4;
    CDefine::TOTALBRICKS = 0;
    table.RefreshAchieve();
    // laser_10, laser_c3 (any character here) and laser_zero (row "no" 0 is walked); kill_5 not reached;
    // brick_free (threshold 0); the row without identifier and the odd type report nothing.
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"laser_10", "laser_c3", "laser_zero", "brick_free"}));
    // The counter follows the rows walked, not the reports made: eight rows in the map, four of
    // them reported.
    EXPECT_EQ(table.m_iRefreshCount, 8);

    // With 100 kills a second walk would add kill_5. Moving the clock on as well makes sure that
    // the refresh time is not what holds it back.
    CDefine::TOTALKILL = 100;
    harness.StepSeconds(2.5);
    table.RefreshAchieve();
    EXPECT_EQ(Unlocked().size(), 4u) << "the walk happens once per run";
}

TEST_F(CAchieveControlTest, WalkWaitsForTheGameClockAndComparesBigTotals)
{
    LoadFixture();
    // Set ahead of the game clock, so the first call has to return without walking a single row.
    table.m_fRefreshTime = 1.0f;
    CDefine::TOTALBRICKS = BigInt("5000000000");
    table.RefreshAchieve();
    EXPECT_TRUE(Unlocked().empty()) << "the game clock has not reached the refresh time";
    EXPECT_EQ(table.m_iRefreshCount, 0);
    harness.StepSeconds(1.0);
    table.RefreshAchieve();
    // The total equals the threshold of brick_big, so reaching it exactly is enough. Row 7, with
    // threshold 1, is passed as well but has no identifier and so is not reported.
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"brick_big", "brick_free"}));
    // The walk moves the refresh time on to at least 2, a second past the 1 it started from.
    EXPECT_GE(table.m_fRefreshTime, 2.0f);
}

TEST_F(CAchieveControlTest, NotSignedInReportsNothingAndScoresGoBoardThenScore)
{
    LoadFixture();
    plugin->Answer("IsConnectedGoogleApiClient", false);
    CDefine::TOTALBOUNCE = 100;
    table.RefreshAchieve();
    table.SocialReportProgress("laser_10", 100.0);
    table.ReportScore(777, "board_a");
    EXPECT_TRUE(Unlocked().empty());
    EXPECT_TRUE(plugin->CallsOf("SetGoogleApiClientLeaderboards").empty());
    // The walk counts as done even though nothing was sent, so signing in later in the same run
    // does not repeat it.
    EXPECT_EQ(table.m_iRefreshCount, 8) << "the lost reports wait for the next run";

    plugin->Answer("IsConnectedGoogleApiClient", true);
    table.ReportScore(5000000000LL, "board_a");
    const auto scores = plugin->CallsOf("SetGoogleApiClientLeaderboards");
    // Exactly one call: the score of 777 given while signed out was dropped, not queued for later.
    ASSERT_EQ(scores.size(), 1u);
    // ReportScore takes the score first, but the plug-in receives the board first and then the
    // score as a 64-bit number.
    EXPECT_EQ(scores[0].args, (std::vector<PluginValue>{std::string("board_a"), std::int64_t{5000000000LL}}));
}

TEST_F(CAchieveControlTest, BrokenOrMissingResourceLeavesAnEmptyTable)
{
    table.Init();
    // The row tag is never closed, so the whole text is rejected and no part of it reaches the
    // table.
    EXPECT_FALSE(table.LoadFromText("<K5_achieve_table><목록순서><row no=\"1\"</K5_achieve_table>"));
    EXPECT_TRUE(pv::Log::Contains("not well-formed"));
    EXPECT_TRUE(table.m_dicAchieve.empty());
    table.RefreshAchieve(); // nothing to walk
    // An empty table does not even ask the plug-in whether the player is signed in.
    EXPECT_TRUE(plugin->Calls().empty());
}

TEST(CAchieveControlFile, MissingResourceIsLoggedAndStartUpGoesOn)
{
    // Declared before the harness, so the empty folder exists for as long as the harness uses it
    // as its assets.
    const TempDataDir emptyAssets;
    pv::testing::HarnessConfig config;
    config.assetsDir = emptyAssets.Path();
    pv::testing::TestHarness harness(config);
    pv::Log::ClearRecentLines();
    CAchieveControl missing;
    missing.Init();
    missing.LoadFromFile();
    // The flag is set even though nothing was read: it records the attempt, and a missing file
    // still leaves a usable empty table.
    EXPECT_TRUE(missing.m_bLoadFromFile);
    EXPECT_TRUE(missing.m_dicAchieve.empty());
    EXPECT_EQ(missing.GetAchieveID(stAchieve::e_Type::laser, 0, BigInt(10)), "");
    EXPECT_TRUE(pv::Log::Contains("no achievements this run"));
}

TEST_F(CAchieveControlTest, ShippedTableHasALadderForEachTotal)
{
    table.Init();
    table.LoadFromFile();
    // Reading the file twice would make each number a duplicate and log an error line for it,
    // which the next check would catch.
    table.LoadFromFile(); // read once
    EXPECT_FALSE(pv::Log::Contains("Error")) << "the shipped table loads cleanly";
    for (const Type type : {Type::laser, Type::enemies, Type::bricks})
    {
        const auto& rows = table.m_dicSortTypeAchieve.at(type);
        ASSERT_GE(rows.size(), 5u);
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            // Number 0 is never returned by the lookup, so a shipped row must not use it.
            EXPECT_NE(rows[i]->iIndex(), 0);
            EXPECT_EQ(rows[i]->btCharacter(), 255);
            EXPECT_FALSE(rows[i]->strID.empty());
            if (i > 0)
            {
                // Strictly climbing thresholds also make each count unique within its kind, so the
                // lookup below can only find this very row.
                EXPECT_GT(rows[i]->lCount(), rows[i - 1]->lCount()) << "thresholds climb";
            }
            EXPECT_EQ(table.GetAchieveID(type, 0, BigInt(static_cast<long>(rows[i]->lCount()))),
                      rows[i]->strID);
        }
    }
    std::size_t listed = 0;
    for (const auto& [type, rows] : table.m_dicSortTypeAchieve)
        listed += rows.size();
    // A duplicate number would appear in a list but not in the map, and an unknown type in the map
    // but not in a list. Either one alone makes the two counts differ.
    EXPECT_EQ(listed, table.m_dicAchieve.size()) << "every row in one list, no duplicate numbers";
    EXPECT_FALSE(table.m_dicRanking.empty());
}
