// A player's whole journey, headless, through the game's own runner and the same input a person uses, against
// the project's own account server: the lobby logs in a new account, a tap on Time Attack and one on Play go
// through the loading scene into a game the autoplay plays to its end, the continue offer is declined, the
// result shows the rank the server gave, and back in the lobby the weekly board lists the player. A rival
// with a better score then takes rank 1, and the player sees rank 2 on both screens; a week later on the
// server's clock, the next reply clears the client's stored bests.

#include "client/core/CDefine.h"
#include "client/core/CScene.h"
#include "client/effects/MusicController.h"
#include "client/game/AutoPlayer.h"
#include "client/game/GameManager.h"
#include "client/game/ScoreManager.h"
#include "client/online/AccountSecret.h"
#include "client/online/CRankingWeek.h"
#include "client/platform/AdServices.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/desktop/DesktopPlugin.h"
#include "client/runner/GameRunner.h"
#include "client/runner/RunReport.h"
#include "client/screens/MenuController.h"
#include "client/screens/ResultController.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/TempDir.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISystem.h"
#include "tests/client/online/OnlinePeers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using namespace std::chrono_literals;

/// Wednesday 23 December 2026, noon UTC: mid-week, so a week later is another ranking week.
std::chrono::system_clock::time_point MidWeek()
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(1798027200));
}

/// A person at the game: taps buttons where they are drawn, waits, reads the screen.
class Person
{
public:
    explicit Person(const std::filesystem::path& folder, const std::string& base) : m_folder(folder)
    {
        ResetRun();
        CDefine::ACCOUNT_URL = base + std::string(CDefine::ACCOUNT_PATH);
        CDefine::TIME_URL1 = CDefine::TIME_URL11 = CDefine::TIME_URL12 = CDefine::TIME_URL13 =
            base + std::string(CDefine::TIME_PATH);
        DesktopPluginSettings settings;
        settings.dataDir = folder;
        settings.accountUrl = CDefine::ACCOUNT_URL;
        settings.launchOpener = false;
        settings.headlessHaptics = true;
        AndroidManager::SetActivity(std::make_shared<DesktopPlugin>(settings));

        RunOptions options;
        options.app.headless = true;
        options.app.dataDir = folder;
        options.app.seed = 5;
        options.seconds = 1.0e6;
        options.noDraw = true;
        options.autoplay = true; // plays the games; the person does the rest
        options.stopAtGameEnd = false;
        options.scene = "LobyScene";
        m_runner = std::make_unique<GameRunner>(options);
        EXPECT_TRUE(m_runner->Init());
    }
    ~Person()
    {
        m_runner.reset();
        AndroidManager::SetActivity(nullptr);
        ResetRun();
    }

    static void ResetRun()
    {
        CDefine::lUserSeq = 0;
        CDefine::strName.clear();
        CDefine::m_strDeviceID.clear();
        CDefine::iEnterMainMenuCount = 0;
        CScene::Clear();
        CRankingWeek::ResetRun();
        MusicController::MusicManager.Reset();
        MusicController::instance.Reset();
        AutoPlayer::requested = false;
        GameManager::isGameOver = false;
        GameManager::isGameContinuedCount = 0;
    }

    pv::Engine& Engine() const { return m_runner->GetEngine(); }
    std::string Scene() const { return Engine().GetActiveScene().GetName(); }

