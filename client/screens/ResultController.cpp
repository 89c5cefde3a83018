/*
 * Writes the finished game's score counters, the stored best and the weekly rank into the result
 * popup. The rank may come before or after the popup is created: setResultData keeps it in m_rank,
 * and ShowRank draws from that field on both paths.
 */
#include "client/screens/ResultController.h"

#include "client/core/BigInt.h"
#include "client/core/CDefine.h"
#include "client/game/GameManager.h"
#include "client/game/ScoreManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

namespace GameCore
{
namespace
{
void Show(const pv::Ref<pv::UILabel>& label, const std::string& text)
{
    if (label)
        label->SetText(text);
}
} // namespace

void ResultController::OnCreate()
{
    if (NewRecord)
        NewRecord->SetActive(false);
    Show(bouncedLasersValue, BigIntText::ToDecimal(ScoreManager::bouncedLaser));
    Show(killedEnemiesValue, BigIntText::ToDecimal(ScoreManager::killedEnemies));
    Show(breakedBricksValue, BigIntText::ToDecimal(ScoreManager::breakedBricks));
    Show(totalScoreValue, BigIntText::ToDecimal(ScoreManager::totalScore));
    ShowBestAndRecord();
    ShowRank();
}

void ResultController::OnStart()
{
    // Again a frame later, for a best stored just after the popup was shown.
    ShowBestAndRecord();
}

void ResultController::ShowBestAndRecord()
{
    // The best is stored per mode, so isChallengeMode must still be that of the game just played.
    const SettingKey& best = GameManager::isChallengeMode ? CDefine::KEY_BEST : CDefine::KEY_TIMEATTACK_BEST;
    Show(highestScoreValue, std::to_string(CDefine::GetSettingInt(best)));
    if (NewRecord)
        NewRecord->SetActive(IsNewRecord());
}

bool ResultController::IsNewRecord()
{
    // With 500 saved, a score of 500 earns the marker and 499 does not.
    return ScoreManager::totalScore >= ScoreManager::savedHighScore;
}

void ResultController::setResultData(std::int32_t globalRank)
{
    m_rank = globalRank;
    ShowRank();
}

void ResultController::ShowRank()
{
    // Unset means that no rank has arrived; a received 0 would be shown as a number.
    if (!m_rank)
    {
        Show(globalRankingValue, kRankPending);
        return;
    }
    Show(globalRankingValue, std::to_string(*m_rank));
    pv::UIImage* medal = myRankObj ? myRankObj->GetComponent<pv::UIImage>() : nullptr;
    if (!medal)
        return;
    switch (*m_rank)
    {
    case 1:
        medal->SetSprite(myRankImage01);
        medal->SetColor(kGold);
        break;
    case 2:
        medal->SetSprite(myRankImage02);
        medal->SetColor(kSilver);
        break;
    case 3:
        medal->SetSprite(myRankImage03);
        medal->SetColor(kBronze);
        break;
    default:
        // Cleared explicitly, because an earlier call with a rank from 1 to 3 may have left a
        // medal.
        medal->SetSprite("");
        medal->SetColor(pv::Color::Clear());
        break;
    }
}
} // namespace GameCore
