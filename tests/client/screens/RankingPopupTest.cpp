// The ranking popup: the request it sends, its three tabs with rows and the player's line, its medals, the
// edit button, the weekly reset countdown, and replies that arrive late.
#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/online/CRankingReply.h"
#include "client/online/CRankingWeek.h"
#include "client/online/CWebManager.h"
#include "client/online/NameBound.h"
#include "client/screens/RankingPopupUI.h"
#include "client/screens/RankingRow.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "tests/client/online/OnlinePeers.h"
#include "tests/client/screens/LobbyFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using GameCore::MenuController;
using pv::test::FieldOf;
using pv::test::LobbyFixture;

// This week: four rows; last week: none; all time: two rows. The player: 4th this week with 10 points, not
// ranked last week, 2nd of all time with 50.
const std::string kReply =
    R"([[{"strSection":"MODETYPE","iModeType":"0"}],)"
    R"([{"strSection":"THISWEEK","strNick":"A","lValue":"40","strCountry":"KR","lUserSeq":"1"},)"
    R"({"strSection":"THISWEEK","strNick":"","lValue":"30","strCountry":"JP","lUserSeq":"2"},)"
    R"({"strSection":"THISWEEK","strNick":"C","lValue":"20","strCountry":"","lUserSeq":"3"},)"
    R"({"strSection":"THISWEEK","strNick":"Me","lValue":"10","strCountry":"TH","lUserSeq":"9"}],[],)"
    R"([{"strSection":"FULLTIME","strNick":"A","lValue":"90","strCountry":"KR","lUserSeq":"1"},)"
    R"({"strSection":"FULLTIME","strNick":"Me","lValue":"50","strCountry":"TH","lUserSeq":"9"}],)"
    R"([{"strSection":"USERRANKDATA","ThisWeekRank":"4","ThisWeekPoint":"10","LastWeekRank":"3",)"
    R"("LastWeekPoint":"0","FullBestRank":"2","FullBestPoint":"50","Weekly":"202652"}]])";

// Fixture that takes the lobby past its own ranking requests, so that each test starts with an
// empty request record at the peer. Open() brings up a popup and waits for its data; Content() and
// Rows() then look into its list, so they need an open popup.
class RankingPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Scripted before the lobby opens, because the lobby sends its ranking requests during
        // SetUp.
        m_peer.Script("inputrank", {{200, kReply}});
        LobbyFixture::PointAt(m_peer.Url(""));
        // The seq of the "Me" rows in kReply; it also gives the fallback name "Player9" when no
        // nickname is set.
        CDefine::lUserSeq = 9;
        // The same week as "Weekly" in kReply. A reply of a later week would reset the stored best
        // to 0, and the scores expected below would be lost.
        CDefine::SetSettingInt(CDefine::KEY_WEEK, 202652);
        // The two bests differ, so the score field of a request tells which mode's best was sent.
        CDefine::SetSettingInt(CDefine::KEY_BEST, 777);
        CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_BEST, 55);
        MenuController& lobby = m_lobby.OpenLobby();
        // The lobby's own two requests are answered (the reply names mode 0); it asks for nothing more.
        EXPECT_TRUE(m_lobby.StepUntil([&] { return m_peer.FormsOf("inputrank").size() == 2; }));
        // Counting two forms proves that the requests were sent; this waits until their replies
        // are dealt with too, so none can land in the middle of a test.
        EXPECT_TRUE(m_lobby.SettleRequests());
        lobby.m_bReceiveRankingDataMode1 = true;
        // Tests count requests and read the form at index 0, so the lobby's own two must not be in
        // the record.
        m_peer.ClearRecord();
    }

    /// Opens the popup of a type and waits for its reply.
    RankingPopupUI& Open(const std::optional<std::string>& type)
    {
        m_lobby.Lobby()->RankingButton(type);
        m_lobby.harness->StepFrames(1);
        RankingPopupUI* popup = m_lobby.harness->FindObjectOfType<RankingPopupUI>();
        EXPECT_NE(popup, nullptr);
        // ShownTab() has no value until a reply has been taken, so this is the sign that lists and
        // player's line are filled. A test whose reply is held back or ignored can't use Open(),
        // as this wait would fail.
        EXPECT_TRUE(m_lobby.StepUntil([&] { return popup->ShownTab().has_value(); }));
        return *popup;
    }
    pv::SceneObject& Content()
    {
        return *m_lobby.harness->Find("Canvas/Ranking Popup(Clone)/Panel/List/Content");
    }
    // The rows on show, in child order. The popup keeps spare row objects for reuse, so Content
    // can have more children than this returns: after going from four rows to two, it has four
    // children and two rows here.
    std::vector<RankingRow*> Rows()
    {
        std::vector<RankingRow*> rows;
        Content().ForEachChild(
            [&](pv::SceneObject& row)
            {
                if (!row.IsDestroying() && row.IsActiveSelf())
                    rows.push_back(row.GetComponent<RankingRow>());
            });
        return rows;
    }

    // Declared before the lobby, so it is destroyed after it: the lobby never outlives the server
    // it talks to.
    pv::test::RecordingPeer m_peer{""};
    LobbyFixture m_lobby;
};

