/*
 * Runs the rows of a game: picks the mode, loads its pattern table, then clones a row of enemies
 * and bricks at each interval. ReadMode comes first, in OnCreate, because it sets the table and
 * the interval used by the timer that OnStart starts. OnStart measures the grid before that timer,
 * since each block is resized to the measured cell. RowTimer then calls SpawnRow, which takes the
 * pattern row numbered blockMaxValue, spreads its counts over random slots and clones a template
 * for each filled slot.
 */
#include "client/game/GameManager.h"

#include "client/core/CDefine.h"
#include "client/core/CScene.h"
#include "client/core/CSingleton.h"
#include "client/game/BlockKindTable.h"
#include "client/game/GameStats.h"
#include "client/game/PatternTable.h"
#include "client/game/ScoreManager.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/HapticsSystem.h"
#include "engine/ui/UILabel.h"

#include <cmath>

namespace
{
constexpr int kSlotsPerRow = 7;
constexpr int kTriesPerBlock = 36;
constexpr const char* kModeTimeAttack = "Time Attack";
} // namespace

// ---- class-wide operations ---------------------------------------------------------------------------

void GameManager::ResizeObjectByDistance(pv::SceneObject& obj)
{
    // The measured distances carry the sign of the grid's direction: rows that run downward give a
    // negative fDistanceY, which would flip the block without abs.
    obj.GetTransform().SetLocalScale({std::abs(fDistanceX), std::abs(fDistanceY), 0.0f});
}

// The change is added to the present scale, so each call applies it again; restore the base scale
// before a second call. With fScale 1.2 a scale of 0.5 becomes 0.3.
void GameManager::ResizeObjectByScale(pv::SceneObject& obj)
{
    const pv::Vector3 scale = obj.GetTransform().GetLocalScale();
    obj.GetTransform().SetLocalScale({scale.x + (1.0f - fScale), scale.y + (1.0f - fScale), scale.z});
}

void GameManager::VibrateExecution(std::int64_t time)
{
    if (CDefine::GetSettingInt(CDefine::KEY_VIBRATION) == 0)
        return;
    pv::Engine* engine = pv::Engine::Current();
    if (engine == nullptr)
        return;
    pv::Haptics& haptics = pv::HapticsSystem::Of(*engine).GetHaptics();
    if (time == 10)
        haptics.Vibrate();
    else if (time == 7)
        haptics.LightTick();
}

void GameManager::PauseCurrentRoundEntities()
{
    GetEngine().GetClock().SetTimeScale(0.0f);
}

void GameManager::ResumeCurrentRoundEntities()
{
    GetEngine().GetClock().SetTimeScale(1.0f);
}

// Saves the score before zeroing the counters, so the save still finds this round's values. With
// blockMaxValue back at 0, a following row would start the table from its top.
void GameManager::GameOvered()
{
    isGameOver = true;
    pv::Engine* engine = pv::Engine::Current();
    if (isChallengeMode && engine != nullptr)
        engine->GetClock().SetTimeScale(0.0f);
    ScoreManager::SaveFinalScore();
    destroyedEnemies = 0;
    blockMaxValue = 0;
}

// index must not be negative, as only the upper end is checked. With 20 rows whose last "No" is
// 20, index 22 is 3 past the last index 19, so the copy gets "No" 23. A last row without "No"
// counts as number 20, the table's size. An empty table gives an empty row.
CSVRow GameManager::PatternRowFor(const std::vector<CSVRow>& table, std::int32_t index)
{
    if (table.empty())
        return {};
    const auto last = static_cast<std::int32_t>(table.size()) - 1;
    if (index <= last)
        return table[static_cast<std::size_t>(index)];
    CSVRow row = table.back();
    row["No"] = CSVGetInt(row, "No").value_or(last + 1) + (index - last);
    return row;
}

// ---- play scene --------------------------------------------------------------------------------------

void GameManager::OnCreate()
{
    isGameOver = false;
    isGameContinuedCount = 0;
    ReadMode();
}

std::string GameManager::ModeTitle(const std::string& modeText)
{
    // The language table names both modes in every language ("Challenge Mode" in English); another mode
    // text reads as it is with " Mode" after it.
    const CLanguageControl& texts = CSingleton<CLanguageControl>::Instance();
    const std::string english = modeText + " Mode";
    if (modeText == "Challenge")
        return texts.GetReadingTextOr(TextCode::kModeTitleChallenge, english);
    if (modeText == kModeTimeAttack)
        return texts.GetReadingTextOr(TextCode::kModeTitleTimeAttack, english);
    return english;
}

