// The lobby headless: its openings (cover, interstitial, review), the weekly boards, the popups and the back
// key, starting a game with or without a video's bomb, and the vibration switch.
#include "client/core/CDefine.h"
#include "client/core/CScene.h"
#include "client/core/CSingletonScene.h"
#include "client/online/CRankingWeek.h"
#include "client/platform/AdManager.h"
#include "client/screens/MainGridViewScroller.h"
#include "client/screens/MenuController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "tests/client/online/OnlinePeers.h"
#include "tests/client/screens/LobbyFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using GameCore::MenuController;
using pv::test::LobbyFixture;

int InterstitialShows(const LobbyFixture& lobby)
{
    // Sums over the ad objects in the scripted service's list, since the shows may be spread over
    // several of them. Tests compare the sum before and after an opening.
    int shows = 0;
    for (const auto& ad : lobby.ads->interstitials)
        shows += ad->shows;
    return shows;
}

/// A reply of "inputrank" for a mode: rows of (nick, points, country, user), the player's rank and points.
std::string RankReply(int mode, const std::vector<std::tuple<std::string, int, std::string, int>>& rows,
                      int rank, int points, const std::string& weekly = "202652")
{
    // The reply is an outer array of three arrays: the mode, this week's rows and the player's own
    // line. Numbers are sent as quoted strings. Nothing is escaped, so a nick with a quote or
    // backslash would break the text.
    std::string text = R"([[{"strSection":"MODETYPE","iModeType":")" + std::to_string(mode) + R"("}],[)";
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto& [nick, score, country, user] = rows[i];
        // The comma goes in front of every row but the first, so an empty list gives "[]" and the
        // reply stays readable.
        text += (i ? "," : "") + std::string(R"({"strSection":"THISWEEK","strNick":")") + nick +
                R"(","lValue":")" + std::to_string(score) + R"(","strCountry":")" + country +
                R"(","lUserSeq":")" + std::to_string(user) + R"("})";
    }
    text += R"(],[{"strSection":"USERRANKDATA","ThisWeekRank":")" + std::to_string(rank) +
            R"(","ThisWeekPoint":")" + std::to_string(points) +
            R"(","LastWeekRank":"0","LastWeekPoint":"0","FullBestRank":"0","FullBestPoint":"0","Weekly":")" +
            weekly + R"("}]])";
    return text;
}

pv::UIImage* Image(const LobbyFixture& lobby, const std::string& name)
{
    pv::SceneObject* object = lobby.harness->Find(name);
    // Null when the object is missing or carries no image; the tests that use the result at once
    // count on the image being there.
    return object != nullptr ? object->GetComponent<pv::UIImage>() : nullptr;
}

TEST(LobbyTest, TheFirstOpeningIsCoveredForThreeAndAHalfSecondsWithoutInterstitialOrReview)
{
    LobbyFixture lobby;
    MenuController& menu = lobby.OpenLobby();
    // With an ad loaded, the zero shows checked below come from the opening's number and not from
    // the lack of an ad.
    lobby.ads->interstitials.at(0)->LoadSucceeds();
    pv::UIImage& cover = *menu.LoadingBlackImg;
    EXPECT_TRUE(cover.IsRaycastTarget());
    EXPECT_FLOAT_EQ(cover.GetColor().a, 1.0f);
    EXPECT_NEAR(menu.LoadingText->GetColor().a, 0.8f, 1e-6f);
    EXPECT_TRUE(menu.IsMainScreenShown());
    EXPECT_FALSE(lobby.Exists("Review Popup"));
    EXPECT_EQ(InterstitialShows(lobby), 0);
    EXPECT_EQ(CDefine::iEnterMainMenuCount, 1);

    // Nothing under the cover can be pressed.
    lobby.TapDesign({-104, -176});
    // The same point is tapped again at the end, once the cover has gone, and opens the popup
    // there. That shows this tap was stopped by the cover and did not just miss the button.
    EXPECT_FALSE(lobby.Exists("GetABomb Popup"));
    // The times add up around the 3.5 s mark: at 3.3 s the cover still blocks, at 3.6 s the fade
    // has begun, and at 4.2 s it is over. The alpha check in the middle shows that touches pass
    // while the cover can still be seen.
    lobby.harness->StepSeconds(3.3);
    EXPECT_TRUE(cover.IsRaycastTarget());
    lobby.harness->StepSeconds(0.3);
    EXPECT_FALSE(cover.IsRaycastTarget()) << "the fade lets touches through from its start";
    EXPECT_GT(cover.GetColor().a, 0.1f);
    lobby.harness->StepSeconds(0.6);
    EXPECT_FLOAT_EQ(cover.GetColor().a, 0.0f);
    EXPECT_FLOAT_EQ(menu.LoadingText->GetColor().a, 0.0f);
    lobby.TapDesign({-104, -176});
    EXPECT_TRUE(lobby.Exists("GetABomb Popup"));
}

