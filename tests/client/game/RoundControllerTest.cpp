// The round controller: modes, the pattern table, the row timer and placement, and its class-wide helpers.

#include "PlayFixture.h"

#include "client/core/CDefine.h"
#include "client/effects/CameraControl.h"
#include "client/effects/CameraShake.h"
#include "client/game/Brick.h"
#include "client/scenes/PlayLayout.h"
#include "engine/core/Log.h"
#include "engine/input/HapticsSystem.h"
#include "engine/input/SafeArea.h"
#include "engine/ui/UILabel.h"

#include <map>

using namespace game_test;

// Opens the play scene through the fixture with a chosen mode, pattern table or screen size, steps
// it by frames or seconds, and checks the round state, the objects on the field and the log. Much
// of that state is static in GameManager and GameStats and outlives a scene, so a test that loops
// over several scenes resets it before each one and drops the runner afterwards. The pattern row
// and camera scale helpers are called directly, with no scene open.
TEST_F(PlayTest, ModeParameterSetsFlagsLabelAndRowInterval)
{
    struct Case
    {
        const char* mode;
        bool challenge;
        float interval;
        const char* label;
    };
    for (const Case& c :
         {Case{"Challenge", true, 6.0f, "Challenge Mode"},
          Case{"Time Attack", false, 5.0f, "Time Attack Mode"}, Case{"Stage", true, 6.0f, "Stage Mode"}})
    {
        SCOPED_TRACE(c.mode);
        ResetRoundState();
        Open(c.mode);
        // Stage counts as challenge here: the challenge flag is set, the time attack flag is
        // clear, and rows come every 6 seconds.
        EXPECT_EQ(GameManager::isChallengeMode, c.challenge);
        EXPECT_EQ(GameManager::isTimeAttackMode, !c.challenge);
        EXPECT_EQ(GameManager::createTime, c.interval);
        EXPECT_EQ(Manager().gameMode->GetText(), c.label);
        EXPECT_FALSE(Manager().patternData.empty());
        runner.reset();
    }
}

TEST_F(PlayTest, NoModeInAFreshRunPlaysChallengeAndSaysSo)
{
    Open("");
    EXPECT_TRUE(GameManager::isChallengeMode);
    EXPECT_FALSE(GameManager::isTimeAttackMode);
    EXPECT_EQ(GameManager::createTime, 6.0f);
    EXPECT_FALSE(Manager().patternData.empty());
    EXPECT_TRUE(pv::Log::Contains("no \"mode\" parameter"));
}

TEST_F(PlayTest, NoModeAfterAGameKeepsTheLastMode)
{
    // Stands for the flag an earlier time attack game leaves behind. Opening without a mode must
    // keep it and take its 5 second interval, not fall back to challenge.
    GameManager::isTimeAttackMode = true;
    Open("");
    EXPECT_TRUE(GameManager::isTimeAttackMode);
    EXPECT_EQ(GameManager::createTime, 5.0f);
    EXPECT_EQ(Manager().gameMode->GetText(), "Error Mode");
}

TEST_F(PlayTest, RowsComeAtTheFirstDelayThenEveryIntervalAndAPauseDoesNotShortenTheWait)
{
    Open("Challenge");
    ASSERT_TRUE(Until([] { return GameStats::rowsSpawned == 1; }));
    const double first = Now();
    // A row can only appear on a frame, so its time may be off by one frame at 60 per second; the
    // 1e-9 absorbs rounding in the summed time.
    EXPECT_NEAR(first, 0.15, 1.0 / 60 + 1e-9);

    Seconds(2.0);
    Manager().PauseCurrentRoundEntities();
    // Only 4 of the 6 seconds are left at the pause, so a timer running on real time would spawn a
    // row during these ten seconds.
    Frames(600); // ten real seconds at time scale 0
    EXPECT_EQ(GameStats::rowsSpawned, 1);
    Manager().ResumeCurrentRoundEntities();
    ASSERT_TRUE(Until([] { return GameStats::rowsSpawned == 2; }));
    // Now() must stand still during the pause for this to hold: 2 seconds before it, none during
    // it and 4 after make 6.
    EXPECT_NEAR(Now() - first, 6.0, 1.0 / 60 + 1e-9);
}

TEST_F(PlayTest, EnemiesArePlacedFirstAndARowHoldsAtMostSeven)
{
    // The columns are row number, enemies and bricks, so this row asks for ten blocks where seven
    // fit.
    OpenWithPattern(Pattern({{1, 7, 3}}));
    ASSERT_TRUE(Until([] { return GameStats::rowsSpawned == 1; }));
    Frames(1);
    std::vector<pv::SceneObject*> enemies;
    std::vector<pv::SceneObject*> bricks;
    Engine().FindAllWithTag("Enemy", enemies);
    Engine().FindAllWithTag("Brick", bricks);
    // 36 draws per block rarely miss the last free slot; bricks only get what the enemies left.
    EXPECT_GE(enemies.size(), 6u);
    EXPECT_LE(enemies.size() + bricks.size(), 7u);
    // With six enemies one brick may still fit, so bricks must be absent only when enemies hold
    // all seven slots.
    if (enemies.size() == 7u)
    {
        EXPECT_TRUE(bricks.empty());
    }
    // Both counters follow the row's number, not its blocks: at least six enemies were placed, yet
    // both read 1.
    EXPECT_EQ(GameManager::blockCounter, 1);
    EXPECT_EQ(GameManager::blockMaxValue, 1);
}

