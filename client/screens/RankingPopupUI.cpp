/*
 * Fills the ranking popup from a server reply and counts down to the weekly reset. init prepares
 * the labels and sends the request; the reply passes the week check, is stored as three row lists
 * and three lines for the player, and ShowTab draws one of them. The tab buttons only redraw
 * stored data and send nothing. Row objects are kept in a pool and reused between tabs. init has
 * to run before OnStart, which picks the translated title by the mode flags set there, and the
 * popup may be destroyed while its request is still in flight.
 */
#include "client/screens/RankingPopupUI.h"

#include "client/core/CDefine.h"
#include "client/core/CSingleton.h"
#include "client/core/CSingletonScene.h"
#include "client/online/CRankingCommand.h"
#include "client/online/CRankingReply.h"
#include "client/online/CRankingWeek.h"
#include "client/online/CWebManager.h"
#include "client/online/ReplyReader.h"
#include "client/platform/AnalyticsManager.h"
#include "client/screens/MenuController.h"
#include "client/screens/RankingRow.h"
#include "client/screens/ScreenKit.h"
#include "client/screens/ScreenText.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSecondsPerDay = 86400.0;

/// Applies a reply to a popup, or only the week rule once the popup is gone.
void HandleReply(const pv::Ref<RankingPopupUI>& popup, const std::string& data)
{
    if (RankingPopupUI* ui = popup.Get())
    {
        ui->ResponseRangeRankingData(data);
        return;
    }
    const CRankingReply reply = CRankingReply::Parse(data);
    if (reply.user)
        CRankingWeek::Apply(reply.user->strWeekly);
}

// Fills rank and points only, the two values the player's own line shows; the other fields keep
// their defaults.
stRankData UserLine(std::int32_t rank, std::int32_t points)
{
    stRankData line;
    line.iRanknum = rank;
    line.iScore = points;
    return line;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------------------------

void RankingPopupUI::init(GameCore::MenuController& pMenuController,
                          const std::optional<std::string>& rankingType)
{
    // A missing type becomes an empty string, which matches neither mode.
    const std::string type = rankingType.value_or("");
    isChallengeMode = type == "Challenge Mode";
    isTimeAttackMode = type == "Time Attack Mode";
    if (pv::UILabel* title = titleText.Get())
        title->SetText(type + " Ranking");

    if (AnalyticsManager* analytics = CSingletonScene<AnalyticsManager>::newInstance())
        analytics->Log("Ranking Popup", "Loby", std::int32_t{1});

    m_menuController = pv::Ref<GameCore::MenuController>(&pMenuController);
    // Taken over before the request goes out, because the reply clones this template for its rows.
    rankRow = pMenuController.RankRowObj;
    GetObject().SetActive(true);

    if (CWebManager* web = CSingletonScene<CWebManager>::newInstance())
    {
        // The handler keeps a Ref, so a reply that comes after close or ChangeName finds no popup
        // and goes through the week rule only.
        CRankingCommand::Send(
            *web, isChallengeMode ? CRankingCommand::kModeChallenge : CRankingCommand::kModeTimeAttack,
            [popup = pv::Ref<RankingPopupUI>(this)](const std::string& data) { HandleReply(popup, data); });
    }
    GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});

    const auto label = [this](std::string_view name) -> pv::UILabel*
    {
        pv::SceneObject* object = FindInPopup(name);
        return object != nullptr ? object->GetComponent<pv::UILabel>() : nullptr;
    };
    // A label that is not found stays empty, and the later uses test for that.
    myRankNum = label("myRankPopupNum");
    myName = label("myPopupname");
    myScore = label("myPopupscore");
    if (pv::UIImage* medal = myRankObj.Get())
    {
        medal->SetSprite("");
        medal->SetColor(kMedalColors[3]);
    }
    if (pv::UILabel* rank = myRankNum.Get())
        rank->SetText("");
    if (pv::SceneObject* nation = FindInPopup("myImagenation"))
        if (pv::UIImage* flag = nation->GetComponent<pv::UIImage>())
            ScreenKit::SetFlag(*flag, CDefine::m_strCountry);
    if (pv::UILabel* name = myName.Get())
        name->SetText(GameCore::MenuController::DisplayName(CDefine::strName, CDefine::lUserSeq));
    // The edit button is left only to players without a nickname.
    if (!CDefine::strName.empty())
    {
        if (pv::SceneObject* edit = FindInPopup("Edit Button"))
            edit->SetActive(false);
        // Alone, the close button takes the middle of the row.
        if (pv::SceneObject* closeButton = FindInPopup("Close Button"))
        {
            pv::Vector3 at = closeButton->GetTransform().GetLocalPosition();
            at.x = 0.0f;
            closeButton->GetTransform().SetLocalPosition(at);
        }
    }
}