TEST_F(RankingPopupTest, TheTypeChoosesTheModeItsBestAndTheTitle)
{
    struct Case
    {
        std::optional<std::string> type;
        const char* mode;
        const char* score;
        const char* title;
    };
    // Without a type the popup takes mode 1 with the time attack best, and the title is the bare
    // suffix with its leading space.
    for (const Case& c : {Case{"Challenge Mode", "0", "777", "Challenge Mode Ranking"},
                          Case{"Time Attack Mode", "1", "55", "Time Attack Mode Ranking"},
                          Case{std::nullopt, "1", "55", " Ranking"}})
    {
        // Each pass opens a popup and so sends one request; without this the count of 1 below
        // would fail from the second pass on.
        m_peer.ClearRecord();
        RankingPopupUI& popup = Open(c.type);
        pv::SceneObject& object = popup.GetObject();
        EXPECT_EQ(object.GetName(), "Ranking Popup(Clone)");
        EXPECT_EQ(object.GetParent()->GetName(), "Canvas");
        EXPECT_TRUE(object.IsActiveSelf());
        ASSERT_EQ(m_peer.FormsOf("inputrank").size(), 1u);
        EXPECT_EQ(FieldOf(m_peer.FormsOf("inputrank")[0], "modetype"), c.mode);
        EXPECT_EQ(FieldOf(m_peer.FormsOf("inputrank")[0], "score"), c.score);
        EXPECT_EQ(popup.titleText->GetText(), c.title);
        EXPECT_TRUE(m_lobby.analytics->Logged("Ranking Popup|Loby|1"));
        // The main screen is hidden while the popup is open and comes back once it is closed, as
        // checked after close().
        EXPECT_FALSE(m_lobby.Lobby()->IsMainScreenShown());
        popup.close();
        m_lobby.harness->StepFrames(1);
        EXPECT_TRUE(m_lobby.Lobby()->IsMainScreenShown());
        EXPECT_FALSE(m_lobby.Exists("Ranking Popup(Clone)"));
    }
}

