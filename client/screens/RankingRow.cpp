/*
 * Paints one row from a data row: the rank shows either as a medal or as a number, and the other
 * of the two is blanked, so a row object filled before keeps nothing of its old rank.
 */
#include "client/screens/RankingRow.h"

#include "client/screens/MenuController.h"
#include "client/screens/RankingPopupUI.h"
#include "client/screens/ScreenKit.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

void RankingRow::Init(const stRankData& data)
{
    if (pv::UILabel* name = myName.Get())
        name->SetText(GameCore::MenuController::DisplayName(data.sNick, data.lUserSeq));
    if (pv::UILabel* score = myScore.Get())
        score->SetText(std::to_string(data.iScore));
    const bool medal = data.iRanknum >= 1 && data.iRanknum <= 3;
    if (pv::UILabel* rank = myRankNum.Get())
        rank->SetText(medal ? std::string() : std::to_string(data.iRanknum));
    if (pv::UIImage* badge = myRankObj.Get())
    {
        // Rank 2 takes index 1 for sprite and colour, while rank 7 takes an empty sprite and the
        // fourth, fully transparent colour.
        const std::string* sprites[] = {&myRankImage01, &myRankImage02, &myRankImage03};
        badge->SetSprite(medal ? *sprites[data.iRanknum - 1] : std::string());
        badge->SetColor(RankingPopupUI::kMedalColors[medal ? data.iRanknum - 1 : 3]);
    }
    if (pv::UIImage* flag = myNationImage.Get())
        ScreenKit::SetFlag(*flag, data.sCountry);
}