TEST(LobbyTest, OpeningsBringTheReviewOnTheSecondAndSixthAndInterstitialsOnOddOnesFromTheThird)
{
    LobbyFixture lobby;
    lobby.plugin->Answer("requestDirectCheckNetworkState", PluginValue(true));
    std::vector<int> reviews;
    std::vector<int> interstitials;
    // The opening count is static and the fixture resets it just when it is built and destroyed,
    // so loading the lobby seven times in one fixture counts from 1 to 7.
    for (int opening = 1; opening <= 7; ++opening)
    {
        // Loading the newest ad before the opening means one is there to be shown, so an opening
        // without an interstitial is the lobby's choice. Before the first opening the list may
        // still be empty.
        if (!lobby.ads->interstitials.empty())
            lobby.ads->interstitials.back()->LoadSucceeds();
        const int before = InterstitialShows(lobby);
        MenuController& menu = lobby.OpenLobby();
        if (InterstitialShows(lobby) > before)
            interstitials.push_back(opening);
        if (lobby.Exists("Review Popup"))
        {
            reviews.push_back(opening);
            EXPECT_FALSE(menu.IsMainScreenShown()) << opening;
            EXPECT_FLOAT_EQ(menu.LoadingBlackImg->GetColor().a, 0.0f) << "no cover after the first opening";
            menu.DidYouHaveFun(false); // "no": closed for this opening only
            // The popup asks two questions in turn, so closing it takes two answers. Answering
            // "no" does not end the reviews, which is why the sixth opening brings the popup back.
            menu.DidYouHaveFun(false);
            EXPECT_FALSE(lobby.Exists("Review Popup"));
            EXPECT_TRUE(menu.IsMainScreenShown());
        }
    }
    EXPECT_EQ(reviews, (std::vector<int>{2, 6}));
    EXPECT_EQ(interstitials, (std::vector<int>{3, 5, 7}));
}

TEST(LobbyTest, TheReviewNeedsTheNetworkAndNeverReturnsOnceRated)
{
    // Each case lists the openings expected to bring the popup: none when offline, and just the
    // second once the player has rated.
    struct Case
    {
        bool online;
        bool rate;
        std::vector<int> reviews;
    };
    for (const Case& c : {Case{false, false, {}}, Case{true, true, {2}}})
    {
        LobbyFixture lobby;
        lobby.plugin->Answer("requestDirectCheckNetworkState", PluginValue(c.online));
        std::vector<int> reviews;
        // Six openings are needed because the sixth is the next one due for a review; stopping
        // earlier would not show that a rated player is left alone.
        for (int opening = 1; opening <= 6; ++opening)
        {
            MenuController& menu = lobby.OpenLobby();
            if (!lobby.Exists("Review Popup"))
                continue;
            reviews.push_back(opening);
            EXPECT_TRUE(lobby.Exists("Review Title"));
            EXPECT_FALSE(lobby.Exists("Review Yes"));
            // The first answer swaps the question for the store request, the second one opens the
            // store and stores KEY_REVIEW. The offline case does not get this far, so the answer
            // here is "yes".
            menu.DidYouHaveFun(c.rate);
            EXPECT_FALSE(lobby.Exists("Review Title"));
            EXPECT_TRUE(lobby.Exists("Review Yes"));
            menu.DidYouHaveFun(c.rate);
            EXPECT_EQ(menu.OpenedLinks().back(),
                      "https://play.google.com/store/apps/details?id=com.mallowcreek.prismvolley");
            EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_REVIEW), 1);
        }
        // Compared after the loop, so an unexpected popup at any of the six openings shows up as
        // an extra number.
        EXPECT_EQ(reviews, c.reviews) << c.online;
    }
}

