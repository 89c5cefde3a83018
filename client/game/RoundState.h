#pragma once
// The state of the game in play that the gameplay objects share, kept in one object: the round controller's
// flags, grid measures, step timing and counters (GameManager), the score keeper's scores, totals and
// end-of-game bookkeeping (ScoreManager), the counters of the run report (GameStats), how the game ended
// (GameOverChecker) and the stage being played (StagePlayManager). Those classes
// reach it under their own class-wide names, which are references into RoundState::current
// (GameManager::isGameOver is RoundState::current.round.isGameOver), so gameplay code reads as before.
//
// The state outlives the play scene. Each game resets the parts it needs where it always has (the round
// controller at its creation and start, the score keeper when it starts, the counters when a play scene is
// built); Reset() puts every field back to its value at program start in one call, so a field added here
// can never leave a later game, or a later test, starting dirty. Shared state of the round belongs here,
// not in a new class-wide field of its own.

#include "client/core/BigInt.h"
#include "client/game/EEndReason.h"
#include "client/game/EStageResult.h"
#include "client/online/DateTime.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Brick;
class Enemy;

struct RoundState
{
    /// The round controller's shared state (GameManager).
    struct Round
    {
        bool isGameOver = false;
        std::int32_t isGameContinuedCount = 0;
        /// Screen height / width and the screen scale factor (at least 1), both from the camera.
        float fScreenScaleRatio = 0.0f;
        float fScale = 0.0f;
        /// Horizontal spacing and vertical step of the spawn grid.
        float fDistanceX = 0.0f;
        float fDistanceY = 0.0f;
        /// Delay from a block's start to its first step, and the duration of one step, seconds.
        float firstMove = 0.4f;
        float movingDuration = 0.175f;
        bool isChallengeMode = false;
        bool isTimeAttackMode = false;
        /// The row interval, and the interval between a block's steps, seconds.
        float createTime = 0.0f;
        /// The "No" of the row being spawned (new bricks take their number from it).
        std::int32_t blockCounter = 0;
        /// Index of the next pattern row to spawn.
        std::int32_t blockMaxValue = 0;
        std::int32_t destroyedEnemies = 0;
        std::int32_t destroyedBricks = 0;
        /// Enemies and bricks currently enabled (each keeps itself in its list).
        std::vector<pv::Ref<Enemy>> EnemyMoves;
        std::vector<pv::Ref<Brick>> BrickMoves;
    };

    /// The score keeper's state (ScoreManager).
    struct Score
    {
        BigInt totalScore = 0;
        /// Points of this game under the clauses "Laser", "Enemy" and "Brick".
        BigInt bouncedLaser = 0;
        BigInt killedEnemies = 0;
        BigInt breakedBricks = 0;
        /// Events over all games (loaded from the settings store when a game of a mode starts).
        BigInt totalBouncedLaser = 0;
        BigInt totalKilledEnemies = 0;
        BigInt totalBreakedBricks = 0;
        /// Game clock and real-time clock at the start of the game, seconds.
        float normalSTime = 0.0f;
        float scaledSTime = 0.0f;
        /// Server time at the start of the game, and whether the server clock had a base then.
        DateTime serverSTime;
        bool bServerTimeAtStart = false;
        /// The best score stored for the current mode, as read at the start of the game.
        BigInt savedHighScore = 0;
        std::string sKeyString = "Best : ";
        std::string sChallengeModeFinalScore;
        std::string sTimeAttackModeFinalScore;
        /// This game's final score has been saved.
        bool bFinalScoreSaved = false;
        /// "inputrank" submissions sent at the end of this game, and what their answer gave.
        std::int32_t iRankSubmissions = 0;
        bool bRankAnswered = false;
        std::optional<std::int32_t> iAnsweredRank;
        /// The ranking week stored when the game began.
        std::int32_t iWeekAtStart = 0;
    };

    /// Counters of one game for the run report and the balance figures (GameStats).
    struct Counters
    {
        std::int64_t rowsSpawned = 0;
        std::int64_t lasersFired = 0;
        std::int64_t laserBarContacts = 0;
        std::int64_t itemsCaught = 0;
        std::int64_t lasersSplit = 0;
        std::int64_t itemsDropped = 0;
        std::int64_t moduleShots = 0;
        std::int64_t turretBeams = 0;
        std::int64_t laserItems = 0;
        std::int64_t bricksBroken = 0;
        std::int64_t enemiesDestroyed = 0;
    };

    /// How the game ended (GameOverChecker).
    struct End
    {
        EEndReason eEndReason = EEndReason::None;
    };

    /// The stage of the current (or last) stage game, and where it stands (StagePlayManager).
    struct Stage
    {
        std::int32_t iPlayingStage = 0;
        EStageResult eResult = EStageResult::Playing;
    };

    Round round;
    Score score;
    Counters counters;
    End end;
    Stage stage;

    /// Every field back to its value at program start.
    void Reset() { *this = RoundState{}; }

    /// The one state of the run.
    static RoundState current;
};

inline RoundState RoundState::current;
