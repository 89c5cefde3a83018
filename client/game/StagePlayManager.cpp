/*
 * Runs one stage from its table rows to its result panel. Creation picks the stage and hands its
 * rows and row interval to the round controller, which does the spawning. Each update then asks in
 * a fixed order whether the stage is missing, the game has ended, or all rows are out and the
 * field is clear. Whichever answer comes first goes through Finish, which freezes the clock,
 * records the result and shows the panel. The panel's ways out start the clock again and load a
 * scene.
 */
#include "client/game/StagePlayManager.h"

#include "client/core/CScene.h"
#include "client/core/CSingleton.h"
#include "client/game/Brick.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/Enemy.h"
#include "client/game/GameManager.h"
#include "client/game/GameOverChecker.h"
#include "client/game/Laser.h"
#include "client/game/ScoreManager.h"
#include "client/game/StageBatch.h"
#include "client/game/StageManager.h"
#include "client/game/StageRecords.h"
#include "client/game/StageTable.h"
#include "client/game/SwipeBarController.h"
#include "client/game/TurretLaserController.h"
#include "client/platform/AdServices.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"

#include <array>
#include <string>
#include <string_view>

namespace
{
/// Row interval of a stage the table does not hold (nothing spawns; the timer only idles).
constexpr float kIdleInterval = 6.0f;
/// The child of a brick that carries its turret beam.
constexpr std::string_view kTurretName = "Turret";
/// Tags of what breaks bricks besides the lasers of the pool and the turret beams: module shots, a bomb
/// blast, and falling items (one may bring the shooting modules or more lasers).
constexpr std::array<std::string_view, 5> kBreakingTags = {
    "LaserModule", "Bomb", SwipeBarController::kTwoLasersTag, SwipeBarController::kShootingModuleTag,
    SwipeBarController::kExtendBarTag};

std::string Text(std::int32_t code)
{
    return CSingleton<CLanguageControl>::Instance().GetReadingText(code);
}

// A label that is unset or already gone is skipped, so a scene may leave any of them out.
void SetLabel(const pv::Ref<pv::UILabel>& label, const std::string& text)
{
    if (pv::UILabel* target = label.Get())
        target->SetText(text);
}

void ShowButton(const pv::Ref<pv::UIButton>& button, bool shown)
{
    if (pv::UIButton* target = button.Get())
        target->GetObject().SetActive(shown);
}
} // namespace

// The choice made on the stage list wins. With none (0), the scene parameter "stage" decides, and
// text that is no stage number falls back to stage 1: "12" gives 12, "0" or "abc" gives 1.
std::int32_t StagePlayManager::ChosenStage()
{
    if (StageManager::StageNumber > 0)
        return StageManager::StageNumber;
    return StageBatch::ParseStageNumber(CScene::GetParam("stage")).value_or(1);
}

// Empty references count as gone, like broken bricks and dead enemies. Empty lists therefore give
// true, also before the first row has spawned, so OnUpdate asks only once all rows are out.
bool StagePlayManager::IsFieldClear()
{
    for (const pv::Ref<Brick>& brick : GameManager::BrickMoves)
    {
        if (brick && !brick->IsBroken())
            return false;
    }
    for (const pv::Ref<Enemy>& enemy : GameManager::EnemyMoves)
    {
        if (enemy && !enemy->IsDead())
            return false;
    }
    return true;
}

// ---- life ------------------------------------------------------------------------------------------------

void StagePlayManager::OnCreate()
{
    iPlayingStage = ChosenStage();
    eResult = EStageResult::Playing;
    // The round controller read a mode at its creation; a stage is of neither.
    GameManager::isChallengeMode = false;
    GameManager::isTimeAttackMode = false;
    m_stage = StageTable::Shipped().Find(iPlayingStage);
    // A missing stage is only logged here. The first OnUpdate ends it as Missing, after OnStart
    // has hidden the panel that Finish then shows.
    if (m_stage == nullptr)
        pv::Log::Error("StagePlayManager: the stage table holds no stage " + std::to_string(iPlayingStage));
    GameManager::createTime = m_stage != nullptr ? m_stage->fInterval : kIdleInterval;
    if (GameManager* manager = gameManager.Get())
    {
        manager->patternData = m_stage != nullptr ? m_stage->lstRows : std::vector<CSVRow>{};
        SetLabel(manager->gameMode, Text(TextCode::kStageLabel) + " " + std::to_string(iPlayingStage));
    }
}