TEST(LobbyTest, TheBackKeyClosesWhatIsOpenInItsOrder)
{
    LobbyFixture lobby;
    MenuController& menu = lobby.OpenLobby();

    // The bare main screen: the exit popup, and a second back key closes it.
    lobby.Back();
    EXPECT_TRUE(lobby.Exists("Exit Popup"));
    // The flag has to follow the popup both ways, since the second back key closes the popup
    // instead of opening another.
    EXPECT_TRUE(menu.isExit);
    EXPECT_FALSE(menu.IsMainScreenShown());
    lobby.Back();
    EXPECT_FALSE(lobby.Exists("Exit Popup"));
    EXPECT_FALSE(menu.isExit);
    EXPECT_TRUE(menu.IsMainScreenShown());

    // Settings and credit both open: settings go first, and the main screen shows at once.
    menu.SettingButton();
    // Both popups are opened without closing the first, so the next two back keys show which one
    // is taken first.
    menu.CreditButton();
    lobby.Back();
    EXPECT_FALSE(lobby.Exists("Setting Popup"));
    EXPECT_TRUE(lobby.Exists("Credit Popup"));
    EXPECT_TRUE(menu.IsMainScreenShown()) << "closing any popup shows the main screen";
    lobby.Back();
    EXPECT_FALSE(lobby.Exists("Credit Popup"));

    // The nickname popup gives way to the ranking popup; the ranking popup to the main screen.
    menu.SetNickButton();
    lobby.harness->StepFrames(1);
    ASSERT_TRUE(lobby.Exists("NameEditPopup(Clone)"));
    lobby.Back();
    lobby.harness->StepFrames(1);
    EXPECT_FALSE(lobby.Exists("NameEditPopup(Clone)"));
    // The test did not open the ranking popup itself: leaving the nickname popup brings it up, so
    // two back keys are needed to reach the main screen.
    EXPECT_TRUE(lobby.Exists("Ranking Popup(Clone)"));
    EXPECT_FALSE(menu.IsMainScreenShown());
    lobby.Back();
    lobby.harness->StepFrames(1);
    EXPECT_FALSE(lobby.Exists("Ranking Popup(Clone)"));
    EXPECT_TRUE(menu.IsMainScreenShown());

    // The mode selection.
    menu.StartChallengeMode("Challenge");
    lobby.Back();
    EXPECT_FALSE(lobby.Exists("GetABomb Popup"));
    EXPECT_TRUE(menu.IsMainScreenShown());
}

TEST(LobbyTest, AWeeklyReplyFillsItsModesBoardAndThePlayersLine)
{
    LobbyFixture lobby;
    MenuController& menu = lobby.OpenLobby();
    // Set after the lobby has opened, so the player's line below can take these values from the
    // reply's handling alone. An empty name with user 77 gives "Player77".
    CDefine::lUserSeq = 77;
    CDefine::strName.clear();
    CDefine::m_strCountry = "JP";
    // The same week as RankReply's default, so the reply does not count as the start of a new
    // week.
    CDefine::SetSettingInt(CDefine::KEY_WEEK, 202652);

    // Each row tries one thing: a plain record, an empty nick that becomes "Player" and the user
    // number 12, and a country that is not two letters and so gets no flag.
    menu.ResponseRankingData(
        RankReply(0, {{"Kim", 900, "KR", 3}, {"", 700, "TH", 12}, {"Sato", 500, "../x", 4}}, 7, 50));
    EXPECT_TRUE(menu.m_bReceiveRankingDataMode0);
    EXPECT_FALSE(menu.m_bReceiveRankingDataMode1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lobby.Text("Challenge_Rank Number_" + std::to_string(i)), "")
            << "the medals show the place";
    EXPECT_EQ(lobby.Text("Challenge_name_0"), "Kim");
    EXPECT_EQ(lobby.Text("Challenge_name_1"), "Player12");
    EXPECT_EQ(lobby.Text("Challenge_score_2"), "500");
    EXPECT_EQ(Image(lobby, "Challenge_Image_0")->GetSpriteName(), "nation/flag_KR");
    EXPECT_EQ(Image(lobby, "Challenge_Image_2")->GetSpriteName(), "")
        << "a code that is not two letters has no flag";
    // The number is the row's index plus one. Rows 3 and 4 have no record in this reply, and still
    // show 4 and 5.
    EXPECT_EQ(lobby.Text("Challenge_Rank Number_3"), "4");
    EXPECT_EQ(lobby.Text("Challenge_Rank Number_4"), "5");
    EXPECT_EQ(lobby.Text("Challenge_name_3"), "-") << "rows without a record keep what they showed";
    EXPECT_EQ(lobby.Text("Challenge_MyRank"), "7");
    EXPECT_EQ(Image(lobby, "Challenge_MyRank_image")->GetSpriteName(), "");
    // Rank 7 earns no medal, so the image has no sprite and must also be fully transparent, or an
    // empty image could be drawn beside the number.
    EXPECT_EQ(Image(lobby, "Challenge_MyRank_image")->GetColor().a, 0.0f);
    EXPECT_EQ(lobby.Text("Challenge_Myscore"), "50");
    EXPECT_EQ(lobby.Text("Challenge_Myname"), "Player77");
    EXPECT_EQ(lobby.Text("Myname"), "Player77");
    EXPECT_EQ(Image(lobby, "Challenge_MyImage")->GetSpriteName(), "nation/flag_JP");
    EXPECT_EQ(lobby.Text("Time_name_0"), "-") << "the other board is untouched";
    EXPECT_FALSE(lobby.Exists("Challenge_StatusBox"));

    // The expected line for a rank and its points. Rank 1 with 0 points shows neither medal nor
    // number, so a rank counts only together with points; ranks 2 and 3 have points and show a
    // medal in place of the number.
    struct Medal
    {
        int rank;
        int points;
        const char* text;
        const char* sprite;
        float green;
    };
    for (const Medal m : {Medal{2, 50, "", "medal_2", 0.7529412f}, Medal{1, 0, "", "", 0.0f},
                          Medal{3, 9, "", "medal_3", 0.4980392f}})
    {
        // Put back by hand so that every pass starts from a board still waiting for its reply; the
        // check after the loop then shows that the last reply set it again.
        menu.m_bReceiveRankingDataMode1 = false;
        menu.ResponseRankingData(RankReply(1, {}, m.rank, m.points));
        EXPECT_EQ(lobby.Text("Time_MyRank"), m.text) << m.rank << "/" << m.points;
        EXPECT_EQ(Image(lobby, "Time_MyRank_image")->GetSpriteName(), m.sprite) << m.rank << "/" << m.points;
        EXPECT_FLOAT_EQ(Image(lobby, "Time_MyRank_image")->GetColor().g, m.green)
            << m.rank << "/" << m.points;
    }
    EXPECT_TRUE(menu.m_bReceiveRankingDataMode1);
    EXPECT_EQ(lobby.Text("Time_Rank Number_0"), "1") << "an empty list shows the numbers only";
}