TEST_F(RankingPopupTest, TabsShowTheirRowsAndThePlayersLineWithMedals)
{
    RankingPopupUI& popup = Open("Challenge Mode");
    ASSERT_EQ(popup.ShownTab(), RankingPopupUI::e_dateRange::ThisWeek);
    std::vector<RankingRow*> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->myRankNum->GetText(), "") << "places 1 to 3 show a medal instead";
    EXPECT_EQ(rows[0]->myRankObj->GetSpriteName(), "medal_1");
    EXPECT_FLOAT_EQ(rows[0]->myRankObj->GetColor().g, 215.0f / 255.0f);
    // The second row has an empty strNick, so the name is built from its lUserSeq, 2.
    EXPECT_EQ(rows[1]->myName->GetText(), "Player2");
    EXPECT_EQ(rows[2]->myNationImage->GetSpriteName(), "");
    EXPECT_EQ(rows[3]->myRankNum->GetText(), "4");
    EXPECT_EQ(rows[3]->myRankObj->GetSpriteName(), "");
    // Without a medal the image has no sprite, and zero alpha keeps it from being drawn as a plain
    // box.
    EXPECT_EQ(rows[3]->myRankObj->GetColor().a, 0.0f);
    EXPECT_EQ(rows[3]->myScore->GetText(), "10");
    // The player's line comes from USERRANKDATA (ThisWeekRank 4), not from the row that happens to
    // hold the same player.
    EXPECT_EQ(popup.myRankNum->GetText(), "4");
    EXPECT_EQ(popup.myRankObj->GetSpriteName(), "");
    // Colour of a tab's button. The shown tab has a green of 195, the others 7, so one channel is
    // enough to tell them apart.
    const auto tabColor = [&](const char* name)
    {
        return m_lobby.harness->Find(std::string("Canvas/Ranking Popup(Clone)/Panel/") + name)
            ->GetComponent<pv::UIImage>()
            ->GetColor();
    };
    EXPECT_FLOAT_EQ(tabColor("This Week").g, 195.0f / 255.0f);
    EXPECT_FLOAT_EQ(tabColor("AllTime").g, 7.0f / 255.0f);

    // Last week: no rows; the player was not ranked (0 points), so no rank and no medal.
    popup.LastWeek();
    m_lobby.harness->StepFrames(1);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(m_lobby.Exists("Canvas/Ranking Popup(Clone)/Panel/Empty"));
    // The reply says LastWeekRank 3 with LastWeekPoint 0. The points decide: going by the rank
    // alone, the line would show the third medal.
    EXPECT_EQ(popup.myRankNum->GetText(), "");
    EXPECT_EQ(popup.myScore->GetText(), "0");
    EXPECT_EQ(popup.myRankObj->GetSpriteName(), "");
    EXPECT_FLOAT_EQ(tabColor("Last Week").g, 195.0f / 255.0f);
    EXPECT_FLOAT_EQ(tabColor("This Week").g, 7.0f / 255.0f);

    // All time: 2nd with 50 points: the silver medal, no rank text.
    popup.AllTime();
    popup.AllTime();
    m_lobby.harness->StepFrames(1);
    EXPECT_EQ(Rows().size(), 2u) << "two switches leave one set of rows";
    // The two rows that all time doesn't need stay as inactive children, ready for a longer list.
    EXPECT_EQ(Content().GetChildCount(), 4u) << "no row object beyond those of the longest list shown";
    EXPECT_EQ(Rows(), std::vector<RankingRow*>(rows.begin(), rows.begin() + 2)) << "the same objects again";
    EXPECT_EQ(popup.myRankNum->GetText(), "");
    EXPECT_EQ(popup.myRankObj->GetSpriteName(), "medal_2");
    EXPECT_FLOAT_EQ(popup.myRankObj->GetColor().r, 192.0f / 255.0f);
    // The lists keep iRanknum as it was read, 0, although the row on show was given its place;
    // switching tabs thus never alters the stored data.
    EXPECT_EQ(popup.allTimeRankList[1].iRanknum, 0) << "rows are numbered on copies";
}

TEST_F(RankingPopupTest, TheEditButtonShowsOnlyWithoutANicknameAndOpensTheNicknamePopup)
{
    CDefine::strName = "Neon";
    RankingPopupUI& named = Open("Challenge Mode");
    EXPECT_FALSE(m_lobby.Exists("Edit Button"));
    EXPECT_EQ(named.myName->GetText(), "Neon");
    named.close();
    m_lobby.harness->StepFrames(1);

    CDefine::strName.clear();
    RankingPopupUI& nameless = Open("Challenge Mode");
    EXPECT_TRUE(m_lobby.Exists("Edit Button"));
    EXPECT_EQ(nameless.myName->GetText(), "Player9");
    // ChangeName() swaps one popup for the other; the frame lets the old object go before its
    // absence is checked.
    nameless.ChangeName();
    m_lobby.harness->StepFrames(1);
    EXPECT_FALSE(m_lobby.Exists("Ranking Popup(Clone)"));
    EXPECT_TRUE(m_lobby.Exists("NameEditPopup(Clone)"));
}