void StagePlayManager::OnStart()
{
    // The stage shows its own result panel; the game-over line only ends the game.
    if (GameOverChecker* checker = overChecker.Get())
        checker->gameOverMenu = nullptr;
    if (pv::SceneObject* panel = resultPanel.Get())
        panel->SetActive(false);
    if (pv::SceneObject* hint = closingHint.Get())
        hint->SetActive(false);
    // The best to beat is the stage's own (the score keeper found no mode best to read).
    ScoreManager::savedHighScore = StageRecords::Read(iPlayingStage).value_or(stStageRecord{}).iBestScore;
    if (const ScoreManager* score = GetObject().GetComponent<ScoreManager>())
        SetLabel(score->highScoreDisplay, CSingleton<CLanguageControl>::Instance().GetReadingTextOr(
                                              TextCode::kHudBestPrefix, ScoreManager::sKeyString) +
                                              BigIntText::ToDecimal(ScoreManager::savedHighScore));
    ShowRows();
}

void StagePlayManager::OnUpdate()
{
    // Keeps Finish from running twice, which would add a second record for the same game.
    if (m_ended)
    {
        // Over the result panel the back key goes where the panel's "Stages" button goes.
        const pv::InputSystem* input = GetEngine().GetSystem<pv::InputSystem>();
        if (input != nullptr && input->GetInput().ScreenBackPressed() && !AdServices::IsCoveringScreen())
            ToStageList();
        return;
    }
    if (m_stage == nullptr)
        return Finish(EStageResult::Missing);
    // Tested before the field, so a game whose final score is already saved counts as failed even
    // if its last brick is gone by now.
    if (ScoreManager::bFinalScoreSaved)
        return Finish(EStageResult::Failed);
    ShowRows();
    const auto rows = static_cast<std::int32_t>(m_stage->lstRows.size());
    // The flag makes the stop happen once. With 20 rows it comes when blockMaxValue reaches 20; a
    // stage with an empty row list gets here on its first update.
    if (!m_allSpawned && GameManager::blockMaxValue >= rows)
    {
        // The round controller would go on repeating the last row; a stage ends with its table.
        if (GameManager* manager = gameManager.Get())
            manager->StopAllSequences();
        m_allSpawned = true;
    }
    // While the game is ending or a continue is on offer, a clear field does not win and the
    // stranded time does not grow. The stage waits for the final score to be saved or for play to
    // go on.
    if (!m_allSpawned || IsEndUnderWay())
        return;
    if (IsFieldClear())
        Finish(EStageResult::Cleared);
    else
        WatchForStranded();
}

// Tries each source that could still break a brick and stops at the first one found. False means
// that none is left, and WatchForStranded counts time only then.
bool StagePlayManager::CanBricksStillBreak(const pv::Engine& engine)
{
    for (const pv::Ref<Enemy>& enemy : GameManager::EnemyMoves)
    {
        if (enemy && !enemy->IsDead())
            return true;
    }
    for (const pv::Ref<Brick>& brick : GameManager::BrickMoves)
    {
        const pv::SceneObject* turret = brick ? brick->GetObject().FindChild(kTurretName) : nullptr;
        const TurretLaserController* beam =
            turret != nullptr ? turret->GetComponent<TurretLaserController>() : nullptr;
        if (beam != nullptr && beam->IsShowing())
            return true;
    }
    if (const CObjectPoolingManager* pool = CObjectPoolingManager::instance())
    {
        for (const pv::Ref<pv::SceneObject>& laser : pool->poolingObjectsList)
        {
            if (laser && laser->IsActiveInHierarchy())
                return true;
        }
    }
    for (const std::string_view tag : kBreakingTags)
    {
        if (engine.FindWithTag(tag) != nullptr)
            return true;
    }
    // The bar's own flag counts even when no module shot is in the air, as between two pairs.
    const pv::SceneObject* bar = engine.FindWithTag(Laser::kBarTag);
    const SwipeBarController* controller = bar != nullptr ? bar->GetComponent<SwipeBarController>() : nullptr;
    return controller != nullptr && controller->isShootingModule;
}

// Called only with all rows out and something left on the field. The time must run unbroken: after
// 2 s with no breaker, one active laser sets the count back to 0.
void StagePlayManager::WatchForStranded()
{
    if (m_closingIn)
        return;
    if (CanBricksStillBreak(GetEngine()))
    {
        m_strandedSeconds = 0.0f;
        return;
    }
    m_strandedSeconds += GetEngine().GetClock().GetDeltaTime();
    if (m_strandedSeconds >= kStrandedSeconds)
        CloseIn();
}

void StagePlayManager::CloseIn()
{
    // Ends the watch for the rest of the stage, so the bricks are hurried only once.
    m_closingIn = true;
    pv::Log::Info("StagePlayManager: stage " + std::to_string(iPlayingStage) +
                  " has bricks left and nothing to break them: the rows close in");
    if (pv::SceneObject* hint = closingHint.Get())
        hint->SetActive(true);
    // The loop walks a copy, so a change to BrickMoves while bricks are hurried cannot invalidate
    // it.
    const std::vector<pv::Ref<Brick>> bricks = GameManager::BrickMoves;
    for (const pv::Ref<Brick>& brick : bricks)
    {
        if (Brick* target = brick.Get())
            target->HurryDown(kClosingStepSeconds);
    }
}

