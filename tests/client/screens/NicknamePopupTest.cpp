// The nickname popup: the name rules checked as the player types, the "nickname" command against the
// account server, and a first start that ends with the chosen name on the weekly board.
#include "client/core/CDefine.h"
#include "client/core/CSingleton.h"
#include "client/core/CSingletonScene.h"
#include "client/online/CWebManager.h"
#include "client/screens/MenuController.h"
#include "client/screens/RankingPopupUI.h"
#include "client/screens/SetNickNameUI.h"
#include "client/tables/CTableForbiddenNames.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITextInput.h"
#include "tests/client/online/OnlinePeers.h"
#include "tests/client/screens/LobbyFixture.h"

#include <gtest/gtest.h>

namespace
{
using GameCore::MenuController;
using pv::test::LobbyFixture;

// What the plug-in answers to requestCheckVersion, its fields parted by bars. The last field
// differs from the "device-other" used for the rival account, so the server sees two separate
// players.
constexpr const char* kFacts = "com.mallowcreek.prismvolley|1.0.0|1|KR|3|device-first";

TEST(NicknameRulesTest, LengthCharactersAndForbiddenWords)
{
    pv::testing::TestHarness harness;
    // The forbidden words come from a table that must be loaded before the first check, or "admin"
    // would be judged by its length and characters alone.
    CSingleton<Table::CTableForbiddenNames>::Instance().LoadFromFile();
    struct Case
    {
        const char* name;
        bool valid;
    };
    // Sixteen letters pass and seventeen fail; one fails and two pass. Length is counted in UTF-16
    // units, not bytes, so the two Hangul syllables count as 2 although they take six bytes. The
    // last entry shows that a forbidden word is found inside a longer name and in any mix of case.
    const Case cases[] = {
        {"a", false},
        {"abcdefghijklmnop", true},
        {"abcdefghijklmnopq", false},
        {"", false},
        {"a+b", false},
        {"a|b", false},
        {"a\\b", false},
        {"a'b", false},
        {"a\"b", false},
        {"a!b", false},
        {"a(b)", false},
        {"a,b", true},
        {"a-b", true},
        {"a.b", true},
        {"a b", true},
        {"  ", true},     // two spaces pass the filter and the length
        {"ab\tc", false}, // control characters, as the server refuses them
        {"ab\x7f", false},
        {"ab\xc2\x85", false},                      // U+0085, a C1 control
        {"\xeb\xaf\xbc\xec\x88\x98", true},         // Hangul, two units
        {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80", true}, // two emoji: four UTF-16 units
        {"admin", false},                           // a forbidden word
        {"XxAdMiNxX", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetNickNameUI::IsValidName(c.name), c.valid) << "\"" << c.name << "\"";
    // Unlike the check above, this takes the filtered characters out and keeps the rest in order.
    EXPECT_EQ(SetNickNameUI::RemoveFiltered("a#b$c%d&e*f"), "abcdef");
}

class NicknamePopupTest : public ::testing::Test
{
protected:
    // The answers must be in place before a test opens the lobby, since the opening may already
    // ask for them.
    void SetUp() override
    {
        m_lobby.plugin->Answer("requestCheckVersion", PluginValue(std::string(kFacts)));
        m_lobby.plugin->Answer("requestDefaultLanguage", PluginValue(std::string("en")));
    }

    /// Opens the nickname popup from the lobby.
    SetNickNameUI& OpenPopup()
    {
        m_lobby.Lobby()->SetNickButton();
        // The popup is looked up by type only after a frame, which gives it time to be created.
        m_lobby.harness->StepFrames(1);
        SetNickNameUI* popup = m_lobby.harness->FindObjectOfType<SetNickNameUI>();
        EXPECT_NE(popup, nullptr);
        return *popup;
    }
    void Type(SetNickNameUI& popup, const std::string& name)
    {
        popup.NameChanged->SetText(name);
        // Lets the popup react to the new text before a test reads the warning or the send button.
        m_lobby.harness->StepFrames(1);
    }
    bool WarningShown() { return m_lobby.Exists("alramText"); }
    bool SendShown() { return m_lobby.Exists("Send Button"); }

    // The test framework builds a new fixture object for each test, so every test starts with its
    // own lobby.
    LobbyFixture m_lobby;
};

TEST_F(NicknamePopupTest, TypingShowsTheWarningOrTheSendButton)
{
    m_lobby.OpenLobby();
    SetNickNameUI& popup = OpenPopup();
    EXPECT_EQ(popup.GetObject().GetName(), "NameEditPopup(Clone)");
    // An untouched field shows neither the warning nor the send button, though an empty name is
    // not valid.
    EXPECT_FALSE(WarningShown());
    EXPECT_FALSE(SendShown());
    Type(popup, "x");
    EXPECT_TRUE(WarningShown());
    EXPECT_FALSE(SendShown());
    Type(popup, "Neon Fox");
    EXPECT_FALSE(WarningShown());
    EXPECT_TRUE(SendShown());
    // Typed straight after a valid name, so the send button has to be taken away again, not just
    // left hidden.
    Type(popup, "admin");
    EXPECT_TRUE(WarningShown()) << "a forbidden nickname is refused with its text";
    EXPECT_EQ(m_lobby.Text("alramText"), "This nickname can't be used.");
    EXPECT_FALSE(SendShown());
}

TEST_F(NicknamePopupTest, AFirstStartLogsInTakesANameAndShowsItOnTheBoardAfterAGame)
{
    pv::test::LocalAccountServer server(m_lobby.harness->GetDataDir() / "server");
    LobbyFixture::PointAt(server.Base());
    MenuController& lobby = m_lobby.OpenLobby();
    ASSERT_TRUE(m_lobby.StepUntil([] { return CDefine::lUserSeq > 0; })) << "the login made an account";
    const std::int64_t me = CDefine::lUserSeq;
    ASSERT_TRUE(m_lobby.StepUntil(
        [&] { return lobby.m_bReceiveRankingDataMode0 && lobby.m_bReceiveRankingDataMode1; }));
    EXPECT_EQ(m_lobby.Text("Myname"), "Player" + std::to_string(me));
    EXPECT_FALSE(m_lobby.Exists("Challenge_StatusBox"));

    // Another player holds a name already (names are unique without regard to case).
    pv::server::Storage& store = server.App().Store();
    server.AddAccount("device-other", "JP", "Taken");

    SetNickNameUI& popup = OpenPopup();
    Type(popup, "TAKEN");
    ASSERT_TRUE(SendShown());
    popup.Send();
    ASSERT_TRUE(m_lobby.StepUntil([] { return pv::Log::Contains("nickname refused: taken"); }));
    m_lobby.harness->StepFrames(2);
    EXPECT_TRUE(m_lobby.Exists("NameEditPopup(Clone)"))
        << "a refused name leaves the popup open, without a message";
    EXPECT_FALSE(WarningShown());
    EXPECT_EQ(CDefine::strName, "");

    Type(popup, "\xeb\xaf\xbc\xec\x88\x98 Fox"); // "민수 Fox"
    popup.Send();
    ASSERT_TRUE(m_lobby.StepUntil([] { return !CDefine::strName.empty(); }));
    m_lobby.harness->StepFrames(2);
    EXPECT_EQ(CDefine::strName, "\xeb\xaf\xbc\xec\x88\x98 Fox");
    EXPECT_EQ(store.FindAccount(me)->nick, "\xeb\xaf\xbc\xec\x88\x98 Fox");
    EXPECT_EQ(CDefine::GetSettingText(CDefine::KEY_NAME), "") << "the name is not stored on the device";
    EXPECT_FALSE(m_lobby.Exists("NameEditPopup(Clone)"));
    RankingPopupUI* ranking = m_lobby.harness->FindObjectOfType<RankingPopupUI>();
    ASSERT_NE(ranking, nullptr) << "the ranking popup opens again";
    EXPECT_EQ(ranking->titleText->GetText(), " Ranking");
    EXPECT_FALSE(m_lobby.Exists("Edit Button"));
    ranking->close();
    m_lobby.harness->StepFrames(1);
    // The player's own lines of the boards shown before take the name at once, not at the next opening.
    EXPECT_EQ(m_lobby.Text("Challenge_Myname"), "\xeb\xaf\xbc\xec\x88\x98 Fox");
    EXPECT_EQ(m_lobby.Text("Time_Myname"), "\xeb\xaf\xbc\xec\x88\x98 Fox");

    // A game of the week, then back in the lobby: the board shows the name.
    CDefine::SetSettingInt(CDefine::KEY_BEST, 4200);
    CDefine::SetSettingInt(CDefine::KEY_NORMAL_TIMER, 300);
    CDefine::SetSettingInt(CDefine::KEY_SCALED_TIMER, 310);
    lobby.GoToLoby();
    m_lobby.harness->StepFrames(2);
    MenuController& next = *m_lobby.Lobby();
    // The second opening asks for a review first; the boards wait behind it.
    ASSERT_TRUE(m_lobby.Exists("Review Popup"));
    next.DidYouHaveFun(false);
    next.DidYouHaveFun(false);
    ASSERT_TRUE(m_lobby.StepUntil([&] { return next.m_bReceiveRankingDataMode0; }));
    EXPECT_EQ(m_lobby.Text("Challenge_name_0"), "\xeb\xaf\xbc\xec\x88\x98 Fox");
    EXPECT_EQ(m_lobby.Text("Challenge_score_0"), "4200");
    EXPECT_EQ(m_lobby.Text("Challenge_Myscore"), "4200");
    EXPECT_EQ(m_lobby.Text("Myname"), "\xeb\xaf\xbc\xec\x88\x98 Fox");
}

TEST_F(NicknamePopupTest, OnlyTheFirstSuccessCountsAndAGonePopupIgnoresItsReply)
{
    pv::test::RecordingPeer peer("");
    // A success that the peer holds back until it is released, which lets the test decide what
    // happens between sending and answering.
    peer.Script("nickname", {{200, R"([[{"strSection":"NICKNAME","iResultCode":"1"}]])", 0, true}});
    LobbyFixture::PointAt(peer.Url(""));
    // Set by hand, because this peer is scripted only for the nickname command and no login will
    // supply an account.
    CDefine::lUserSeq = 5;
    m_lobby.OpenLobby();

    // Sent twice, then the field is edited: the name in the field when the first success arrives is taken.
    SetNickNameUI& popup = OpenPopup();
    Type(popup, "First");
    popup.Send();
    popup.Send();
    Type(popup, "Edited");
    // Both requests must have reached the peer before the release, or the second would not be
    // among the held ones.
    ASSERT_TRUE(m_lobby.StepUntil([&] { return peer.FormsOf("nickname").size() == 2; }));
    EXPECT_EQ(pv::test::FieldOf(peer.FormsOf("nickname")[0], "nick"), "First");
    peer.ReleaseHeld();
    ASSERT_TRUE(m_lobby.StepUntil([] { return !CDefine::strName.empty(); }));
    // Waits for the second success as well. Counting the ranking popups earlier could miss one
    // that it wrongly opened.
    ASSERT_TRUE(m_lobby.SettleRequests());
    m_lobby.harness->StepFrames(2);
    // The request carried "First", but the field held "Edited" when the answer came, and the field
    // decides.
    EXPECT_EQ(CDefine::strName, "Edited");
    std::vector<RankingPopupUI*> rankings;
    m_lobby.harness->GetEngine().FindObjectsOfType(rankings);
    EXPECT_EQ(rankings.size(), 1u) << "the second success changes nothing";
    rankings[0]->close();
    m_lobby.harness->StepFrames(1);

    // A reply for a popup that was closed before it came changes nothing.
    CDefine::strName.clear();
    pv::test::RecordingPeer later("");
    later.Script("nickname", {{200, R"([[{"strSection":"NICKNAME","iResultCode":"1"}]])", 0, true}});
    LobbyFixture::PointAt(later.Url(""));
    SetNickNameUI& closing = OpenPopup();
    Type(closing, "Gone");
    closing.Send();
    // The popup is destroyed only after its request has arrived, so the reply is truly under way
    // when its receiver goes.
    ASSERT_TRUE(m_lobby.StepUntil([&] { return later.FormsOf("nickname").size() == 1; }));
    closing.GetObject().Destroy();
    m_lobby.harness->StepFrames(1);
    later.ReleaseHeld();
    ASSERT_TRUE(m_lobby.SettleRequests());
    m_lobby.harness->StepFrames(2);
    // The reply was a success, so a name left empty shows that it was ignored because the popup
    // was gone.
    EXPECT_EQ(CDefine::strName, "");
}

} // namespace
