#pragma once
// The score keeper: the score of the game in progress, what the player has done over all games (lasers
// bounced off the bar, enemies destroyed, bricks broken) and the two score labels of the play scene. All
// state but the labels is class-wide: it lives for the whole run and is read by the result screen.

#include "client/core/BigInt.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace pv
{
class UILabel;
}

class ScoreManager : public pv::Component
{
public:
    // ---- scene fields -------------------------------------------------------------------------------
    /// "Best : " followed by the best score.
    pv::Ref<pv::UILabel> highScoreDisplay;
    /// "Score : " followed by the current score.
    pv::Ref<pv::UILabel> scoreDisplay;

    // ---- class-wide state ---------------------------------------------------------------------------
    static inline BigInt totalScore = 0;
    static inline BigInt bouncedLaser = 0;
    static inline BigInt killedEnemies = 0;
    static inline BigInt breakedBricks = 0;
    static inline BigInt totalBouncedLaser = 0;
    static inline BigInt totalKilledEnemies = 0;
    static inline BigInt totalBreakedBricks = 0;
    /// Game clock and real-time clock at the start of the game, seconds.
    static inline float normalSTime = 0.0f;
    static inline float scaledSTime = 0.0f;
    /// The best score stored for the current mode, as read at the start of the game.
    static inline BigInt savedHighScore = 0;
    static inline std::string sKeyString = "Best : ";
    static inline std::string sChallengeModeFinalScore;
    static inline std::string sTimeAttackModeFinalScore;

    /// Adds points under a clause: "Laser", "Enemy" and "Brick" also count one event in the all-game totals
    /// and report an achievement whose threshold the new total reaches; any other clause only adds points.
    static void AddScore(const std::string& scoreClause, const BigInt& getScore);

    void OnStart() override;
    void OnPhysicsStep() override;

private:
    void ShowScore();

    BigInt m_shownScore = 0;
    bool m_labelsShown = false;
};
