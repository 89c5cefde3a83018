// Pictures of every lobby screen, drawn headless against an account server that holds players from many
// countries with names in many scripts, written to build/captures for a person to look at: the lobby with
// both weekly boards, the ranking popup on each tab, the nickname popup refusing a name, the settings, mode
// selection and update popups, and the lobby in Korean, Japanese, Chinese, Thai and Arabic. Each picture also
// checks what it shows.
#include "client/core/CDefine.h"
#include "client/core/CSingleton.h"
#include "client/screens/MainGridViewScroller.h"
#include "client/screens/MenuController.h"
#include "client/screens/RankingPopupUI.h"
#include "client/screens/ScreenText.h"
#include "client/screens/SetNickNameUI.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TempDir.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITextInput.h"
#include "tests/client/online/OnlinePeers.h"
#include "tests/client/screens/LobbyFixture.h"
#include "tests/client/screens/TestBoards.h"

#include <gtest/gtest.h>

namespace
{
using GameCore::MenuController;
using pv::test::LobbyFixture;
using namespace std::chrono;

using test_boards::kPlayers;
using test_boards::Player;

/// A server whose boards hold the players above this week and last week, and "Neon Fox" for this device.
class PopulatedServer
{
public:
    // Fills the server by moving its clock. The current time and both week keys are read before
    // the first change, and each step back of seven days is undone from that saved time, so the
    // scores land in the two weeks the keys were computed for.
    explicit PopulatedServer(const std::filesystem::path& folder) : server(folder)
    {
        const auto now = server.Clock().Now();
        const pv::server::RankingCalendar& calendar = server.App().Ranking().Calendar();
        week = calendar.WeekKeyAt(now);
        const std::int32_t last = calendar.PreviousWeekKeyAt(now);
        int n = 0;
        for (const Player& p : kPlayers)
        {
            // The counter is raised before use, so the first player is "device-1"; none of these
            // ids can equal the "device-me" added at the end.
            const pv::test::TestAccount player =
                server.AddAccount("device-" + std::to_string(++n), p.country, p.nick);
            if (p.lastWeek > 0)
            {
                // The clock has to stand in the previous week while a score for that week's key is
                // submitted. It goes back to the present before the submits below, which use the
                // current key.
                server.Clock().Set(now - days{7});
                EXPECT_TRUE(server.Submit(player, 0, p.lastWeek, last));
                server.Clock().Set(now);
            }
            // Zero means no score in that mode: nothing is submitted, so a player can stand on one
            // board and be missing from the other.
            if (p.challenge > 0)
            {
                EXPECT_TRUE(server.Submit(player, 0, p.challenge, week));
            }
            if (p.timeAttack > 0)
            {
                EXPECT_TRUE(server.Submit(player, 1, p.timeAttack, week));
            }
        }
        const pv::test::TestAccount mine = server.AddAccount("device-me", "US", "Neon Fox");
        me = mine.userSeq;
        server.Clock().Set(now - days{7});
        // The server gets just a last-week score for this account. This week's bests are put into
        // the device's settings by OpenLobby.
        EXPECT_TRUE(server.Submit(mine, 0, 8200, last));
        server.Clock().Set(now);
    }