TEST(LobbyTest, RepliesTheBoardCannotUseAreDroppedAndAskedForAgain)
{
    LobbyFixture lobby;
    MenuController& menu = lobby.OpenLobby();
    // The run starts in one week and Apply moves it to the next, which makes 202653 a week already
    // left. The best is stored again afterwards because a change of week clears it.
    CDefine::SetSettingInt(CDefine::KEY_WEEK, 202653);
    CDefine::SetSettingInt(CDefine::KEY_BEST, 400);
    CRankingWeek::Apply("202654"); // this run moved on from 202653
    CDefine::SetSettingInt(CDefine::KEY_BEST, 400);

    // Every reply here has one thing wrong: the week, a missing mode, a mode that no board has, or
    // points that are not a number. The last one shows that a single bad row drops the whole
    // reply.
    const struct
    {
        const char* what;
        std::string reply;
    } dropped[] = {
        {"a week this run replaced", RankReply(0, {{"Old", 1, "KR", 1}}, 1, 1, "202653")},
        {"no mode",
         R"([[{"strSection":"THISWEEK","strNick":"x","lValue":"1","strCountry":"KR","lUserSeq":"1"}]])"},
        {"mode 2", RankReply(2, {{"x", 1, "KR", 1}}, 1, 1, "202654")},
        {"a row that does not read",
         R"([[{"strSection":"MODETYPE","iModeType":"0"}],[{"strSection":"THISWEEK",)"
         R"("strNick":"x","lValue":"lots","strCountry":"KR","lUserSeq":"1"}]])"},
    };
    for (const auto& d : dropped)
    {
        // The same lobby takes the replies one after another. The name "-" is what a row shows
        // before its first record, so a reply that was used in part would be seen.
        menu.ResponseRankingData(d.reply);
        EXPECT_FALSE(menu.m_bReceiveRankingDataMode0) << d.what;
        EXPECT_EQ(lobby.Text("Challenge_name_0"), "-") << d.what;
    }
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), 202654);
    // Had the late reply been taken for a change of week, the stored week would be 202653 again
    // and the best of 400 would be gone.
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BEST), 400)
        << "the new week's best survives the late reply";

    // While the main screen is hidden a reply is dropped too.
    menu.SettingButton();
    // This reply has the current week and a good row, so the hidden main screen is the one reason
    // to drop it.
    menu.ResponseRankingData(RankReply(0, {{"Kim", 9, "KR", 3}}, 1, 9, "202654"));
    EXPECT_FALSE(menu.m_bReceiveRankingDataMode0);
    menu.Close();
    // A reply with another week clears both modes' bests.
    menu.ResponseRankingData(RankReply(0, {{"Kim", 9, "KR", 3}}, 1, 9, "202655"));
    // 202655 is neither the current week nor one already left, so the reply is accepted as a new
    // week: the stored week moves on and the best goes from 400 to 0.
    EXPECT_TRUE(menu.m_bReceiveRankingDataMode0);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), 202655);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BEST), 0);
}