void RankingPopupUI::OnStart()
{
    // The title of a mode in the player's language; English keeps the type followed by " Ranking".
    if (CSingleton<CLanguageControl>::Instance().GetDefaultLang() != LANG_ENG &&
        (isChallengeMode || isTimeAttackMode))
    {
        if (pv::UILabel* title = titleText.Get())
        {
            const std::string text = ScreenText::Get(isChallengeMode ? TextCode::kRankingTitleChallenge
                                                                     : TextCode::kRankingTitleTimeAttack);
            // An empty text leaves the title from init standing, but the font is changed either
            // way.
            if (!text.empty())
                title->SetText(text);
            title->SetFont(ScreenText::Face());
        }
    }
    if (!resetTimer)
        if (pv::SceneObject* timer = FindInPopup("resetTimer"))
            resetTimer = timer->GetComponent<pv::UILabel>();
    // Holds the time of the last refresh, not a difference. It is real time, so the countdown also
    // runs while the game clock stands still.
    deltaTimer = static_cast<float>(GetEngine().GetClock().GetRealTime());
    RefreshCountdown();
}

pv::SceneObject* RankingPopupUI::FindInPopup(std::string_view name) const
{
    return ScreenKit::FindIn(GetObject(), name);
}

// ---------------------------------------------------------------------------------------------------------
// Countdown
// ---------------------------------------------------------------------------------------------------------

double RankingPopupUI::SecondsToReset(const DateTime& t)
{
    // DayOfWeek counts from Sunday as 0, so back is the number of days since Monday: Monday 0,
    // Wednesday 2, Sunday 6.
    const unsigned dayOfWeek = t.DayOfWeek();
    const int back = dayOfWeek == 0 ? 6 : static_cast<int>(dayOfWeek) - 1;
    const double timeOfDay =
        t.Hour() * 3600.0 + t.Minute() * 60.0 + t.Second() + TicksToSeconds(t.SubSecond());
    // The next Monday at 00:00 is the remaining whole days less the time already gone today.
    // Wednesday 18:00 gives 5 * 86400 - 64800 = 367200 seconds, or 102 hours. Monday at 00:00
    // sharp gives a full week of 604800 seconds, not 0.
    const DateTime nextMonday = t.AddSeconds((7 - back) * kSecondsPerDay - timeOfDay);
    return TicksToSeconds(nextMonday - t);
}

std::string RankingPopupUI::CountdownText(const DateTime& t)
{
    const double span = SecondsToReset(t);
    // Hours are shown only above 3600 seconds, and both units are rounded down: 367200 seconds
    // read 102 hours, 5400 read 1 hour, and exactly 3600 still read as 3600 seconds.
    const bool hours = span > 3600.0;
    const auto number = static_cast<std::int64_t>(std::floor(hours ? span / 3600.0 : span));
    return ScreenText::GetOr(TextCode::kRankingResetPrefix, "Reset : -") + std::to_string(number) +
           (hours ? ScreenText::GetOr(TextCode::kRankingResetHours, " HOURS")
                  : ScreenText::GetOr(TextCode::kRankingResetSeconds, " SECOND(S)"));
}

void RankingPopupUI::OnUpdate()
{
    const auto now = static_cast<float>(GetEngine().GetClock().GetRealTime());
    if (now - deltaTimer > kCountdownPeriod)
    {
        deltaTimer = now;
        RefreshCountdown();
    }
}

void RankingPopupUI::RefreshCountdown()
{
    pv::UILabel* label = resetTimer.Get();
    if (label == nullptr)
        return;
    // Instance does not create the web manager as newInstance in init does. A default DateTime in
    // dtRealServerTime stands for a clock that has not answered.
    const CWebManager* web = CSingletonScene<CWebManager>::Instance();
    // Until the server's clock has answered there is no week to count down.
    if (web == nullptr || web->dtRealServerTime == DateTime())
    {
        label->SetText("...");
        return;
    }
    label->SetText(CountdownText(web->GetRealTime()));
}

// ---------------------------------------------------------------------------------------------------------
// Reply and tabs
// ---------------------------------------------------------------------------------------------------------