    pv::test::LocalAccountServer server;
    std::int32_t week = 0;
    std::int64_t me = 0;
};

class LobbyCapturesTest : public ::testing::Test
{
protected:
    /// A lobby in a language on the populated server, its boards answered and its cover gone.
    MenuController& OpenLobby(LobbyFixture& lobby, const char* languageCode)
    {
        lobby.plugin->Answer("requestDefaultLanguage", PluginValue(std::string(languageCode)));
        // The last field names the same device as the account added by PopulatedServer.
        lobby.plugin->Answer("requestCheckVersion",
                             PluginValue(std::string("com.mallowcreek.prismvolley|1.0.0|1|US|0|device-me")));
        // The fixture starts out pointed at an address where nobody listens, so the server's
        // address has to be in place before the scene loads.
        LobbyFixture::PointAt(m_server.server.Base());
        // A returning player: the account and the name are known from an earlier start.
        CDefine::SetSettingText(CDefine::KEY_USER_SEQ, std::to_string(m_server.me));
        CDefine::SetSettingText(CDefine::KEY_NAME, "Neon Fox");
        // The stored week equals the server's, so its replies do not count as a new week. A new
        // week would clear the bests written below.
        CDefine::SetSettingInt(CDefine::KEY_WEEK, m_server.week);
        CDefine::SetSettingInt(CDefine::KEY_BEST, 3000);
        CDefine::SetSettingInt(CDefine::KEY_NORMAL_TIMER, 600);
        CDefine::SetSettingInt(CDefine::KEY_SCALED_TIMER, 610);
        CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_BEST, 2000);
        CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_NORMAL_TIMER, 180);
        CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_SCALED_TIMER, 181);
        MenuController& menu = lobby.OpenLobby();
        // The replies come over real sockets, so this waits in real time for up to 10 s. EXPECT is
        // used because a function that returns a value cannot contain a gtest ASSERT.
        EXPECT_TRUE(lobby.StepUntil([] { return CDefine::strName == "Neon Fox"; }));
        EXPECT_TRUE(lobby.StepUntil(
            [&] { return menu.m_bReceiveRankingDataMode0 && menu.m_bReceiveRankingDataMode1; }));
        lobby.harness->StepSeconds(4.2); // the cover of the first opening fades
        menu.TurnOnOffMainScreenObj(true);
        lobby.harness->StepFrames(1);
        return menu;
    }
    // The check looks at the file's size alone, more than 20000 bytes. What the screen says is
    // checked by the tests through label texts.
    void ExpectCaptured(LobbyFixture& lobby, const std::string& name)
    {
        const std::filesystem::path path = lobby.Capture(name);
        EXPECT_FALSE(path.empty()) << name;
        EXPECT_GT(std::filesystem::file_size(path), 20000u) << name << ": a drawn screen, not an empty one";
    }

    // Declared before the server, which takes its path from it: members are built in this order
    // and destroyed in reverse, so the folder outlasts the server.
    pv::testing::TempDir m_folder;
    PopulatedServer m_server{m_folder.GetPath()};
};