TEST(LobbyTest, RankingRequestsRepeatEveryThreeSecondsButNeverWhileOneIsInFlight)
{
    // The count expected for one mode over 10 s. A refused request goes out at 0, 3, 6 and 9 s,
    // which makes 4; the next would be due at 12 s. A held one stays open, which leaves 1.
    struct Case
    {
        const char* what;
        pv::test::ScriptedReply reply;
        int perMode;
    };
    // Refused at once: asked again at 3, 6 and 9 s. Held by the server: the request is still in flight, so
    // it is not sent again.
    for (const Case& c :
         {Case{"refused", {503, "", 0, false}, 4}, Case{"in flight", {200, "[]", 0, true}, 1}})
    {
        // Declared before the lobby, so it is destroyed after it and is still there while the
        // client shuts its requests down.
        pv::test::RecordingPeer peer("");
        peer.Script("inputrank", {c.reply});
        LobbyFixture lobby;
        LobbyFixture::PointAt(peer.Url(""));
        // Ten seconds of frames are run for each case, and nothing here looks at the picture, so
        // drawing is switched off.
        lobby.render->SetDrawEnabled(false);
        lobby.OpenLobby();
        // Each frame gives the loopback peer a millisecond, so a refusal is in before the next request is
        // due.
        const double end = lobby.harness->GetEngine().GetClock().GetFrameTime() + 10.0;
        // The end is measured on the engine's clock, which the request interval follows, and not
        // by the real sleeps below.
        while (lobby.harness->GetEngine().GetClock().GetFrameTime() < end)
        {
            lobby.harness->StepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int mode0 = 0;
        for (const auto& form : peer.FormsOf("inputrank"))
            mode0 += pv::test::FieldOf(form, "modetype") == "0";
        EXPECT_EQ(mode0, c.perMode) << c.what;
        EXPECT_EQ(lobby.Text("Challenge_Status"), c.reply.held ? "Loading..." : "No network connection")
            << c.what << ": the board says so";
    }
}

TEST(LobbyTest, AReplyDroppedWhileAPopupHidTheBoardIsNoFailure)
{
    // The second opening shows the review popup over the boards; the server answers the requests sent just
    // before it, and those replies are dropped. Closing the popup brings back a board that waits for its next
    // request, not one that says the network is gone.
    pv::test::RecordingPeer peer("");
    // Both modes' requests get this reply, which names mode 0, so the test watches the flag of
    // that mode alone.
    peer.Script("inputrank", {{200, RankReply(0, {{"Kim", 9, "KR", 3}}, 1, 9)}});
    LobbyFixture lobby;
    LobbyFixture::PointAt(peer.Url(""));
    lobby.render->SetDrawEnabled(false);
    // Makes the next opening the second one, which brings the review popup. It has to come after
    // the fixture is built, because its constructor sets the count to 0.
    CDefine::iEnterMainMenuCount = 1;
    MenuController& menu = lobby.OpenLobby();
    ASSERT_TRUE(lobby.Exists("Review Popup"));
    // Two requests, one for each board, must have reached the peer before the popup is closed, or
    // there would be no dropped reply to test.
    ASSERT_TRUE(lobby.StepUntil([&] { return peer.FormsOf("inputrank").size() >= 2; }));
    // One second is shorter than the three-second interval between requests, so the popup is
    // closed before the next one is due.
    lobby.harness->StepSeconds(1.0); // the replies are in, and dropped
    EXPECT_FALSE(menu.m_bReceiveRankingDataMode0);
    lobby.Back();
    ASSERT_FALSE(lobby.Exists("Review Popup")) << "the back key closes the review popup";
    lobby.harness->StepFrames(3);
    // The test asks just that the failure text is not there, and leaves open which waiting text
    // the board shows.
    EXPECT_NE(lobby.Text("Challenge_Status"), "No network connection");
    EXPECT_TRUE(lobby.StepUntil([&] { return menu.m_bReceiveRankingDataMode0; }))
        << "the next request shows it";
}

TEST(LobbyTest, TheModeSelectionStartsTheChosenGameOnce)
{
    LobbyFixture lobby;
    MenuController& menu = lobby.OpenLobby();
    // The count is a running total, so the click is checked as a difference of one.
    const int clicks = lobby.Clicks();
    menu.StartChallengeMode("Time Attack");
    EXPECT_EQ(lobby.Clicks(), clicks + 1);
    EXPECT_TRUE(lobby.Exists("GetABomb Popup"));
    EXPECT_FALSE(menu.IsMainScreenShown());
    EXPECT_EQ(menu.GetABombGameModeText->GetText(), "Time Attack Mode");
    EXPECT_TRUE(lobby.analytics->Logged("modeNameString|Loby|1"));
    menu.CloseGetABombPopup();
    EXPECT_TRUE(lobby.analytics->Logged("Close Mode Select Popup|Loby|1"));
    EXPECT_TRUE(menu.IsMainScreenShown());

    menu.PlayChallengeMode();
    // The second call comes before a frame has run, as with a double press, and must not load the
    // game again: the list below holds one entry. The mode is still Time Attack, although its
    // popup was closed.
    menu.PlayChallengeMode();
    lobby.harness->StepFrames(2);
    EXPECT_EQ(lobby.loadedScenes, std::vector<std::string>{"TimeAttackMode"});
    EXPECT_EQ(CScene::GetParam("mode"), "Time Attack");
    EXPECT_FLOAT_EQ(lobby.harness->GetEngine().GetClock().GetTimeScale(), 1.0f);

    // A new lobby where no mode was chosen plays Challenge; it opens at the time scale 1.
    lobby.harness->GetEngine().GetClock().SetTimeScale(0.0f);
    // The lobby is loaded a second time, so the new controller is used from here on. The choice of
    // Time Attack belonged to the earlier one and must not carry over.
    MenuController& again = lobby.OpenLobby();
    EXPECT_FLOAT_EQ(lobby.harness->GetEngine().GetClock().GetTimeScale(), 1.0f);
    again.PlayChallengeMode();
    lobby.harness->StepFrames(2);
    // The list still holds the first game of this test, so the last entry is the one to look at.
    EXPECT_EQ(lobby.loadedScenes.back(), "ChallengeMode");
    EXPECT_EQ(CScene::GetParam("mode"), "Challenge");
}

TEST(LobbyTest, AVideoGivesOneBombAndStartsOneGame)
{
    LobbyFixture lobby;
    MenuController& menu = lobby.OpenLobby();
    menu.StartChallengeMode("Challenge");
    // With no video in either service the button is off and its text is dimmed to 0.5; it returns
    // to 1.0 further down once a video is ready.
    EXPECT_FALSE(menu.ShowAdButton->IsInteractable());
    EXPECT_FLOAT_EQ(menu.yesText->GetColor().r, 0.5f);

    // Nothing ready: a new video is asked of the main service, and nothing else happens.
    const int loads = lobby.ads->video->Loads();
    menu.ShowVideoAd();
    EXPECT_EQ(lobby.ads->video->Loads(), loads + 1);
    EXPECT_EQ(lobby.videos->shows, 0);

    // The second service's video, skipped: no bomb, no game.
    lobby.videos->ready = true;
    // The lobby looks at the service as frames run, so a frame has to pass before the button
    // follows the new readiness.
    lobby.harness->StepFrames(1);
    EXPECT_TRUE(menu.ShowAdButton->IsInteractable());
    EXPECT_TRUE(menu.ShowAdImage->IsInteractable());
    EXPECT_FLOAT_EQ(menu.yesText->GetColor().r, 1.0f);
    lobby.videos->result = VideoShowResult::Skipped;
    menu.ShowVideoAd();
    lobby.harness->StepFrames(2);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BOMB), 0);
    EXPECT_TRUE(lobby.loadedScenes.empty());

    // Watched to the end: one bomb, the event, one game, even when the reward comes twice.
    lobby.videos->ready = true;
    lobby.videos->result = VideoShowResult::Finished;
    menu.ShowVideoAd();
    // The scripted service has already called its handler inside ShowVideoAd, so this call is the
    // second reward. The bomb count must stay at 1 and the game must be loaded once.
    menu.ResponseShowVideoAd();
    lobby.harness->StepFrames(2);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BOMB), 1);
    EXPECT_TRUE(lobby.analytics->Logged("GetBomb_with_Video_Ad_at_Loby|Loby|1"));
    EXPECT_EQ(lobby.loadedScenes, std::vector<std::string>{"ChallengeMode"});
}