void RankingPopupUI::ResponseRangeRankingData(const std::string& data)
{
    const CRankingReply reply = CRankingReply::Parse(data);
    // An incomplete reply changes nothing in the popup; what was shown before stays.
    if (!reply.bComplete)
    {
        pv::Log::Warning("ranking popup reply not shown: " + reply.strError);
        return;
    }
    // Apply runs before any row is stored, so a stale reply is dropped whole. A reply without a
    // user part has no week to check and is shown.
    if (reply.user && CRankingWeek::Apply(reply.user->strWeekly) == CRankingWeek::EWeekCheck::Stale)
        return;
    ApplyReply(reply);
}

// Adds rows behind those already there, as many as fit. The inner min keeps the unsigned
// subtraction from wrapping when a list is already over the bound, and the min on room keeps the
// end iterator inside rows. With a bound of 100, for example, a list of 80 would take 20 of 50 new
// rows.
void RankingPopupUI::AppendRows(std::vector<stRankData>& list, const std::vector<stRankData>& rows)
{
    // A list keeps the bound of one reply also when more replies arrive.
    const std::size_t room =
        CRankingReply::kMaxRowsPerList - std::min(list.size(), CRankingReply::kMaxRowsPerList);
    list.insert(list.end(), rows.begin(),
                rows.begin() + static_cast<std::ptrdiff_t>(std::min(room, rows.size())));
}

// The lists grow with each reply while the player's lines are replaced, or kept when the reply has
// no user part. The popup then goes to this week's tab, whichever tab was open.
void RankingPopupUI::ApplyReply(const CRankingReply& reply)
{
    AppendRows(thisWeekRankList, reply.thisWeekRankList);
    AppendRows(lastWeekRankList, reply.lastWeekRankList);
    AppendRows(allTimeRankList, reply.allTimeRankList);
    if (reply.user)
    {
        allTimeUserData = UserLine(reply.user->FullBestRank, reply.user->FullBestPoint);
        lastWeekUserdata = UserLine(reply.user->LastWeekRank, reply.user->LastWeekPoint);
        thisWeekUserData = UserLine(reply.user->ThisWeekRank, reply.user->ThisWeekPoint);
    }
    ThisWeek();
}

void RankingPopupUI::ThisWeek()
{
    ShowTab(e_dateRange::ThisWeek);
}

void RankingPopupUI::LastWeek()
{
    ShowTab(e_dateRange::LastWeek);
}

void RankingPopupUI::AllTime()
{
    ShowTab(e_dateRange::allTime);
}

const std::vector<stRankData>& RankingPopupUI::ListOf(e_dateRange tab) const
{
    switch (tab)
    {
    case e_dateRange::allTime:
        return allTimeRankList;
    case e_dateRange::LastWeek:
        return lastWeekRankList;
    // This week leaves the switch to the common return, which also serves a value outside the
    // enum. UserDataOf is built the same way, so list and player line fall back to the same tab.
    case e_dateRange::ThisWeek:
        break;
    }
    return thisWeekRankList;
}

const stRankData& RankingPopupUI::UserDataOf(e_dateRange tab) const
{
    switch (tab)
    {
    case e_dateRange::allTime:
        return allTimeUserData;
    case e_dateRange::LastWeek:
        return lastWeekUserdata;
    case e_dateRange::ThisWeek:
        break;
    }
    return thisWeekUserData;
}

void RankingPopupUI::ShowTab(e_dateRange tab)
{
    pv::SceneObject* content = FindInPopup("Content");
    if (content == nullptr)
        return;
    // Hides the rows of the previous tab first, so a shorter list leaves none of them behind.
    rowListClear();
    const std::vector<stRankData>& rows = ListOf(tab);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        pv::SceneObject* row = PooledRow(i, *content);
        if (row == nullptr)
            break;
        // A copy, so that the new rank below does not reach the stored list.
        stRankData shown = rows[i];
        // The rank shown is the place in the list and not the rank stored with the row: the third
        // row reads 3, even when its points equal those of the second.
        shown.iRanknum = static_cast<std::int32_t>(i + 1);
        if (RankingRow* ui = row->GetComponent<RankingRow>())
            ui->Init(shown);
        row->SetActive(true);
        // rowList holds just the rows now visible; m_rowPool holds the created ones, hidden or
        // not.
        rowList.push_back(row->GetRef());
    }
    m_shownTab = tab;
    if (pv::SceneObject* empty = FindInPopup("Empty"))
        empty->SetActive(rows.empty());
    if (!myRankNum)
        return;
    const stRankData& mine = UserDataOf(tab);
    // Zero points mean no result in this range, so the rank stays blank.
    myRankNum->SetText(mine.iScore != 0 ? std::to_string(mine.iRanknum) : std::string());
    if (pv::UILabel* points = myScore.Get())
        points->SetText(std::to_string(mine.iScore));
    // Has to follow the two labels above, because the badge is worked out from their texts.
    CheckMyRankInfoAndUpdateBadge();
    ColorTabs(tab);
}