TEST_F(RankingPopupTest, TheCountdownWaitsForTheServerClockThenCountsToMonday)
{
    struct Case
    {
        DateTime at;
        const char* text;
    };
    // The number is the time left until the next Monday 00:00, written as a negative. Up to 3600
    // seconds it is in seconds, above that in whole hours rounded down: 22:59:59 leaves 3601
    // seconds, so 1 hour. Monday 10:00 leaves 168 - 10 = 158 hours, and Monday 00:00 itself
    // already counts a full week.
    const Case cases[] = {
        {DateTime::FromFields(2019, 3, 10, 23, 30, 0), "Reset : -1800 SECOND(S)"}, // a Sunday
        {DateTime::FromFields(2019, 3, 11, 10, 0, 0), "Reset : -158 HOURS"},       // a Monday
        {DateTime::FromFields(2019, 3, 10, 23, 0, 0), "Reset : -3600 SECOND(S)"},  // exactly one hour before
        {DateTime::FromFields(2019, 3, 10, 22, 59, 59), "Reset : -1 HOURS"},
        {DateTime::FromFields(2019, 3, 11, 0, 0, 0), "Reset : -168 HOURS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RankingPopupUI::CountdownText(c.at), c.text) << c.at.ToString();

    RankingPopupUI& popup = Open("Challenge Mode");
    m_lobby.harness->StepRealSeconds(2.0);
    EXPECT_EQ(popup.resetTimer->GetText(), "...") << "no server time yet";
    CWebManager& web = *CSingletonScene<CWebManager>::Instance();
    // The popup's clock runs one hour ahead of the time given here. Taken as it stands, 22:30
    // would leave 5400 seconds and show "-1 HOURS"; as 23:30 it leaves 1800 seconds.
    web.ResponseTimeServer("2019-03-10 22:30:00"); // real time 23:30 on a Sunday
    m_lobby.harness->StepRealSeconds(1.1);
    const std::string shown = popup.resetTimer->GetText();
    // After a little over a second 1798 or so remain. The prefix -17 leaves room for a slow run,
    // yet fails if the clock did not move on from 1800.
    EXPECT_TRUE(shown.starts_with("Reset : -17") && shown.ends_with(" SECOND(S)")) << shown;
}

/// Lines of the recent log that hold the fragment.
std::size_t LogLinesWith(const std::string& fragment)
{
    const std::vector<std::string> lines = pv::Log::GetRecentLines();
    // Counts lines, not occurrences, within the recent log; clear that log first to count a single
    // step's messages.
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                  [&](const std::string& line)
                                                  { return line.find(fragment) != std::string::npos; }));
}

TEST_F(RankingPopupTest, AHugeReplyGivesTheLobbyAndThePopupBoundedListsOfReusedRowsAndCutNames)
{
    struct Case
    {
        const char* what;
        std::size_t rows;
        std::size_t nickLength;
        std::size_t dropped; // rows a reader skips
        std::size_t cut;     // names a reader cuts
    };
    const std::size_t bound = CRankingReply::kMaxRowsPerList;
    // The first case goes past the row bound with short names, the second past the name bound with
    // few rows, so each limit is seen alone.
    const Case cases[] = {{"100,000 rows", 100000, 2, 100000 - bound, 0},
                          {"a rival's name of 900,000 characters", 60, 900000, 0, 1}};
    for (const Case& c : cases)
    {
        const std::string reply =
            pv::test::CompactRankingReply(c.rows, std::string(c.nickLength, 'x'), "202652");
        // Under 8 MiB, so what is missing later was left out by the list and name bounds and not
        // by a cap on the reply's size.
        ASSERT_LT(reply.size(), std::size_t{8} << 20) << c.what << ": the reply fits the caps";
        m_peer.Script("inputrank", {{200, reply}});
        // The count of two messages at the end of the pass must not include lines of the previous
        // case or of SetUp.
        pv::Log::ClearRecentLines();

        // The lobby's board takes the first five rows, the long name cut.
        MenuController& lobby = *m_lobby.Lobby();
        // The flag is still up from the earlier reply; left so, the wait below would end at once
        // and the old board would be read.
        lobby.m_bReceiveRankingDataMode0 = false;
        lobby.GetMainRank(0);
        ASSERT_TRUE(m_lobby.StepUntil([&] { return lobby.m_bReceiveRankingDataMode0; })) << c.what;
        EXPECT_EQ(m_lobby.Text("Challenge_name_0"),
                  std::string(std::min(c.nickLength, NameBound::kMaxUnits), 'x'))
            << c.what;
        EXPECT_EQ(m_lobby.Text("Challenge_score_4"), "9") << c.what;

        // The popup shows at most a list's bound of rows and makes no row object beyond them, however
        // often the tabs change.
        RankingPopupUI& popup = Open("Challenge Mode");
        const std::size_t shown = std::min(c.rows, bound);
        const std::vector<RankingRow*> rows = Rows();
        ASSERT_EQ(rows.size(), shown) << c.what;
        EXPECT_EQ(popup.thisWeekRankList.size(), shown) << c.what;
        EXPECT_EQ(rows[0]->myName->GetText().size(), std::min(c.nickLength, NameBound::kMaxUnits)) << c.what;
        EXPECT_EQ(rows.back()->myRankNum->GetText(), std::to_string(shown)) << c.what;
        // No frame runs between the switches, so rows made anew for each one would pile up and
        // show in the child count. The round ends on this week, the list that was on show when the
        // row pointers were taken.
        for (int round = 0; round < 3; ++round)
        {
            popup.AllTime();
            popup.LastWeek();
            popup.ThisWeek();
        }
        m_lobby.harness->StepFrames(1);
        EXPECT_EQ(Rows(), rows) << c.what << ": the same row objects";
        EXPECT_EQ(Content().GetChildCount(), shown) << c.what;

        // One line per reader (the lobby, the popup) tells what the bounds left out.
        const std::string told = std::to_string(c.dropped) + " rows past " + std::to_string(bound) +
                                 " a list skipped, " + std::to_string(c.cut) + " names cut";
        EXPECT_EQ(LogLinesWith(told), 2u) << c.what;
        popup.close();
        m_lobby.harness->StepFrames(1);
    }
}