TEST(LobbyTest, TheMainServicesVideoPaysOutThroughTheAdvertisingManager)
{
    LobbyFixture lobby;
    MenuController& menu = lobby.OpenLobby();
    menu.StartChallengeMode("Time Attack");
    // The second service is left without a video here, so the button can be enabled by the main
    // service alone.
    lobby.ads->video->LoadSucceeds();
    lobby.harness->StepFrames(1);
    EXPECT_TRUE(menu.ShowAdButton->IsInteractable());
    menu.ShowVideoAd();
    EXPECT_EQ(lobby.ads->video->shows, 1);
    EXPECT_TRUE(lobby.loadedScenes.empty()) << "the reward comes later";
    // Unlike the scripted second service, this one pays out when the test raises the event. Until
    // then no game may start, which the check above covers.
    lobby.ads->video->Raise(AdEventKind::Rewarded);
    lobby.harness->StepFrames(3);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BOMB), 1);
    EXPECT_EQ(lobby.loadedScenes, std::vector<std::string>{"TimeAttackMode"});
}

TEST(LobbyTest, TheVibrationSwitchShowsItsStateAndLogsTheChange)
{
    LobbyFixture lobby;
    MenuController& menu = lobby.OpenLobby();
    // Opening the lobby is enough to send this call, since the test has not touched the switch
    // yet.
    ASSERT_EQ(lobby.plugin->CallsOf("requestVibrate").size(), 1u) << "a vibration of length 0 when it is on";
    EXPECT_EQ(std::get<std::int64_t>(lobby.plugin->CallsOf("requestVibrate")[0].args[0]), 0);
    menu.SettingButton();
    EXPECT_EQ(menu.VibrationText->GetText(), "Vibration On");
    EXPECT_EQ(menu.VibrationIcon->GetSpriteName(), "art/icon_vibration");
    menu.VibrationOnOff();
    // The first press turns it off, so the setting was on without being stored by the test. The
    // second press brings text and icon back.
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_VIBRATION), 0);
    EXPECT_EQ(menu.VibrationText->GetText(), "Vibration Off");
    EXPECT_EQ(menu.VibrationIcon->GetSpriteName(), "art/icon_vibration_off") << "the icon follows the switch";
    EXPECT_TRUE(lobby.analytics->Logged("Vibration|Off|1"));
    menu.VibrationOnOff();
    EXPECT_TRUE(lobby.analytics->Logged("Vibration|On|1"));
    EXPECT_EQ(menu.VibrationText->GetText(), "Vibration On");
    EXPECT_EQ(menu.VibrationIcon->GetSpriteName(), "art/icon_vibration");

    CDefine::SetSettingInt(CDefine::KEY_VIBRATION, 0);
    // The first opening's call is still recorded, so it is cleared; the empty list below then
    // speaks for the second opening alone.
    lobby.plugin->ClearCalls();
    MenuController& again = lobby.OpenLobby();
    EXPECT_TRUE(lobby.plugin->CallsOf("requestVibrate").empty());
    EXPECT_EQ(again.VibrationIcon->GetSpriteName(), "art/icon_vibration_off") << "a lobby opens with it off";
}