// Returns the row object for a place in the list and clones one only when the pool has none there.
// After a tab of 50 rows, a tab of 20 reuses the first 20 and the other 30 stay hidden. ShowTab
// asks for places in rising order from 0, so a push_back lands exactly at index. The result is
// null when the clone fails, and ShowTab then stops with the rows it has.
pv::SceneObject* RankingPopupUI::PooledRow(std::size_t index, pv::SceneObject& content)
{
    if (index < m_rowPool.size())
        if (pv::SceneObject* row = m_rowPool[index].Get())
            return row;
    pv::SceneObject* row = GetEngine().Clone(rankRow, &content);
    if (row == nullptr)
        return nullptr;
    row->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
    // The slot exists but its object is gone, so the new row takes the same slot and the order of
    // the pool holds.
    if (index < m_rowPool.size())
        m_rowPool[index] = row->GetRef();
    else
        m_rowPool.push_back(row->GetRef());
    return row;
}

void RankingPopupUI::rowListClear()
{
    // The rows are hidden, not destroyed: the next tab fills the same objects again.
    for (const pv::Ref<pv::SceneObject>& row : rowList)
        if (pv::SceneObject* object = row.Get())
            object->SetActive(false);
    rowList.clear();
}

// Swaps the player's rank number for a medal on ranks 1 to 3. Rank 2 with 1500 points empties the
// label and shows myRankImage02 in kMedalColors[1]; rank 4 keeps its number and shows no medal. As
// the number is wiped, a second call without a fresh label text would find no rank and take the
// medal away.
void RankingPopupUI::CheckMyRankInfoAndUpdateBadge()
{
    pv::UILabel* rankText = myRankNum.Get();
    pv::UIImage* medal = myRankObj.Get();
    if (rankText == nullptr || medal == nullptr)
        return;
    const std::int32_t rank = ReplyReader::ParseInt32(rankText->GetText()).value_or(0);
    // Text that is not a number, or a missing score label, counts as 0 and so gives no medal.
    const std::int32_t points = myScore ? ReplyReader::ParseInt32(myScore->GetText()).value_or(0) : 0;
    if (points != 0 && rank >= 1 && rank <= 3)
    {
        rankText->SetText("");
        const std::string* sprites[] = {&myRankImage01, &myRankImage02, &myRankImage03};
        medal->SetSprite(*sprites[rank - 1]);
        medal->SetColor(kMedalColors[rank - 1]);
        return;
    }
    medal->SetSprite("");
    medal->SetColor(kMedalColors[3]);
}

void RankingPopupUI::ColorTabs(e_dateRange shown) const
{
    // The names must match the scene objects exactly, and the first has no space while the others
    // do. A tab that is not found is skipped.
    const std::pair<e_dateRange, std::string_view> tabs[] = {{e_dateRange::allTime, "AllTime"},
                                                             {e_dateRange::ThisWeek, "This Week"},
                                                             {e_dateRange::LastWeek, "Last Week"}};
    for (const auto& [tab, name] : tabs)
        if (pv::SceneObject* object = FindInPopup(name))
            if (pv::UIImage* picture = object->GetComponent<pv::UIImage>())
                picture->SetColor(tab == shown ? kSelectedTab : kOtherTab);
}

// ---------------------------------------------------------------------------------------------------------
// Leaving
// ---------------------------------------------------------------------------------------------------------

void RankingPopupUI::close()
{
    // The lobby may already be gone, in which case the popup just goes.
    if (GameCore::MenuController* lobby = m_menuController.Get())
        lobby->TurnOnOffMainScreenObj(true);
    // Comes last, since this component belongs to the object being destroyed.
    GetObject().Destroy();
}

void RankingPopupUI::ChangeName()
{
    // Unlike close, this does not bring the main screen back itself; the lobby's nickname step
    // takes over.
    if (GameCore::MenuController* lobby = m_menuController.Get())
        lobby->SetNickButton();
    GetObject().Destroy();
}
