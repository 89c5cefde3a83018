// The stage mode in the game's runner: the stage list's buttons and its one StageManager, a stage that is
// cleared when its last row has spawned and its last block breaks, a stage lost at the line, a stage the
// table does not hold, and what a stage game stores (its record, no mode best, no totals, no ranking).

#include "EndGameFixture.h"

#include "client/core/CDefine.h"
#include "client/core/CSingleton.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/Laser.h"
#include "client/game/StageBatch.h"
#include "client/game/StageRecords.h"
#include "client/game/StageTable.h"
#include "client/scenes/StageListScene.h"
#include "client/scenes/StagePlayScene.h"
#include "client/screens/PauseController.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/testing/TestHarness.h"

using namespace endgame_test;

// Plays stages in the game's runner and checks how each one ends. A test opens a stage by number,
// waits until blockMaxValue reaches the stage's row count, then clears the field, strands it or
// lets a block reach the line. The outcome is read from StagePlayManager's static result, the
// result panel, the stored record and the settings. A derived fixture repeats this with a stage
// table one line longer, and a final test checks the stage button alone in a bare harness.
class StagePlayTest : public EndGameTest
{
protected:
    void OpenStage(std::int32_t stage, const std::string& answer = "")
    {
        OpenRun(StagePlayScene::kName, {{"stage", std::to_string(stage)}}, answer);
    }
    /// Breaks every brick and kills every enemy on the field.
    static void ClearTheField()
    {
        // Loops over a copy, so the loop stays valid even if breaking a brick changes the
        // class-wide list.
        const std::vector<pv::Ref<Brick>> bricks = GameManager::BrickMoves;
        for (const pv::Ref<Brick>& brick : bricks)
        {
            if (brick && !brick->IsBroken())
                brick->BombExecution();
        }
        const std::vector<pv::Ref<Enemy>> enemies = GameManager::EnemyMoves;
        for (const pv::Ref<Enemy>& enemy : enemies)
        {
            if (enemy && !enemy->IsDead())
                enemy->DestoryEnemies();
        }
    }
    std::int32_t Rows(std::int32_t stage) const
    {
        // The stage must be in the table, because the result of Find is used without a check.
        return static_cast<std::int32_t>(StageTable::Shipped().Find(stage)->lstRows.size());
    }
    pv::SceneObject& ResultPanel() { return *Stage().resultPanel; }
    // Looked up again on each call, so no reference is kept across a scene load. A stage scene
    // must be open.
    StagePlayManager& Stage() { return *Engine().FindObjectOfType<StagePlayManager>(); }
};

TEST_F(StagePlayTest, AStageIsClearedWhenItsLastRowHasSpawnedAndItsLastBlockBreaks)
{
    OpenStage(1);
    const std::int32_t rows = Rows(1);
    Seconds(7.0); // two rows are out
    // An empty field alone must not end the stage: with rows still to spawn, the result has to
    // stay Playing.
    ClearTheField();
    Frames(2);
    EXPECT_EQ(StagePlayManager::eResult, StagePlayManager::EStageResult::Playing) << "rows are still to come";
    // blockMaxValue follows the row number, so it equals the row count once the last row is out.
    ASSERT_GT(TimeWhen([&] { return GameManager::blockMaxValue == rows; }), 0.0);
    // One interval and a second more is time enough for another row, had the stage repeated its
    // last row as the endless modes do.
    Seconds(StageTable::Shipped().Find(1)->fInterval + 1.0);
    EXPECT_EQ(GameManager::blockMaxValue, rows) << "a stage ends with its table";
    // The last points come in a frame too short for a physics step, the one that ends the stage.
    ClearTheField();
    // At this scale a frame of 1/60 second advances the game by only about 0.00017 seconds.
    Engine().GetClock().SetTimeScale(0.01f);
    Frames(1);
    EXPECT_EQ(StagePlayManager::eResult, StagePlayManager::EStageResult::Cleared);
    EXPECT_EQ(State(), RunReport::kStateGameOver);
    EXPECT_EQ(GameOverChecker::eEndReason, GameOverChecker::EEndReason::StageCleared);
    EXPECT_EQ(Engine().GetClock().GetTimeScale(), 0.0f);
    EXPECT_TRUE(ResultPanel().IsActiveSelf());
    EXPECT_TRUE(Stage().nextButton->GetObject().IsActiveSelf());
    EXPECT_EQ(Stage().resultTitle->GetText(),
              CSingleton<CLanguageControl>::Instance().GetReadingText(TextCode::kStageClear));
    // The total is a big integer and the record holds 32 bits; value() throws, failing the test,
    // if the score does not fit.
    EXPECT_EQ(StageRecords::Read(1), (stStageRecord{true, BigIntToInt32(ScoreManager::totalScore).value()}));
    EXPECT_EQ(Engine().Find("ScoreLabel")->GetComponent<pv::UILabel>()->GetText(),
              "Score : " + BigIntText::ToDecimal(ScoreManager::totalScore))
        << "the top strip shows the last block's points too";
    // A stage game is of neither mode: no mode best, no totals, nothing for the weekly ranking.
    EXPECT_GT(ScoreManager::totalScore, 0);
    // The positive score checked above matters here: the keys are absent because stage games do
    // not store them, not because there was nothing to store.
    EXPECT_FALSE(Engine().GetSettings().HasKey(CDefine::KEY_BEST.key));
    EXPECT_FALSE(Engine().GetSettings().HasKey(CDefine::KEY_TIMEATTACK_BEST.key));
    EXPECT_FALSE(Engine().GetSettings().HasKey(CDefine::KEY_TOTAL_BRICKS.key));
    EXPECT_EQ(ScoreManager::iRankSubmissions, 0);
    EXPECT_TRUE(analytics->events.empty());
    // Leaving the screen and coming back over the finished stage does not start it again.
    GameCore::PauseController& pause = *Engine().FindObjectOfType<GameCore::PauseController>();
    pause.Pause();
    pause.Resume();
    Frames(2);
    EXPECT_EQ(Engine().GetClock().GetTimeScale(), 0.0f);
}

