// The stage table: how lines group into stages and which lines are refused, the shipped table's thirty
// playable stages, and the stored record of each stage.

#include "client/game/StageTable.h"
#include "client/core/CDefine.h"
#include "client/game/StageRecords.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

namespace
{
CSVRow Line(CSVValue stage, CSVValue interval, std::int32_t no, std::int32_t enemies, std::int32_t bricks)
{
    return {{"Stage", stage}, {"Interval", interval}, {"No", no}, {"Enemies", enemies}, {"Bricks", bricks}};
}

std::int32_t Cell(const CSVRow& row, const char* column)
{
    return CSVGetInt(row, column).value_or(-1);
}
} // namespace

TEST(StageTableTest, LinesGroupIntoStagesAndLinesThatBreakTheRulesAreSkipped)
{
    pv::Log::ClearRecentLines();
    const StageTable table = StageTable::FromRows({
        Line(1, 6, 1, 1, 0), Line(1, 6, 2, 1, 2),
        Line(1, 5.5f, 3, 2, 2),                          // another interval: the stage keeps its first
        Line(2, 4.5f, 5, 1, 1), Line(2, 0, 6, 1, 1),     // no interval
        Line(2, 4.5f, 7, 4, 4),                          // eight blocks in a row of seven
        Line(2, 4.5f, 0, 1, 1),                          // row number 0
        Line(1, 6, 4, 1, 1),                             // a stage that has already passed
        Line("two", 6, 4, 1, 1),                         // not a number
        Line(2, 4.5f, 8, 0, 7), Line(5, 3.75f, 9, 1, 0), // numbers may skip
    });
    ASSERT_EQ(table.Stages().size(), 3u);
    const stStage& first = table.Stages()[0];
    EXPECT_EQ(first.iNumber, 1);
    EXPECT_FLOAT_EQ(first.fInterval, 6.0f);
    ASSERT_EQ(first.lstRows.size(), 3u);
    EXPECT_EQ(Cell(first.lstRows[2], "No"), 3);
    EXPECT_EQ(Cell(first.lstRows[2], "Enemies"), 2);
    EXPECT_EQ(first.lstRows[2].count("Stage"), 0u); // rows in the pattern layout only
    const stStage* second = table.Find(2);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->fInterval, 4.5f);
    ASSERT_EQ(second->lstRows.size(), 2u);
    EXPECT_EQ(Cell(second->lstRows[1], "Bricks"), 7);
    ASSERT_NE(table.Find(5), nullptr);
    EXPECT_EQ(table.Find(3), nullptr);
    EXPECT_EQ(table.Find(0), nullptr);
    int skipped = 0;
    for (const std::string& line : pv::Log::GetRecentLines())
        skipped += line.find("skipped") != std::string::npos ? 1 : 0;
    EXPECT_EQ(skipped, 5);
    EXPECT_TRUE(pv::Log::Contains("keeps the interval of its first line"));
}

TEST(StageTableTest, TheShippedTableHoldsThirtyPlayableStagesThatGrowHarder)
{
    pv::testing::TestHarness harness; // the table is a text resource of the engine
    const StageTable table = StageTable::FromRows(CSVReader::Read("stages"));
    const std::vector<stStage>& stages = table.Stages();
    ASSERT_GE(stages.size(), 30u);
    std::int32_t previousFirstHits = 0;
    for (std::size_t i = 0; i < stages.size(); ++i)
    {
        const stStage& stage = stages[i];
        SCOPED_TRACE(stage.iNumber);
        EXPECT_EQ(stage.iNumber, static_cast<std::int32_t>(i) + 1);
        EXPECT_NE(StageRecords::KeyOf(stage.iNumber), nullptr) << "every stage keeps a record";
        EXPECT_GE(stage.fInterval, 3.5f);
        EXPECT_LE(stage.fInterval, 6.0f);
        ASSERT_GE(stage.lstRows.size(), 5u);
        EXPECT_LE(stage.lstRows.size(), 20u);
        // Every stage opens with an enemy, the source of lasers, and little else.
        EXPECT_GE(Cell(stage.lstRows.front(), "Enemies"), 1);
        EXPECT_LE(Cell(stage.lstRows.front(), "Bricks"), 2);
        // Each stage starts at least as hard as the one before.
        const std::int32_t firstHits = Cell(stage.lstRows.front(), "No");
        EXPECT_GE(firstHits, previousFirstHits);
        previousFirstHits = firstHits;
    }
    EXPECT_GE(Cell(stages.back().lstRows.front(), "No"), 50 * Cell(stages.front().lstRows.front(), "No"));
    EXPECT_LT(stages.back().fInterval, stages.front().fInterval);
}

