#include "client/game/ScoreManager.h"

#include "client/core/CDefine.h"
#include "client/core/CSingleton.h"
#include "client/game/GameManager.h"
#include "client/tables/CAchieveControl.h"
#include "engine/core/Engine.h"
#include "engine/ui/UILabel.h"

namespace
{
const std::string kTimeAttackBestKey = "TimeAttack Best : ";

void ReportAchievement(stAchieve::e_Type type, const BigInt& total)
{
    CAchieveControl& achievements = CSingleton<CAchieveControl>::Instance();
    const std::string id = achievements.GetAchieveID(type, 0, total);
    if (!id.empty())
        achievements.SocialReportProgress(id, 100.0);
}
} // namespace

void ScoreManager::AddScore(const std::string& scoreClause, const BigInt& getScore)
{
    if (scoreClause == "Laser")
    {
        ++totalBouncedLaser;
        bouncedLaser += getScore;
        CDefine::TOTALBOUNCE = totalBouncedLaser;
        ReportAchievement(stAchieve::e_Type::laser, totalBouncedLaser);
    }
    else if (scoreClause == "Enemy")
    {
        ++totalKilledEnemies;
        killedEnemies += getScore;
        CDefine::TOTALKILL = totalKilledEnemies;
        ReportAchievement(stAchieve::e_Type::enemies, totalKilledEnemies);
    }
    else if (scoreClause == "Brick")
    {
        ++totalBreakedBricks;
        breakedBricks += getScore;
        CDefine::TOTALBRICKS = totalBreakedBricks;
        ReportAchievement(stAchieve::e_Type::bricks, totalBreakedBricks);
    }
    totalScore += getScore;
}

void ScoreManager::OnStart()
{
    bouncedLaser = 0;
    killedEnemies = 0;
    breakedBricks = 0;
    totalScore = 0;
    const pv::Clock& clock = GetEngine().GetClock();
    normalSTime = static_cast<float>(clock.GetTime());
    scaledSTime = static_cast<float>(clock.GetRealTime());
    if (pv::UILabel* label = scoreDisplay.Get())
        label->SetText("Score : " + BigIntText::ToDecimal(totalScore));
    std::string bestKey;
    if (GameManager::isChallengeMode)
    {
        sChallengeModeFinalScore = sKeyString;
        bestKey = sChallengeModeFinalScore;
    }
    else if (GameManager::isTimeAttackMode)
    {
        sTimeAttackModeFinalScore = kTimeAttackBestKey;
        bestKey = sTimeAttackModeFinalScore;
    }
    if (bestKey.empty())
        return;
    savedHighScore = GetEngine().GetSettings().GetInt(bestKey, 0);
    if (pv::UILabel* label = highScoreDisplay.Get())
        label->SetText(sKeyString + BigIntText::ToDecimal(savedHighScore));
}

void ScoreManager::OnPhysicsStep()
{
    CSingleton<CAchieveControl>::Instance().RefreshAchieve();
    if (GameManager::isGameOver)
        return;
    ShowScore();
}

void ScoreManager::ShowScore()
{
    // The texts change only when the score does: no formatting in a step that scored nothing.
    if (m_labelsShown && totalScore == m_shownScore)
        return;
    m_labelsShown = true;
    m_shownScore = totalScore;
    // A score that fits a machine word is formatted without GMP's heap buffer.
    const std::string score =
        totalScore.fits_slong_p() ? std::to_string(totalScore.get_si()) : BigIntText::ToDecimal(totalScore);
    if (pv::UILabel* label = scoreDisplay.Get())
        label->SetText("Score : " + score);
    if (totalScore > savedHighScore)
    {
        if (pv::UILabel* label = highScoreDisplay.Get())
            label->SetText(sKeyString + score);
    }
}