    /// Runs frames, giving the server a moment, until the condition holds; false after 60 s of wall time.
    bool Until(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            m_runner->StepFrame();
            if (m_runner->GetEngine().GetClock().GetFrameCount() % 8 == 0)
                std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    void RealSeconds(double seconds)
    {
        const double end = Engine().GetClock().GetRealTime() + seconds;
        Until([&] { return Engine().GetClock().GetRealTime() >= end; });
    }

    /// Taps the middle of the active button of that name where a touch reaches it: down, a frame, up, a
    /// frame. False when nothing of that name is there to touch (hidden, scrolled out of its view, covered).
    /// Like a person, it first waits for a full-screen ad to go, which takes every touch while it is up.
    bool Tap(const std::string& name)
    {
        if (!Until([] { return !AdServices::IsCoveringScreen(); }))
            return false;
        pv::SceneObject* object = Engine().Find(name);
        const pv::UIElement* face = object != nullptr && object->GetComponent<pv::UIButton>() != nullptr
                                        ? object->GetComponent<pv::UIElement>()
                                        : nullptr;
        if (face == nullptr)
            return false;
        const pv::Vector2 middle = face->GetDesignRect().Center();
        if (!Reaches(pv::UISystem::Of(Engine()).HitTest(middle), *object))
            return false;
        pv::Input& input = pv::InputSystem::Of(Engine()).GetInput();
        const pv::Vector2 at =
            pv::DesignCanvas(input.ScreenWidth(), input.ScreenHeight()).DesignToScreen(middle);
        input.InjectTouchDown(at, 7);
        m_runner->StepFrame();
        input.InjectTouchUp(at, 7);
        m_runner->StepFrame();
        return true;
    }
    /// True when the touched element is the button or a part of it.
    static bool Reaches(const pv::UIElement* hit, const pv::SceneObject& button)
    {
        for (const pv::SceneObject* o = hit != nullptr ? &hit->GetObject() : nullptr; o != nullptr;
             o = o->GetParent())
        {
            if (o == &button)
                return true;
        }
        return false;
    }
    bool Shows(const std::string& name) const { return Engine().Find(name) != nullptr; }
    /// True when an active label shows exactly that text.
    bool ShowsText(const std::string& text) const
    {
        std::vector<pv::UILabel*> labels;
        Engine().FindObjectsOfType(labels);
        return std::any_of(labels.begin(), labels.end(),
                           [&](const pv::UILabel* l) { return l->GetText() == text; });
    }

    /// The lobby is up with an account and its first opening's cover gone.
    void InTheLobby()
    {
        ASSERT_TRUE(
            Until([&] { return Scene() == "LobyScene" && CDefine::lUserSeq > 0 && AccountSecret::Has(); }));
        RealSeconds(GameCore::MenuController::kCoverSeconds + 1.0);
        // A popup of the lobby's own (the review question) is answered like a person who will not rate.
        if (Shows("No Button"))
        {
            Tap("No Button");
            Until([&] { return Shows("OK Button"); });
            Tap("OK Button");
        }
    }

    /// Plays one Time Attack game from the lobby to its result; the rank the result shows.
    std::string PlayTimeAttack()
    {
        EXPECT_TRUE(Tap("TimeAttack Button"));
        EXPECT_TRUE(Until([&] { return Shows("Play Button"); }));
        EXPECT_TRUE(Tap("Play Button"));
        EXPECT_TRUE(Until([&] { return Scene() == "TimeAttackMode"; }));
        EXPECT_TRUE(Until([&] { return Scene() == "GamePlayScene"; }));
        EXPECT_TRUE(
            Until([&] { return RunReport::GameState(Engine()) == RunReport::kStateContinueOffered; }));
        RealSeconds(0.5); // the popup grows in
        EXPECT_TRUE(Tap("Decline"));
        EXPECT_TRUE(Until([&] { return Shows(GameCore::ResultController::kObjectName); }));
        std::string rank;
        EXPECT_TRUE(Until(
            [&]
            {
                const pv::SceneObject* popup = Engine().Find(GameCore::ResultController::kObjectName);
                const GameCore::ResultController* result =
                    popup ? popup->GetComponent<GameCore::ResultController>() : nullptr;
                rank = result && result->globalRankingValue ? result->globalRankingValue->GetText() : "";
                return !rank.empty() && rank != GameCore::ResultController::kRankPending;
            }));
        return rank;
    }
    void ToLobby()
    {
        EXPECT_TRUE(Tap("Main Menu"));
        InTheLobby();
    }

private:
    std::filesystem::path m_folder;
    std::unique_ptr<GameRunner> m_runner;
};
} // namespace

TEST(PlayerJourneyTest, FromTheLobbyToTheBoardThenARivalTakesTheTopAndANewWeekClearsTheBests)
{
    pv::testing::TempDir folder;
    pv::test::LocalAccountServer server(folder.GetPath() / "server", MidWeek());
    Person player(folder.GetPath() / "player", server.Base());

    player.InTheLobby();
    const std::int64_t me = CDefine::lUserSeq;
    const std::string myName = GameCore::MenuController::DisplayName("", me);
    EXPECT_EQ(player.PlayTimeAttack(), "1"); // the first player of the week
    const int myBest = CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_BEST);
    EXPECT_GT(myBest, 0);
    EXPECT_EQ(myBest, ScoreManager::totalScore.get_si());
    player.ToLobby();
    EXPECT_TRUE(player.Until([&] { return player.ShowsText(myName); }))
        << "the weekly board lists " << myName;

    // A rival on another device beats the score this week.
    const pv::test::TestAccount rival = server.AddAccount("rival-device", "JP", "Rival");
    ASSERT_TRUE(server.Submit(rival, 1, myBest + 5000, CDefine::GetSettingInt(CDefine::KEY_WEEK)));
    EXPECT_EQ(player.PlayTimeAttack(), "2");
    player.ToLobby();
    EXPECT_TRUE(player.Until([&] { return player.ShowsText("Rival") && player.ShowsText(myName); }));
    EXPECT_GT(CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_BEST), 0);

    // A week on, the next reply names another week: both modes' stored bests are cleared.
    const std::int32_t week = CDefine::GetSettingInt(CDefine::KEY_WEEK);
    server.Clock().Advance(std::chrono::hours(24 * 7));
    EXPECT_TRUE(player.Tap("Time_Ranking Button") || player.Tap("Challenge_Ranking Button"));
    EXPECT_TRUE(player.Until([&] { return CDefine::GetSettingInt(CDefine::KEY_WEEK) != week; }));
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_BEST), 0);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BEST), 0);
}