TEST(StageRecordsTest, ARecordKeepsClearedOnceAndTheBestScore)
{
    struct Text
    {
        const char* text;
        std::optional<stStageRecord> record;
    };
    const Text texts[] = {
        {"1,4200", stStageRecord{true, 4200}},
        {"0,0", stStageRecord{false, 0}},
        {"", std::nullopt},
        {"2,10", std::nullopt},
        {"1,-5", std::nullopt},
        {"1,12x", std::nullopt},
        {"1,", std::nullopt},
        {"1;5", std::nullopt},
        {"1,99999999999", std::nullopt},
    };
    for (const Text& t : texts)
        EXPECT_EQ(StageRecords::FromText(t.text), t.record) << t.text;
    EXPECT_EQ(StageRecords::ToText({true, 4200}), "1,4200");

    pv::testing::TestHarness harness;
    EXPECT_EQ(StageRecords::Read(3), std::nullopt);
    EXPECT_EQ(StageRecords::Add(3, false, 800), (stStageRecord{false, 800}));
    EXPECT_EQ(StageRecords::Add(3, true, 500), (stStageRecord{true, 800}));  // cleared, the best stays
    EXPECT_EQ(StageRecords::Add(3, false, 900), (stStageRecord{true, 900})); // cleared stays cleared
    EXPECT_EQ(CDefine::GetSettingText(*CDefine::StageRecordKey(3)), "1,900");
    EXPECT_EQ(StageRecords::Add(4, true, BigInt(1) << 40).iBestScore, 2147483647);

    pv::Log::ClearRecentLines();
    CDefine::SetSettingText(*CDefine::StageRecordKey(5), "garbage");
    EXPECT_EQ(StageRecords::Read(5), std::nullopt);
    EXPECT_TRUE(pv::Log::Contains("not a stage record"));
    EXPECT_EQ(StageRecords::Add(5, false, 10), (stStageRecord{false, 10})); // replaced by the next result
    EXPECT_EQ(StageRecords::KeyOf(0), nullptr);
    StageRecords::Add(0, true, 10);
    EXPECT_TRUE(pv::Log::Contains("is no stage number"));
}

TEST(StageRecordsTest, EveryStageNumberHasItsKeyAndRecordsStoredUnderTheKeysBeforeStillRead)
{
    // The key of stage n is "Stage n : " for any n, the same entry every time and found by its text.
    const std::pair<std::int32_t, const char*> keys[] = {{1, "Stage 1 : "},
                                                         {12, "Stage 12 : "},
                                                         {30, "Stage 30 : "},
                                                         {31, "Stage 31 : "},
                                                         {250, "Stage 250 : "}};
    for (const auto& [stage, text] : keys)
    {
        SCOPED_TRACE(text);
        const SettingKey* key = StageRecords::KeyOf(stage);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->key, text);
        EXPECT_EQ(key->kind, SettingKind::Text);
        EXPECT_EQ(key->textDefault, "");
        EXPECT_EQ(StageRecords::KeyOf(stage), key);
        EXPECT_EQ(CDefine::FindSettingKey(text), key);
    }
    for (const char* other : {"Stage 0 : ", "Stage -1 : ", "Stage 012 : ", "Stage 12 :", "Stage  12 : ",
                              "stage 12 : ", "Stage 12a : ", "Stage  : ", "Stage 99999999999 : "})
        EXPECT_EQ(CDefine::FindSettingKey(other), nullptr) << other;
    EXPECT_EQ(StageRecords::KeyOf(-4), nullptr);

    // A settings file written before keeps its progress: its keys are these very texts.
    pv::testing::TestHarness harness;
    harness.GetEngine().GetSettings().SetString("Stage 7 : ", "1,4200");
    harness.GetEngine().GetSettings().SetString("Stage 30 : ", "0,15");
    EXPECT_EQ(StageRecords::Read(7), (stStageRecord{true, 4200}));
    EXPECT_EQ(StageRecords::Read(30), (stStageRecord{false, 15}));
    StageRecords::Add(31, true, 640);
    EXPECT_EQ(harness.GetEngine().GetSettings().GetString("Stage 31 : ", ""), "1,640");
}