TEST(LobbyTest, LinksExitAndTheAchievementsButton)
{
    LobbyFixture lobby;
    MenuController& menu = lobby.OpenLobby();
    menu.ConnectHyperLink();
    EXPECT_EQ(menu.OpenedLinks().back(), CDefine::MUSIC_CREDIT_URL);

    // Signed in: the list opens; an error of the plug-in is written to the log and swallowed.
    lobby.plugin->Answer("IsConnectedGoogleApiClient", PluginValue(true));
    menu.ConnectGameAchieve();
    EXPECT_EQ(lobby.plugin->CallsOf("SetGoogleApiClientShowAchievements").size(), 1u);
    // The plug-in call now fails with this message. The test going on to the log check shows that
    // the error did not leave the lobby.
    lobby.plugin->Fail("SetGoogleApiClientShowAchievements", "no activity");
    menu.ConnectGameAchieve();
    EXPECT_TRUE(pv::Log::Contains("Exception ShowAchievementsUI : no activity"));
    // Without the network nothing is shown.
    lobby.plugin->Answer("requestDirectCheckNetworkState", PluginValue(false));
    // The two earlier presses are recorded as calls, so they are cleared before checking that
    // being offline prevents a third.
    lobby.plugin->ClearCalls();
    menu.ConnectGameAchieve();
    EXPECT_TRUE(lobby.plugin->CallsOf("SetGoogleApiClientShowAchievements").empty());

    pv::UIImage* icon = Image(lobby, "Achievements Button");
    EXPECT_EQ(icon->GetSpriteName(), "art/icon_game_service");
    EXPECT_EQ(icon->GetSize().x, 60.0f);
    EXPECT_EQ(icon->GetSize().y, 45.0f);

    menu.MakeUpdatePopup();
    EXPECT_TRUE(lobby.Exists("Update Popup"));
    EXPECT_FALSE(menu.IsMainScreenShown());
    menu.GoUpdateStore();
    EXPECT_EQ(menu.OpenedLinks().back(),
              "https://play.google.com/store/apps/details?id=com.mallowcreek.prismvolley");
    // Quitting is just requested: the engine object goes on working, so the test can still read
    // the flag.
    EXPECT_TRUE(lobby.harness->GetEngine().IsQuitRequested());
}