TEST_F(StagePlayTest, AStageLostAtTheLineKeepsItsBestScoreUncleared)
{
    OpenStage(2, "decline");
    Frames(2);
    // Gives the lost stage a known score. More points may come before the end, so the checks below
    // accept a higher total and compare the record with the total itself.
    ScoreManager::totalScore = 1234;
    Place(false, OnTheLine(0.0f));
    ASSERT_GT(TimeWhen([&] { return State() == RunReport::kStateGameOver; }), 0.0);
    EXPECT_EQ(StagePlayManager::eResult, StagePlayManager::EStageResult::Failed);
    ASSERT_GE(ScoreManager::totalScore, 1234);
    // A lost stage still writes a record, with the cleared flag false and the score kept.
    EXPECT_EQ(StageRecords::Read(2), (stStageRecord{false, BigIntToInt32(ScoreManager::totalScore).value()}));
    EXPECT_TRUE(ResultPanel().IsActiveSelf());
    EXPECT_FALSE(Stage().nextButton->GetObject().IsActiveSelf());
    EXPECT_TRUE(Stage().retryButton->GetObject().IsActiveSelf());
    EXPECT_EQ(GameOverChecker::eEndReason, GameOverChecker::EEndReason::Line);
    EXPECT_EQ(ScoreManager::iRankSubmissions, 0);
}

TEST_F(StagePlayTest, AStageWhoseLastEnemyDiesFirstClosesInWithAHintAndEndsWithinSeconds)
{
    OpenStage(1, "decline");
    const std::int32_t rows = Rows(1);
    // After the last row no new enemy can arrive to replace the ones killed below.
    ASSERT_GT(TimeWhen([&] { return GameManager::blockMaxValue == rows; }), 0.0);
    Frames(30); // the last row's blocks have started
    // The last enemy dies; its lasers and drops are gone too: bricks are left and nothing can break them.
    const std::vector<pv::Ref<Enemy>> enemies = GameManager::EnemyMoves;
    // Kills the enemies only; ClearTheField would break the bricks too, and the stage would be
    // cleared instead of stranded.
    for (const pv::Ref<Enemy>& enemy : enemies)
    {
        if (enemy && !enemy->IsDead())
            enemy->DestoryEnemies();
    }
    Frames(1);
    for (const char* item : {"Item_twoLasers", "Item_shootingModule", "Item_extendBar"})
    {
        // Each pass switches off the drop it found. The loop ends because the search then no
        // longer returns that drop.
        while (pv::SceneObject* drop = Engine().FindWithTag(item))
            drop->SetActive(false);
    }
    for (const pv::Ref<pv::SceneObject>& laser : Pool().poolingObjectsList)
    {
        // The pool's list holds idle lasers as well, so only those active in the scene are put
        // away.
        if (laser && laser->IsActiveInHierarchy())
            laser->GetComponent<Laser>()->InActiveGameObject();
    }
    ASSERT_FALSE(StagePlayManager::IsFieldClear()) << "bricks are left";
    const double stranded = Now();
    EXPECT_FALSE(Stage().closingHint->IsActiveSelf());

    const double closing = TimeWhen([&] { return Stage().IsClosingIn(); });
    ASSERT_GT(closing, 0.0);
    // The wait is counted from the moment nothing could break the bricks; the extra 0.1 seconds
    // allows for whole frames.
    EXPECT_LE(closing - stranded, StagePlayManager::kStrandedSeconds + 0.1);
    EXPECT_TRUE(Stage().closingHint->IsActiveSelf()) << "a hint says what is happening";
    const double ended = TimeWhen([&] { return Stage().IsEnded(); });
    ASSERT_GT(ended, 0.0);
    EXPECT_LT(ended - stranded, 6.0) << "the rows reach the line within a few seconds, not in 40";
    EXPECT_EQ(StagePlayManager::eResult, StagePlayManager::EStageResult::Failed);
    // Closing in is no separate ending: the bricks are brought to the line and the stage is lost
    // there in the usual way.
    EXPECT_EQ(GameOverChecker::eEndReason, GameOverChecker::EEndReason::Line);
    EXPECT_FALSE(Stage().closingHint->IsActiveSelf()) << "the result panel takes its place";
}