bool StagePlayManager::IsEndUnderWay() const
{
    const GameOverChecker* checker = overChecker.Get();
    return GameManager::isGameOver ||
           (checker != nullptr && (checker->bGoGameOver || checker->IsContinueOffered()));
}

void StagePlayManager::ShowRows()
{
    if (m_stage == nullptr)
        return;
    const auto rows = static_cast<std::int32_t>(m_stage->lstRows.size());
    // The counter may pass the table's length; the cap keeps a 20-row stage at "20/20".
    const std::int32_t spawned = std::min(GameManager::blockMaxValue, rows);
    if (spawned == m_shownRows)
        return;
    m_shownRows = spawned;
    SetLabel(rowsText, std::to_string(spawned) + "/" + std::to_string(rows));
}

// ---- the end of a stage ----------------------------------------------------------------------------------

void StagePlayManager::Finish(EStageResult result)
{
    m_ended = true;
    if (pv::SceneObject* hint = closingHint.Get())
        hint->SetActive(false);
    eResult = result;
    // Stays at 0 until OpenStage or ToStageList sets it back to 1; any further way out of the
    // panel must do the same.
    GetEngine().GetClock().SetTimeScale(0.0f);
    ScoreManager::ShowFinalScore();
    // A stage's own panel stands for the modes' result popup (which the continue screen's decline shows).
    if (pv::SceneObject* modeResult = GetEngine().Find(ScoreManager::kResultPopupName))
        modeResult->SetActive(false);
    // Returns before StageRecords::Add, so a missing stage leaves no record. Retry is hidden too,
    // as it would open the same missing stage.
    if (result == EStageResult::Missing)
    {
        SetLabel(resultTitle, Text(TextCode::kStageComingSoon));
        SetLabel(resultScore, "");
        SetLabel(resultBest, "");
        ShowButton(nextButton, false);
        ShowButton(retryButton, false);
        if (pv::SceneObject* panel = resultPanel.Get())
            panel->SetActive(true);
        return;
    }
    if (result == EStageResult::Cleared)
    {
        // Only a cleared stage closes the game here; a failed one arrives with its final score
        // already saved.
        GameOverChecker::eEndReason = GameOverChecker::EEndReason::StageCleared;
        ScoreManager::SaveFinalScore(); // closes the game; a stage stores no mode best
    }
    // Failed games are added as well, marked as not cleared, and the returned record supplies the
    // best score on the panel.
    const stStageRecord record =
        StageRecords::Add(iPlayingStage, result == EStageResult::Cleared, ScoreManager::totalScore);
    pv::Log::Info("StagePlayManager: stage " + std::to_string(iPlayingStage) +
                  (result == EStageResult::Cleared ? " cleared" : " failed") + " with " +
                  BigIntText::ToDecimal(ScoreManager::totalScore));
    ShowResult(record);
}

void StagePlayManager::ShowResult(const stStageRecord& record) const
{
    const bool cleared = eResult == EStageResult::Cleared;
    SetLabel(resultTitle, cleared ? Text(TextCode::kStageClear) : Text(TextCode::kStageFailed));
    SetLabel(resultScore, Text(TextCode::kHudScorePrefix) + BigIntText::ToDecimal(ScoreManager::totalScore));
    SetLabel(resultBest, Text(TextCode::kHudBestPrefix) + std::to_string(record.iBestScore));
    // Clearing the last stage of the table hides the button, since no next number is found.
    ShowButton(nextButton, cleared && StageTable::Shipped().Find(iPlayingStage + 1) != nullptr);
    ShowButton(retryButton, true);
    if (pv::SceneObject* panel = resultPanel.Get())
        panel->SetActive(true);
}

void StagePlayManager::Retry()
{
    OpenStage(iPlayingStage);
}

// Does not check the table itself; ShowResult offers the button only when the next stage exists.
void StagePlayManager::NextStage()
{
    OpenStage(iPlayingStage + 1);
}

void StagePlayManager::OpenStage(std::int32_t stage)
{
    // Must be set before the load: the new scene's OnCreate reads it through ChosenStage.
    StageManager::StageNumber = stage;
    GetEngine().GetClock().SetTimeScale(1.0f);
    GetEngine().LoadScene(StageBatch::kPlaySceneName);
}

void StagePlayManager::ToStageList()
{
    GetEngine().GetClock().SetTimeScale(1.0f);
    GetEngine().LoadScene(kListSceneName);
}