void GameManager::ReadMode()
{
    const std::string mode = CScene::GetParam("mode");
    std::string modeText = mode;
    // The mode flags outlive the scene: with no parameter, a mode left set by an earlier game is
    // kept and the label reads "Error Mode". Challenge steps in only when neither flag is set.
    if (mode.empty())
    {
        modeText = "Error";
        if (!isChallengeMode && !isTimeAttackMode)
        {
            // A play scene opened without a mode in a fresh run has no table to play; it plays Challenge.
            pv::Log::Warning("GameManager: no \"mode\" parameter; playing Challenge");
            isChallengeMode = true;
            modeText = "Challenge";
        }
    }
    else if (mode == kModeTimeAttack)
    {
        isChallengeMode = false;
        isTimeAttackMode = true;
    }
    else
    {
        isChallengeMode = true;
        isTimeAttackMode = false;
    }
    if (pv::UILabel* label = gameMode.Get())
        label->SetText(ModeTitle(modeText));
    if (isChallengeMode)
    {
        patternData = PatternTable::Read("pattern");
        createTime = 6.0f;
    }
    else if (isTimeAttackMode)
    {
        patternData = PatternTable::Read("tam_pattern");
        createTime = 5.0f;
    }
}

void GameManager::OnStart()
{
    if (!spawnObject)
        spawnObject = GetEngine().FindWithTag("SpawnPosition");
    blockMaxValue = 0;
    destroyedEnemies = 0;
    destroyedBricks = 0;
    MeasureGrid();
    StartSequence(RowTimer(firstCreateTime));
}

void GameManager::MeasureGrid()
{
    pv::SceneObject* grid = spawnObject.Get();
    if (grid == nullptr || grid->GetChildCount() < kSlotsPerRow + 1)
    {
        pv::Log::Error("GameManager: the spawn grid needs eight children");
        return;
    }
    // Children 0 and 1 are neighbours in the top row and child 7 is the first slot below it. With
    // child 0 at (-3, 4), child 1 at (-2, 4) and child 7 at (-3, 3), fDistanceX is 1 and
    // fDistanceY is -1.
    const pv::Vector3 first = grid->GetChild(0).GetTransform().GetPosition();
    fDistanceX = grid->GetChild(1).GetTransform().GetPosition().x - first.x;
    fDistanceY = grid->GetChild(kSlotsPerRow).GetTransform().GetPosition().y - first.y;
}

pv::Sequence GameManager::RowTimer(float firstWait)
{
    co_await pv::WaitSeconds(firstWait);
    while (true)
    {
        SpawnRow();
        // createTime is read again on each pass, so a change takes effect from the next wait.
        co_await pv::WaitSeconds(createTime);
    }
}

// Draws a slot at random and retries while it is taken; after 36 misses the block is left out, so
// an overfull row still ends. Were 6 of 7 slots taken and the draws even, all 36 would miss with a
// chance of (6/7)^36, about 0.4%. A count of zero or less places nothing.
void GameManager::FillSlots(std::vector<State>& slots, std::int32_t count, State code)
{
    pv::Random& random = GetEngine().GetRandom();
    for (std::int32_t n = 0; n < count; ++n)
    {
        for (int attempt = 0; attempt < kTriesPerBlock; ++attempt)
        {
            const auto slot = static_cast<std::size_t>(random.Range(0, kSlotsPerRow));
            if (slot < slots.size() && slots[slot] == State::None)
            {
                slots[slot] = code;
                break;
            }
        }
    }
}

void GameManager::SpawnRow()
{
    pv::SceneObject* grid = spawnObject.Get();
    if (grid == nullptr)
        return;
    if (blockMaxValue >= static_cast<std::int32_t>(patternData.size()) && !patternData.empty() &&
        !m_loggedPastTable)
    {
        m_loggedPastTable = true;
        pv::Log::Warning("GameManager: the pattern table ends after " + std::to_string(patternData.size()) +
                         " rows; its last row repeats");
    }
    const CSVRow row = PatternRowFor(patternData, blockMaxValue);
    // One entry per grid child, so slot numbers match the child numbers used below. Enemies are
    // placed first, so in a crowded row the bricks are likelier to be left out.
    std::vector<State> slots(grid->GetChildCount(), State::None);
    FillSlots(slots, CSVGetInt(row, "Enemies").value_or(0), State::Enemy);
    FillSlots(slots, CSVGetInt(row, "Bricks").value_or(0), State::Brick);
    // Set before the blocks are cloned, so code run by a new block already finds this row's
    // number.
    blockCounter = CSVGetInt(row, "No").value_or(0);
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        if (slots[i] != State::None)
            CreateBlock(slots[i], grid->GetChild(i).GetTransform().GetPosition());
    }
    ++blockMaxValue;
    ++GameStats::rowsSpawned;
}

pv::SceneObject* GameManager::CreateBlock(State code, const pv::Vector3& position)
{
    const bool enemy = code == State::Enemy;
    const std::vector<pv::Template>& recipes = enemy ? gameObjectEnemy : gameObjectBrick;
    if (recipes.empty())
        return nullptr;
    const std::size_t kind =
        BlockKindTable::Draw(enemy ? EBlockRole::Enemy : EBlockRole::Brick,
                             enemy ? enemyWeights : brickWeights, recipes.size(), GetEngine().GetRandom());
    pv::SceneObject* block = GetEngine().Clone(recipes[kind], position, 0.0f);
    if (block != nullptr)
        ResizeObjectByDistance(*block);
    return block;
}