TEST_F(StagePlayTest, AStageWithALaserStillInFlightDoesNotCloseIn)
{
    OpenStage(1, "decline");
    ASSERT_GT(TimeWhen([&] { return GameManager::blockMaxValue == Rows(1); }), 0.0);
    const std::vector<pv::Ref<Enemy>> enemies = GameManager::EnemyMoves;
    for (const pv::Ref<Enemy>& enemy : enemies)
    {
        if (enemy && !enemy->IsDead())
            enemy->DestoryEnemies();
    }
    // A laser bouncing between the top wall and a block keeps the stage going.
    Laser& laser = *Pool().UseAPooledObject({0.0f, 0.0f, 0.0f}, 0.0f)->GetComponent<Laser>();
    laser.SetStartVelocity({0.0f, 3.0f});
    // Three times the stranded wait, so the closing in would have begun long before if the laser
    // were not counted.
    Seconds(3.0 * StagePlayManager::kStrandedSeconds);
    EXPECT_TRUE(laser.GetObject().IsActiveInHierarchy());
    // The enemies are dead, so the laser in flight is what keeps this true.
    EXPECT_TRUE(StagePlayManager::CanBricksStillBreak(Engine()));
    EXPECT_FALSE(Stage().IsClosingIn());
}

TEST_F(StagePlayTest, AStageTheTableDoesNotHoldEndsAtOnceWithTheComingSoonText)
{
    OpenStage(99);
    Frames(2);
    EXPECT_EQ(StagePlayManager::eResult, StagePlayManager::EStageResult::Missing);
    EXPECT_EQ(Stage().resultTitle->GetText(),
              CSingleton<CLanguageControl>::Instance().GetReadingText(TextCode::kStageComingSoon));
    // A retry would look for the same absent stage, so the button is hidden.
    EXPECT_FALSE(Stage().retryButton->GetObject().IsActiveSelf());
    // Nothing is stored for an absent stage, not even an uncleared record with a score of 0.
    EXPECT_EQ(StageRecords::Read(99), std::nullopt);
    EXPECT_TRUE(pv::Log::Contains("holds no stage 99"));
}

TEST_F(StagePlayTest, TheStageListOpensTheChosenStageAndKeepsOneStageManager)
{
    OpenRun(StageListScene::kName, {});
    Frames(2);
    StageBatch* twelve = nullptr;
    std::vector<StageBatch*> batches;
    Engine().FindObjectsOfType(batches);
    EXPECT_EQ(batches.size(), StageTable::Shipped().Stages().size());
    // Picks the button by its number, not its place in the list. The pointer stays null when no
    // button has that number, which the next check catches.
    for (StageBatch* batch : batches)
        twelve = batch->myStageNumber == 12 ? batch : twelve;
    ASSERT_NE(twelve, nullptr);
    // Goes through the button's own click, so the link from the button to the stage choice is
    // tested as well.
    twelve->GetObject().GetComponent<pv::UIButton>()->Click();
    Frames(2);
    EXPECT_EQ(StageManager::StageNumber, 12);
    EXPECT_TRUE(pv::Log::Contains("스테이지 No = 12"));
    // The chosen number has to travel from StageManager's static, set in the list scene, to the
    // play scene that was opened.
    EXPECT_EQ(StagePlayManager::iPlayingStage, 12);
    EXPECT_EQ(Engine().Find("GameController")->GetComponent<GameManager>()->gameMode->GetText().back(), '2');
    // Back to the list, twice: the chosen stage is forgotten each time, and one StageManager lives on.
    for (int opening = 0; opening < 2; ++opening)
    {
        Engine().LoadScene(StageListScene::kName);
        Frames(2);
        EXPECT_EQ(StageManager::StageNumber, 0);
        std::vector<StageManager*> managers;
        Engine().FindObjectsOfType(managers);
        // The manager outlives scene loads, so each new opening of the list could add a second
        // one; exactly one may remain.
        EXPECT_EQ(managers.size(), 1u);
    }
}