TEST_F(RankingPopupTest, ALateReplyStillMovesTheWeekAndAStaleOneIsIgnored)
{
    std::string nextWeek = kReply;
    // The week stands once in kReply, and both values have six digits, so nothing else in the
    // reply changes.
    nextWeek.replace(nextWeek.find("202652"), 6, "202653");
    // The last field holds the reply at the peer until ReleaseHeld(), which lets the popup close
    // while its request is under way.
    m_peer.Script("inputrank", {{200, nextWeek, 0, true}});
    m_lobby.Lobby()->RankingButton("Challenge Mode");
    m_lobby.harness->StepFrames(1);
    RankingPopupUI* popup = m_lobby.harness->FindObjectOfType<RankingPopupUI>();
    // The request must have reached the peer before the popup closes, otherwise there would be no
    // reply on its way to a closed popup.
    ASSERT_TRUE(m_lobby.StepUntil([&] { return m_peer.FormsOf("inputrank").size() == 1; }));
    popup->close();
    m_lobby.harness->StepFrames(1);
    m_peer.ReleaseHeld();
    ASSERT_TRUE(m_lobby.StepUntil([] { return CDefine::GetSettingInt(CDefine::KEY_WEEK) == 202653; }));
    // SetUp stored 777; moving from week 202652 to 202653 clears it.
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BEST), 0) << "the week rule ran for a popup that is gone";

    // The old week's reply, delivered now, shows nothing.
    m_peer.ClearRecord();
    // This reply names 202652, while the stored week is now 202653, so it counts as stale.
    m_peer.Script("inputrank", {{200, kReply}});
    m_lobby.Lobby()->RankingButton("Challenge Mode");
    m_lobby.harness->StepFrames(1);
    RankingPopupUI* again = m_lobby.harness->FindObjectOfType<RankingPopupUI>();
    ASSERT_TRUE(m_lobby.StepUntil([&] { return m_peer.FormsOf("inputrank").size() == 1; }));
    // To show that nothing happens, the reply must first have arrived: the request is settled and
    // a few frames run before the empty popup is checked.
    ASSERT_TRUE(m_lobby.SettleRequests());
    m_lobby.harness->StepFrames(3);
    EXPECT_FALSE(again->ShownTab().has_value());
    EXPECT_TRUE(again->thisWeekRankList.empty());
    // A stale reply doesn't turn the stored week back either.
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), 202653);
}

} // namespace