TEST_F(PlayTest, AboutFourInFiveBricksUseTheCommonTemplate)
{
    OpenWithPattern(Pattern({{1, 0, 7}}));
    std::map<std::string, int> byName = BricksByNameOver(60);
    const int common = byName["Brick(Clone)"];
    const int crystal = byName["CrystalBrick(Clone)"];
    // The two lookups above insert a missing name with a count of 0, so a size of 2 proves that no
    // third name turned up.
    ASSERT_EQ(byName.size(), 2u);
    ASSERT_GT(common + crystal, 400);
    const double share = static_cast<double>(common) / (common + crystal);
    // With 400 bricks and a true share of 0.8 the standard deviation is 0.02, so these bounds lie
    // three deviations to either side.
    EXPECT_GT(share, 0.74);
    EXPECT_LT(share, 0.86);
}

TEST_F(PlayTest, PastTheLastRowTheLastRowRepeatsWithAGrowingNumberAndOneLogLine)
{
    OpenWithPattern(Pattern({{1, 0, 1}, {2, 0, 2}}));
    // Set after opening, because opening sets the interval from the mode. Five rows then take
    // about two seconds.
    GameManager::createTime = 0.5f;
    std::map<std::int64_t, std::int32_t> numbers;
    ASSERT_TRUE(Until(
        [&]
        {
            // Later writes replace earlier ones, so each entry ends as the last number seen while
            // that many rows were out.
            numbers[GameStats::rowsSpawned] = GameManager::blockCounter;
            return GameStats::rowsSpawned == 5;
        }));
    EXPECT_EQ(numbers[1], 1);
    EXPECT_EQ(numbers[2], 2);
    EXPECT_EQ(numbers[3], 3);
    EXPECT_EQ(numbers[5], 5);
    int lines = 0;
    for (const std::string& line : pv::Log::GetRecentLines())
        lines += line.find("pattern table ends") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

TEST(RoundHelpersTest, PatternRowForRepeatsTheLastRowWithItsNumberGrowing)
{
    const std::vector<CSVRow> table = Pattern({{1, 1, 0}, {7, 2, 3}});
    // The index counts from 0, so 1 is the table's last row and keeps its own number.
    EXPECT_EQ(CSVGetInt(GameManager::PatternRowFor(table, 1), "No"), 7);
    const CSVRow past = GameManager::PatternRowFor(table, 4);
    // Index 4 is three past the last index, so the number is 7 + 3 = 10, while the block counts
    // stay those of the last row.
    EXPECT_EQ(CSVGetInt(past, "No"), 10);
    EXPECT_EQ(CSVGetInt(past, "Enemies"), 2);
    EXPECT_EQ(CSVGetInt(past, "Bricks"), 3);
    EXPECT_TRUE(GameManager::PatternRowFor({}, 0).empty());
}

TEST_F(PlayTest, VibrationFollowsTheSettingAndTheStrength)
{
    Open("Challenge");
    pv::Haptics& haptics = pv::HapticsSystem::Of(Engine()).GetHaptics();
    GameManager::VibrateExecution(10);
    EXPECT_EQ(haptics.VibrationCount(), 1);
    GameManager::VibrateExecution(7);
    EXPECT_EQ(haptics.TickCount(), 1);
    // Strength 5 gives neither a vibration nor a tick; the unchanged counts at the end prove it.
    GameManager::VibrateExecution(5);
    CDefine::SetSettingInt(CDefine::KEY_VIBRATION, 0);
    GameManager::VibrateExecution(7);
    GameManager::VibrateExecution(10);
    EXPECT_EQ(haptics.VibrationCount(), 1);
    EXPECT_EQ(haptics.TickCount(), 1);
}

TEST_F(PlayTest, GameOveredFreezesOnlyChallenge)
{
    for (const char* mode : {"Challenge", "Time Attack"})
    {
        SCOPED_TRACE(mode);
        ResetRoundState();
        Open(mode);
        Seconds(1.0);
        GameManager::GameOvered();
        EXPECT_TRUE(GameManager::isGameOver);
        EXPECT_EQ(GameManager::blockMaxValue, 0);
        // Challenge stops the clock at scale 0, while time attack runs on at 1.
        EXPECT_EQ(Engine().GetClock().GetTimeScale(), std::string(mode) == "Challenge" ? 0.0f : 1.0f);
        runner.reset();
    }
}

TEST(CameraControlTest, ScaleGrowsOnlyOnScreensTallerThanTheDesign)
{
    EXPECT_FLOAT_EQ(CameraControl::ScaleFor(450, 800), 1.0f);
    EXPECT_FLOAT_EQ(CameraControl::ScaleFor(800, 800), 1.0f);
    // The height to width ratio is 2.0 against 800 / 450 = 1.778 at the design size, and 2.0 /
    // 1.778 = 1.125.
    EXPECT_FLOAT_EQ(CameraControl::ScaleFor(450, 900), 1.125f);
}

TEST_F(PlayTest, ATallScreenShrinksTheField)
{
    Open("Challenge", 450, 900);
    Frames(1);
    EXPECT_FLOAT_EQ(GameManager::fScale, 1.125f);
    EXPECT_FLOAT_EQ(GameManager::fScreenScaleRatio, 2.0f);
    const pv::Vector3 field = Engine().Find("Field")->GetTransform().GetLocalScale();
    // The field loses what the scale gains: 1 - 0.125 = 0.875, not 1 / 1.125 = 0.889.
    EXPECT_FLOAT_EQ(field.x, 0.875f);
    EXPECT_FLOAT_EQ(field.y, 0.875f);
}

TEST_F(PlayTest, ARunningCameraShakeEndsAtRestWhenTheRoundIsOver)
{
    OpenEmpty();
    Bar().SetActive(false); // the bar takes the flag down at once when it reacts to the end
    Frames(1);
    const pv::SceneObject& camera = *Engine().Find("Main Camera");
    CameraShake& shake = *camera.GetComponent<CameraShake>();
    shake.Begin(10.0f, 1.0f);
    Frames(3);
    // The shake must have moved the camera first, or the final check would pass without any return
    // to rest.
    ASSERT_NE(camera.GetTransform().GetPosition(), shake.GetRestPosition());
    GameManager::isGameOver = true;
    Frames(1);
    EXPECT_EQ(camera.GetTransform().GetPosition(), shake.GetRestPosition());
}

TEST_F(PlayTest, TheFieldFillsEveryScreenShapeWithAsManyRowsToTheLine)
{
    // Screen shapes with the insets a phone may report (top, right, bottom, left pixels). On each the bar
    // stands as high above the safe area's bottom as at the design size, the field's top stays under the
    // score strip, and the rows from the spawn row to the game-over line are as many as at the design size.
    struct Case
    {
        const char* shape;
        int width, height;
        pv::SafeInsets insets;
    };
    const Case cases[] = {{"design", 450, 800, {}},
                          {"tall phone", 1080, 2340, {}},
                          {"tall phone with a notch", 1080, 2340, {132, 0, 92, 0}},
                          {"tablet", 1536, 2048, {}}};
    // Zero means not measured yet. The first case sets the reference, so the design size must stay
    // first in the list.
    float designRows = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shape);
        ResetRoundState();
        pv::SafeArea::Report(c.insets);
        Open("Challenge", c.width, c.height);
        Frames(1);
        const float h = static_cast<float>(c.height);
        const float barFromBottom = Screen({0.0f, Bar().GetTransform().GetPosition().y}).y;
        EXPECT_NEAR((barFromBottom - static_cast<float>(c.insets.bottom)) /
                        (h - static_cast<float>(c.insets.top + c.insets.bottom)),
                    (PlayLayout::kBarY + 5.0f) / 10.0f, 0.02f)
            << "the bar sits low, as at the design size";
        const float squeeze = (h - static_cast<float>(c.insets.top + c.insets.bottom)) / h;
        // The strip is 48 of 800 design pixels, squeezed with the safe height. With the notch that
        // is 140.4 * 2116 / 2340 = 127 pixels, so its bottom lies at 2340 - 132 - 127 = 2081.
        const float stripBottom = h - static_cast<float>(c.insets.top) - 48.0f / 800.0f * h * squeeze;
        const float fieldTop = Screen({0.0f, Engine().Find("Field")->GetTransform().GetPosition().y}).y;
        EXPECT_NEAR(fieldTop, stripBottom, 1.0f) << "the field starts under the score strip";
        const float line = Engine().Find("Field/GameOverLine")->GetTransform().GetPosition().y;
        const float topRow = Engine().Find("Field/SpawnPosition/Slot0")->GetTransform().GetPosition().y;
        const float rows = (topRow - line) / std::abs(GameManager::fDistanceY);
        if (designRows == 0.0f)
            designRows = rows;
        EXPECT_NEAR(rows, designRows, 1e-3f) << "as many rows to the line";
        runner.reset();
    }
    // The insets are reported class-wide and not through the runner, so they are cleared for the
    // tests that follow.
    pv::SafeArea::Report({});
}