TEST_F(LobbyCapturesTest, TheLobbyAndItsPopupsInEnglish)
{
    LobbyFixture lobby;
    MenuController& menu = OpenLobby(lobby, "en");
    EXPECT_EQ(lobby.Text("Challenge_name_0"), "민수");
    EXPECT_EQ(lobby.Text("Challenge_name_4"), "أحمد");
    EXPECT_EQ(lobby.Text("Challenge_Myname"), "Neon Fox");
    EXPECT_EQ(lobby.Text("Challenge_MyRank"), "8");
    EXPECT_EQ(lobby.Text("Time_name_0"), "Zoë");
    EXPECT_EQ(lobby.Text("Time_MyRank"), "6");
    ExpectCaptured(lobby, "lobby-challenge");

    // The slide takes 0.3 s and swings past its end, so the picture is taken after 0.6 s, when the
    // board is at rest. A duration of 0 moves it at once, as in the way back below.
    lobby.harness->FindObjectOfType<MainGridViewScroller>()->MoveToRight(0.3f);
    lobby.harness->StepSeconds(0.6);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_SCROLLVIEW), 1);
    ExpectCaptured(lobby, "lobby-time-attack");
    lobby.harness->FindObjectOfType<MainGridViewScroller>()->MoveToLeft(0.0f);

    menu.RankingButton("Challenge Mode");
    lobby.harness->StepFrames(1);
    RankingPopupUI* ranking = lobby.harness->FindObjectOfType<RankingPopupUI>();
    // ShownTab stays empty until a tab has data to show, so the list is read after this wait.
    // ASSERT ends the test here rather than checking a popup with nothing in it.
    ASSERT_TRUE(lobby.StepUntil([&] { return ranking->ShownTab().has_value(); }));
    lobby.harness->StepSeconds(0.4);
    EXPECT_EQ(ranking->thisWeekRankList.size(), 8u);
    ExpectCaptured(lobby, "ranking-this-week");
    ranking->LastWeek();
    lobby.harness->StepSeconds(0.1);
    EXPECT_EQ(ranking->myRankNum->GetText(), "") << "8200 is 3rd of last week: a medal";
    EXPECT_EQ(ranking->myRankObj->GetSpriteName(), "medal_3");
    ExpectCaptured(lobby, "ranking-last-week");
    ranking->AllTime();
    lobby.harness->StepSeconds(0.1);
    ExpectCaptured(lobby, "ranking-all-time");
    ranking->close();
    lobby.harness->StepFrames(1);

    menu.SetNickButton();
    lobby.harness->StepFrames(1);
    SetNickNameUI* nickname = lobby.harness->FindObjectOfType<SetNickNameUI>();
    nickname->NameChanged->SetText("Admin");
    lobby.harness->StepSeconds(0.4);
    EXPECT_TRUE(lobby.Exists("alramText"));
    ExpectCaptured(lobby, "nickname-refused");
    // Destroyed directly, because the back key would bring up the ranking popup in its place. The
    // main screen then has to be turned on by hand.
    nickname->GetObject().Destroy();
    menu.TurnOnOffMainScreenObj(true);
    lobby.harness->StepFrames(1);

    menu.SettingButton();
    lobby.harness->StepSeconds(0.4);
    ExpectCaptured(lobby, "settings");
    menu.Close();

    // A ready video is what makes the button interactable; without it the picture would show the
    // greyed state.
    lobby.videos->ready = true;
    menu.StartChallengeMode("Time Attack");
    lobby.harness->StepSeconds(0.4);
    EXPECT_TRUE(menu.ShowAdButton->IsInteractable());
    ExpectCaptured(lobby, "mode-selection");
    menu.CloseGetABombPopup();

    menu.MakeUpdatePopup();
    lobby.harness->StepSeconds(0.4);
    ExpectCaptured(lobby, "update");
}

TEST_F(LobbyCapturesTest, TheLobbyInFiveLanguages)
{
    // The language goes to the fixture, the code is what the platform plug-in answers, and the
    // name ends up in the pictures' names, such as "lobby-arab".
    struct Case
    {
        E_LANG language;
        const char* code;
        const char* name;
    };
    for (const Case& c :
         {Case{LANG_KOR, "ko", "kor"}, Case{LANG_JAP, "ja", "jap"}, Case{LANG_CHI, "zh", "chi"},
          Case{LANG_THA, "th", "tha"}, Case{LANG_ARB, "ar", "arab"}})
    {
        // A new fixture for each language resets the class-wide state on its way in and out, while
        // the populated server is shared by the five passes.
        LobbyFixture lobby(c.language);
        MenuController& menu = OpenLobby(lobby, c.code);
        EXPECT_EQ(CSingleton<CLanguageControl>::Instance().GetDefaultLang(), c.language) << c.name;
        EXPECT_EQ(lobby.Text("Canvas/Menu/Challenge Button/Text"), ScreenText::Get(TextCode::kLobbyChallenge))
            << c.name;
        ExpectCaptured(lobby, std::string("lobby-") + c.name);
        if (c.language == LANG_ARB || c.language == LANG_THA)
        {
            menu.RankingButton("Challenge Mode");
            lobby.harness->StepFrames(1);
            RankingPopupUI* ranking = lobby.harness->FindObjectOfType<RankingPopupUI>();
            // A failure here leaves the whole test, so the languages after this one are not drawn.
            ASSERT_TRUE(lobby.StepUntil([&] { return ranking->ShownTab().has_value(); }));
            lobby.harness->StepSeconds(0.4);
            ExpectCaptured(lobby, std::string("ranking-") + c.name);
        }
    }
}

} // namespace
