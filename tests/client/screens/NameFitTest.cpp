// The longest names the server takes, in the widest letters of every script, stay in their boxes wherever
// a name is shown: the player's own name on the lobby, the weekly boards, the ranking popup's rows and the
// player's line. A name shrinks first, then is cut with an ellipsis; a label never draws past its box.
// Pictures in build/captures (names-*.png).

#include "client/core/CDefine.h"
#include "client/screens/MenuController.h"
#include "client/screens/RankingPopupUI.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UILabel.h"
#include "tests/client/online/OnlinePeers.h"
#include "tests/client/scenes/DrawnLabels.h"
#include "tests/client/screens/LobbyFixture.h"
#include "tests/client/screens/TestBoards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using GameCore::MenuController;
using pv::test::LobbyFixture;

constexpr std::string_view kEllipsis = "\u2026";

/// A name as the server writes it: ASCII, other characters as JSON unicode escapes.
std::string Escaped(std::string_view name)
{
    std::string out;
    for (std::size_t pos = 0; pos < name.size();)
    {
        const char32_t c = pv::DecodeUtf8(name, pos);
        if (c < 0x80)
        {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char unit[16];
        std::snprintf(unit, sizeof unit, "\\u%04x", static_cast<unsigned>(c)); // the names lie in the BMP
        out += unit;
    }
    return out;
}

/// A weekly reply of mode 0 whose rows (this week and of all time) are the widest names.
std::string WidestNamesReply()
{
    std::string rows;
    std::string allTime;
    int score = 99000;
    int user = 100;
    for (const char* name : test_boards::kWidestNames)
    {
        const std::string row = std::string(R"("strNick":")") + Escaped(name) + R"(","lValue":")" +
                                std::to_string(score) + R"(","strCountry":"KR","lUserSeq":")" +
                                std::to_string(++user) + R"("})";
        rows += (rows.empty() ? "" : ",") + std::string(R"({"strSection":"THISWEEK",)") + row;
        allTime += (allTime.empty() ? "" : ",") + std::string(R"({"strSection":"FULLTIME",)") + row;
        score -= 1000;
    }
    return R"([[{"strSection":"MODETYPE","iModeType":"0"}],[)" + rows + "],[],[" + allTime +
           R"(],[{"strSection":"USERRANKDATA","ThisWeekRank":"7","ThisWeekPoint":"100","LastWeekRank":"0",)"
           R"("LastWeekPoint":"0","FullBestRank":"9","FullBestPoint":"100","Weekly":"202652"}]])";
}

bool IsNameLabel(const pv::UILabel& label)
{
    std::string name = label.GetObject().GetName();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("name") != std::string::npos;
}

/// Name labels that show something else than a whole name or a name's start with an ellipsis.
std::vector<std::string> BadNames(LobbyFixture& lobby, const std::vector<std::string>& names)
{
    const pv::DesignCanvas canvas(450, 800);
    const pv::UIDrawContext context{*lobby.render, lobby.render->GetSdlRenderer(), canvas};
    std::vector<pv::UILabel*> labels;
    lobby.harness->GetEngine().FindObjectsOfType(labels);
    std::vector<std::string> problems;
    int shown = 0;
    for (pv::UILabel* label : labels)
    {
        if (!IsNameLabel(*label) || std::find(names.begin(), names.end(), label->GetText()) == names.end())
            continue;
        ++shown;
        const SDL_FRect box{0, 0, label->GetSize().x * canvas.ScaleX(), label->GetSize().y * canvas.ScaleY()};
        const std::string& drawn = label->DrawnText(context, box);
        const bool whole = drawn == label->GetText();
        const bool cut = drawn.size() > kEllipsis.size() && drawn.ends_with(kEllipsis) &&
                         label->GetText().starts_with(drawn.substr(0, drawn.size() - kEllipsis.size()));
        if (!whole && !cut)
            problems.push_back(label->GetObject().GetName() + " draws \"" + drawn + "\" for \"" +
                               label->GetText() + "\"");
    }
    if (shown == 0)
        problems.push_back("no name is shown");
    return problems;
}
} // namespace

TEST(NameFitTest, TheWidestNamesOfEveryScriptStayInTheirBoxes)
{
    pv::test::RecordingPeer peer{""};
    peer.Script("inputrank", {{200, WidestNamesReply()}});
    const std::vector<std::string> names(std::begin(test_boards::kWidestNames),
                                         std::end(test_boards::kWidestNames));
    for (const E_LANG language : {LANG_ENG, LANG_ARB})
    {
        SCOPED_TRACE(language);
        LobbyFixture lobby(language);
        LobbyFixture::PointAt(peer.Url(""));
        CDefine::SetSettingInt(CDefine::KEY_WEEK, 202652);
        MenuController& menu = lobby.OpenLobby();
        ASSERT_TRUE(lobby.StepUntil([&] { return menu.m_bReceiveRankingDataMode0; }));
        lobby.harness->StepSeconds(4.2); // the cover of the first opening fades
        const drawn_labels::Options options{.rightToLeft = language == LANG_ARB,
                                            .arabicVocabulary = drawn_labels::ArabicVocabulary(names)};
        // Each of the widest names as the player's own, on the lobby and its board.
        for (const std::string& name : names)
        {
            CDefine::strName = name;
            menu.TurnOnOffMainScreenObj(true);
            lobby.harness->StepFrames(1);
            EXPECT_EQ(lobby.Text("Myname"), name);
            for (const std::string& problem : drawn_labels::Problems(lobby.harness->GetEngine(), options))
                ADD_FAILURE() << name << ": " << problem;
            for (const std::string& problem : BadNames(lobby, names))
                ADD_FAILURE() << problem;
        }
        const std::string suffix = language == LANG_ARB ? "-arabic" : "";
        EXPECT_FALSE(lobby.Capture("names-widest-lobby" + suffix).empty());

        menu.RankingButton("Challenge Mode");
        lobby.harness->StepFrames(1);
        RankingPopupUI* ranking = lobby.harness->FindObjectOfType<RankingPopupUI>();
        ASSERT_TRUE(lobby.StepUntil([&] { return ranking->ShownTab().has_value(); }));
        lobby.harness->StepSeconds(0.4);
        EXPECT_EQ(ranking->thisWeekRankList.size(), names.size());
        for (const auto& [tab, open] : {std::pair{"this-week", &RankingPopupUI::ThisWeek},
                                        std::pair{"all-time", &RankingPopupUI::AllTime}})
        {
            (ranking->*open)();
            lobby.harness->StepFrames(2);
            for (const std::string& problem : drawn_labels::Problems(lobby.harness->GetEngine(), options))
                ADD_FAILURE() << tab << ": " << problem;
            for (const std::string& problem : BadNames(lobby, names))
                ADD_FAILURE() << tab << ": " << problem;
            EXPECT_FALSE(lobby.Capture(std::string("names-widest-ranking-") + tab + suffix).empty());
        }
        ranking->close();
        lobby.harness->StepFrames(1);
    }
    CDefine::strName.clear();
}