TEST(LobbyTest, GoingBackToTheLobbyRunsTheClockAgain)
{
    LobbyFixture lobby;
    MenuController& menu = lobby.OpenLobby();
    // The time scale a paused game would leave behind. With 0 still set, the lobby's timed
    // sequences would stand still.
    lobby.harness->GetEngine().GetClock().SetTimeScale(0.0f);
    menu.GoToLoby();
    EXPECT_FLOAT_EQ(lobby.harness->GetEngine().GetClock().GetTimeScale(), 1.0f);
    lobby.harness->StepFrames(2);
    // The count went from 1 to 2, which shows that a second lobby was really loaded and not merely
    // the clock restarted.
    EXPECT_EQ(CDefine::iEnterMainMenuCount, 2);
}

} // namespace

namespace
{
/// Notes, late in every frame (after the frame hooks, before the settings are written), whether the frame
/// changed the settings store.
class SettingsWriteProbe : public pv::Component
{
public:
    void OnLateUpdate() override { writes += GetEngine().GetSettings().IsDirty() ? 1 : 0; }
    int writes = 0;
};

TEST(LobbySliderTest, TheBoardsSlideBetweenTwoPositionsAndRememberTheOneShown)
{
    LobbyFixture lobby;
    // Stored before the lobby opens, because the slider takes its starting side from it: 1 is the
    // right board, 0 the left.
    CDefine::SetSettingInt(CDefine::KEY_SCROLLVIEW, 1);
    lobby.OpenLobby();
    MainGridViewScroller& slider = *lobby.harness->FindObjectOfType<MainGridViewScroller>();
    pv::Transform& at = slider.GetTransform();
    // The two ends mirror each other around 0. The left board stands at the positive one, since
    // the strip moves right to show what is on its left.
    EXPECT_FLOAT_EQ(slider.myPositionLeftX, -slider.myPositionRightX);
    EXPECT_GT(slider.myPositionLeftX, 0.0f);
    EXPECT_FLOAT_EQ(at.GetLocalPosition().x, slider.myPositionRightX) << "it opens where it was left";
    lobby.harness->StepFrames(1);
    // At the right end just the left arrow is shown, and the other way round at the left end, so
    // an arrow appears only where there is a board to go to.
    EXPECT_TRUE(slider.leftArrowButton->GetObject().IsActiveSelf());
    EXPECT_FALSE(slider.rightArrowButton->GetObject().IsActiveSelf());

    // The slide swings past its end and settles on it: the board stands where it stood before.
    const auto boardCentre = [&]
    {
        return lobby.harness->GetEngine()
            .Find("Challenge_Ranking Button")
            ->GetComponent<pv::UIImage>()
            ->GetDesignRect()
            .Center()
            .x;
    };
    slider.MoveToLeft(0.0f);
    // Measured after a move of duration 0, which places the strip at once. It serves as the
    // reference for where the animated slide has to come to rest.
    const float centred = boardCentre();
    slider.MoveToRight(0.0f);
    slider.MoveToLeft(0.3f);
    float furthest = at.GetLocalPosition().x;
    for (int frame = 0; frame < 30; ++frame)
    {
        lobby.harness->StepFrames(1);
        // The swing past the end is gone by the last frame, so the largest position is kept while
        // the slide runs.
        furthest = std::max(furthest, at.GetLocalPosition().x);
    }
    EXPECT_GT(furthest, slider.myPositionLeftX + 5.0f) << "it swings past the end";
    EXPECT_FLOAT_EQ(at.GetLocalPosition().x, slider.myPositionLeftX);
    EXPECT_NEAR(boardCentre(), centred, 0.01f);
    EXPECT_NEAR(centred, 0.0f, 0.01f) << "the board's button sits on the screen's middle";
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_SCROLLVIEW), 0);
    EXPECT_TRUE(slider.rightArrowButton->GetObject().IsActiveSelf());
    EXPECT_FALSE(slider.leftArrowButton->GetObject().IsActiveSelf());

    // At rest nothing is written, frame after frame.
    SettingsWriteProbe& probe =
        lobby.harness->GetEngine().CreateObject("Probe").AddComponent<SettingsWriteProbe>();
    // The probe is added after the slide has settled, so the write that stored the new side is not
    // counted.
    lobby.harness->StepFrames(30);
    EXPECT_EQ(probe.writes, 0);
    // Nor for a slider without travel, which stands at both ends at once.
    at.SetLocalPosition({0.0f, 0.0f, 0.0f});
    // With both ends at 0 the position matches left and right together. A slider that stored the
    // side it stands at would then change the setting back and forth between 0 and 1.
    slider.myPositionLeftX = slider.myPositionRightX = 0.0f;
    lobby.harness->StepFrames(30);
    EXPECT_EQ(probe.writes, 0);
}
} // namespace
