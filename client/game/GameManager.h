#pragma once
// The round controller of the play scene. It reads the mode from the scene parameters, loads the mode's
// pattern table, measures the spawn grid and fills its top row with new enemies and bricks on a timer. It
// also names the class-wide round state the other gameplay objects share (kept in RoundState); that state
// outlives the play scene, and each game resets what it needs.

#include "client/game/RoundState.h"
#include "client/tables/CSVReader.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/Template.h"
#include "engine/core/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class Brick;
class Enemy;

namespace pv
{
class SceneObject;
class UILabel;
} // namespace pv

class GameManager : public pv::Component
{
public:
    /// What a slot of the spawn grid receives.
    enum class State
    {
        None = 0,
        Enemy = 1,
        Brick = 2
    };

    // ---- scene fields -------------------------------------------------------------------------------
    /// Shows the mode name followed by " Mode"; may be absent.
    pv::Ref<pv::UILabel> gameMode;
    /// Enemy templates, one per enemy kind of the block table, and the kinds' weights in the same order: a
    /// template comes with the chance weight / total weight (one without a weight weighs 1).
    std::vector<pv::Template> gameObjectEnemy;
    std::vector<std::int32_t> enemyWeights;
    /// Brick templates, one per brick kind, the common brick first, and their weights the same way.
    std::vector<pv::Template> gameObjectBrick;
    std::vector<std::int32_t> brickWeights;
    /// The spawn grid; found by the tag "SpawnPosition" when left empty.
    pv::Ref<pv::SceneObject> spawnObject;
    /// Delay from the start of the game to the first row, seconds.
    float firstCreateTime = 0.15f;
    /// The mode's pattern table.
    std::vector<CSVRow> patternData;

    // ---- class-wide round state: names of the fields of RoundState::current.round ---------------------
    static inline bool& isGameOver = RoundState::current.round.isGameOver;
    static inline std::int32_t& isGameContinuedCount = RoundState::current.round.isGameContinuedCount;
    static inline float& fScreenScaleRatio = RoundState::current.round.fScreenScaleRatio;
    static inline float& fScale = RoundState::current.round.fScale;
    static inline float& fDistanceX = RoundState::current.round.fDistanceX;
    static inline float& fDistanceY = RoundState::current.round.fDistanceY;
    static inline float& firstMove = RoundState::current.round.firstMove;
    static inline float& movingDuration = RoundState::current.round.movingDuration;
    static inline bool& isChallengeMode = RoundState::current.round.isChallengeMode;
    static inline bool& isTimeAttackMode = RoundState::current.round.isTimeAttackMode;
    static inline float& createTime = RoundState::current.round.createTime;
    static inline std::int32_t& blockCounter = RoundState::current.round.blockCounter;
    static inline std::int32_t& blockMaxValue = RoundState::current.round.blockMaxValue;
    static inline std::int32_t& destroyedEnemies = RoundState::current.round.destroyedEnemies;
    static inline std::int32_t& destroyedBricks = RoundState::current.round.destroyedBricks;
    /// Enemies currently enabled (each keeps itself in the list).
    static inline std::vector<pv::Ref<Enemy>>& EnemyMoves = RoundState::current.round.EnemyMoves;
    /// Bricks currently enabled.
    static inline std::vector<pv::Ref<Brick>>& BrickMoves = RoundState::current.round.BrickMoves;

    // ---- operations ----------------------------------------------------------------------------------
    /// Sets the object's local scale to one grid cell (|fDistanceX|, |fDistanceY|, 0).
    static void ResizeObjectByDistance(pv::SceneObject& obj);
    /// Adds (1 - fScale, 1 - fScale, 0) to the object's local scale (smaller on screens taller than 16:9).
    static void ResizeObjectByScale(pv::SceneObject& obj);
    /// 10: one vibration; 7: one light tick; nothing when the "Vibration" setting is 0 or for other values.
    static void VibrateExecution(std::int64_t time);
    /// Freezes the game clock (time scale 0).
    void PauseCurrentRoundEntities();
    /// Runs the game clock again (time scale 1).
    void ResumeCurrentRoundEntities();
    /// The game-over step: the game has ended; Challenge freezes the clock; the final score is saved.
    static void GameOvered();

    /// The pattern row used for the n-th spawn (0-based): past the table's end its last row repeats, its
    /// "No" growing by one per spawn.
    static CSVRow PatternRowFor(const std::vector<CSVRow>& table, std::int32_t index);

    void OnCreate() override;
    void OnStart() override;

    /// The mode label's text for a mode text: the language table's name of the mode in the player's
    /// language, or the mode text followed by " Mode".
    static std::string ModeTitle(const std::string& modeText);

private:
    pv::Sequence RowTimer(float firstWait);
    void ReadMode();
    void MeasureGrid();
    void SpawnRow();
    void FillSlots(std::vector<State>& slots, std::int32_t count, State code);
    pv::SceneObject* CreateBlock(State code, const pv::Vector3& position);

    bool m_loggedPastTable = false;
};
