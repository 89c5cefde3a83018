#pragma once
// The ranking popup: one mode's weekly rankings over the lobby, in three tabs (This Week, Last Week, All
// Time), with the player's own line, a medal for places 1 to 3 and a countdown to the weekly reset. It asks
// the server with "inputrank" when it opens; from it a player without a nickname opens the nickname popup.
// The lists hold at most CRankingReply::kMaxRowsPerList rows each, and the row objects are made once and
// filled again by every tab, so neither a long reply nor tab switches cost more than one list of rows.

#include "client/online/DateTime.h"
#include "client/online/stRankData.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/render/FontFace.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CRankingReply;

namespace GameCore
{
class MenuController;
}

namespace pv
{
class SceneObject;
class UIImage;
class UILabel;
} // namespace pv

class RankingPopupUI : public pv::Component
{
public:
    /// The popup's tabs.
    enum class e_dateRange : std::int32_t
    {
        allTime = 0,
        LastWeek = 1,
        ThisWeek = 2,
    };

    /// Colours of the tab pictures (0 to 255): the tab shown and the others.
    static constexpr pv::Color kSelectedTab{0.0f, 195.0f / 255.0f, 195.0f / 255.0f, 120.0f / 255.0f};
    static constexpr pv::Color kOtherTab{0.0f, 7.0f / 255.0f, 7.0f / 255.0f, 120.0f / 255.0f};
    /// Medal colours for places 1 to 3, and no medal.
    static constexpr std::array<pv::Color, 4> kMedalColors = {
        pv::Color{1.0f, 215.0f / 255.0f, 0.0f, 1.0f},
        pv::Color{192.0f / 255.0f, 192.0f / 255.0f, 192.0f / 255.0f, 1.0f},
        pv::Color{205.0f / 255.0f, 127.0f / 255.0f, 50.0f / 255.0f, 1.0f}, pv::Color{0.0f, 0.0f, 0.0f, 0.0f}};
    /// Real seconds between two refreshes of the countdown.
    static constexpr float kCountdownPeriod = 1.0f;

    pv::Ref<GameCore::MenuController> m_menuController;
    pv::Template rankRow;
    stRankData allTimeUserData, thisWeekUserData, lastWeekUserdata;
    std::vector<stRankData> allTimeRankList, lastWeekRankList, thisWeekRankList;
    float deltaTimer = 0.0f;                       ///< real-time clock of the last countdown refresh
    std::vector<pv::Ref<pv::SceneObject>> rowList; ///< the rows shown now (a part of the row pool)
    pv::Ref<pv::UILabel> myRankNum, myName, myScore, myNation;
    pv::Ref<pv::UILabel> resetTimer;
    bool isChallengeMode = false, isTimeAttackMode = false;
    pv::Ref<pv::UILabel> titleText, closeText, allTimeText, lastWeekText, thisWeekText, gameTitleText,
        gameSubTitleText;
    pv::FontFace krFont = pv::FontFace::Korean, jpFont = pv::FontFace::Japanese;
    pv::FontFace zhFont = pv::FontFace::Chinese, thFont = pv::FontFace::Thai;
    pv::Ref<pv::UIImage> myRankObj;
    std::string myRankImage01 = "medal_1", myRankImage02 = "medal_2", myRankImage03 = "medal_3";

    /// Sets the popup up for the lobby and a ranking type and sends the request.
    void init(GameCore::MenuController& pMenuController, const std::optional<std::string>& rankingType);
    /// Reply handler of the request.
    void ResponseRangeRankingData(const std::string& data);
    void ThisWeek();
    void LastWeek();
    void AllTime();
    /// Shows the lobby's main screen again and destroys the popup.
    void close();
    /// Opens the nickname popup and destroys this popup.
    void ChangeName();
    /// Does nothing.
    void SetNickName() {}
    void CheckMyRankInfoAndUpdateBadge();
    void rowListClear();

    /// The tab shown, none before the reply.
    std::optional<e_dateRange> ShownTab() const { return m_shownTab; }
    /// The countdown text at a real time: "Reset : -" and the whole hours (more than an hour left) or whole
    /// seconds to the next Monday 00:00, with " HOURS" or " SECOND(S)".
    static std::string CountdownText(const DateTime& t);
    /// Seconds from t to the next Monday 00:00 (a Monday 00:00 counts a whole week).
    static double SecondsToReset(const DateTime& t);

    void OnStart() override;
    void OnUpdate() override;

private:
    void ShowTab(e_dateRange tab);
    const std::vector<stRankData>& ListOf(e_dateRange tab) const;
    const stRankData& UserDataOf(e_dateRange tab) const;
    void ColorTabs(e_dateRange shown) const;
    void RefreshCountdown();
    void ApplyReply(const CRankingReply& reply);
    static void AppendRows(std::vector<stRankData>& list, const std::vector<stRankData>& rows);
    /// The pool's row object at index, made under content when the pool has none there yet.
    pv::SceneObject* PooledRow(std::size_t index, pv::SceneObject& content);
    pv::SceneObject* FindInPopup(std::string_view name) const;

    std::optional<e_dateRange> m_shownTab;
    /// Every row object made so far, in list order: at most one list's bound of them, reused by each tab.
    std::vector<pv::Ref<pv::SceneObject>> m_rowPool;
};