// Prepares its own copy of the assets in the constructor, before a test opens a scene, because the
// game must read the longer table from the start.
class StageTableLineTest : public StagePlayTest
{
protected:
    /// The shipped stages and one more, a line of the stage table: one row of a single enemy.
    StageTableLineTest()
    {
        // The first field is the stage number; the last two give the row's one enemy and no
        // bricks.
        assets.AppendLine("stages.csv", "31,4,120,1,0");
        assetsDir = assets.GetPath();
    }
    // Members of this class are destroyed before those of the base, so without this the runner
    // would outlive the assets folder it was opened with.
    ~StageTableLineTest() override { runner.reset(); }

    AssetsCopy assets;
};

TEST_F(StageTableLineTest, AThirtyFirstStageIsOneLineOfTheStageTable)
{
    OpenRun(StageListScene::kName, {});
    Frames(2);
    std::vector<StageBatch*> batches;
    Engine().FindObjectsOfType(batches);
    // The thirty shipped stages and the added one each get a button, with no change to the list
    // scene.
    ASSERT_EQ(batches.size(), 31u);
    StageBatch* last = nullptr;
    for (StageBatch* batch : batches)
        last = batch->myStageNumber == 31 ? batch : last;
    ASSERT_NE(last, nullptr);
    last->GetObject().GetComponent<pv::UIButton>()->Click();
    Frames(2);
    ASSERT_EQ(StagePlayManager::iPlayingStage, 31);
    // Rows reads the same table the game uses, so a count of 1 shows that the added line was
    // loaded.
    ASSERT_EQ(Rows(31), 1);
    // Waits for the enemy as well as the row number; otherwise ClearTheField could run on an empty
    // list and kill nothing.
    ASSERT_GT(TimeWhen([&] { return GameManager::blockMaxValue == 1 && !GameManager::EnemyMoves.empty(); }),
              0.0);
    Frames(2);
    ClearTheField();
    ASSERT_GT(TimeWhen([&] { return Stage().IsEnded(); }), 0.0);
    EXPECT_EQ(StagePlayManager::eResult, StagePlayManager::EStageResult::Cleared);
    // Its record is kept under its own key, as every stage's is.
    EXPECT_EQ(Engine().GetSettings().GetString("Stage 31 : ", ""),
              "1," + BigIntText::ToDecimal(ScoreManager::totalScore));
    EXPECT_FALSE(Stage().nextButton->GetObject().IsActiveSelf()) << "the table holds no stage 32";
}

TEST(StageBatchTest, AButtonWhoseLabelIsNotAStageNumberIsSkipped)
{
    // The whole label must be digits and give a number from 1 up that fits 32 bits. So "12a" fails
    // on its tail, " 4" on its leading space, and 99999999999 because it exceeds 2147483647.
    const std::pair<const char*, std::optional<std::int32_t>> labels[] = {{"12", 12},
                                                                          {"1", 1},
                                                                          {"0", std::nullopt},
                                                                          {"x", std::nullopt},
                                                                          {"12a", std::nullopt},
                                                                          {"-3", std::nullopt},
                                                                          {" 4", std::nullopt},
                                                                          {"", std::nullopt},
                                                                          {"99999999999", std::nullopt}};
    for (const auto& [text, number] : labels)
        EXPECT_EQ(StageBatch::ParseStageNumber(text), number) << text;

    pv::testing::TestHarness harness;
    harness.RegisterScene("List",
                          [](pv::Scene& scene)
                          {
                              pv::SceneObject& button = scene.CreateObject("Stage ?");
                              // The label and the button are in place before StageBatch is added,
                              // so it finds both when it starts.
                              button.CreateChild("Text").AddComponent<pv::UILabel>().SetText("x");
                              button.AddComponent<pv::UIButton>();
                              button.AddComponent<StageBatch>();
                          });
    ASSERT_TRUE(harness.LoadScene("List"));
    harness.StepFrames(1);
    StageBatch& batch = *harness.FindObjectOfType<StageBatch>();
    EXPECT_EQ(batch.myStageNumber, 0);
    EXPECT_FALSE(batch.GetObject().GetComponent<pv::UIButton>()->IsInteractable());
    EXPECT_TRUE(pv::Log::Contains("not a stage number"));
    // Any number other than 0 would do: an unread label leaves the button's own number at 0, and
    // entering must not write that over the current choice.
    StageManager::StageNumber = 5;
    batch.EnterStage();
    EXPECT_EQ(StageManager::StageNumber, 5);
    // The number is static, so it is put back to 0, meaning no stage chosen, for the tests that
    // follow.
    StageManager::StageNumber = 0;
}
