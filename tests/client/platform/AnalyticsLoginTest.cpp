// AnalyticsManager over the desktop's JSON-lines file (the readiness answer from a worker thread, the order
// of the lines, lines from many threads kept whole) and LoginManager over the desktop plug-in's game service
// (no network, a failed sign-in, the achievements list opening once a sign-in started for it succeeds).

#include "client/core/CSingletonScene.h"
#include "client/platform/AchievementsScreen.h"
#include "client/platform/AnalyticsManager.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/LoginManager.h"
#include "client/platform/PluginMessenger.h"
#include "client/platform/desktop/DesktopAnalyticsService.h"
#include "client/platform/desktop/DesktopGameServiceView.h"
#include "client/platform/desktop/DesktopPlugin.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"
#include "tests/client/platform/TempDataDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Each line has to be a complete JSON value, so two writes mixed into one line, or an empty line,
// make the parse throw and the test fail. A file that cannot be opened gives an empty list, which
// the callers notice when they compare the content or the count.
std::vector<nlohmann::json> ReadLines(const fs::path& file)
{
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line)); // throws on a broken line
    return lines;
}

/// The desktop service, noting on which thread the login event is logged.
class ThreadNotingService : public DesktopAnalyticsService
{
public:
    using DesktopAnalyticsService::DesktopAnalyticsService;
    // The lock covers just the list and is released before the base class writes its line, so the
    // write does not run under this mutex. The thread is noted before the line goes out.
    void LogLogin() override
    {
        {
            const std::lock_guard lock(m_mutex);
            loginThreads.push_back(std::this_thread::get_id());
        }
        DesktopAnalyticsService::LogLogin();
    }
    std::vector<std::thread::id> loginThreads;

private:
    std::mutex m_mutex;
};

class AnalyticsManagerTest : public ::testing::Test
{
protected:
    // The log's recent lines are shared by the whole process. They are cleared after the scene has
    // loaded, so that Contains finds nothing but what the test itself caused.
    AnalyticsManagerTest()
    {
        harness.RegisterScene("Empty", [](pv::Scene&) {});
        harness.LoadScene("Empty");
        pv::Log::ClearRecentLines();
    }
    // The service is static and would reach into the next test. The data folder is declared before
    // the harness and so is removed after the engine has gone.
    ~AnalyticsManagerTest() override { AnalyticsManager::SetService(nullptr); }

    // SetService has to come first, because the manager's first frame asks the service whether it
    // is ready. That one frame is stepped here, so the returned manager has started.
    AnalyticsManager& Start()
    {
        AnalyticsManager& manager = *CSingletonScene<AnalyticsManager>::newInstance();
        harness.StepFrames(1);
        return manager;
    }

    TempDataDir data;
    pv::testing::TestHarness harness;
};
} // namespace

TEST_F(AnalyticsManagerTest, EventsAreJsonLinesInCallOrderAfterTheLoginOfTheReadinessAnswer)
{
    // The fixed time text lets whole lines be compared, time included.
    auto service = std::make_shared<ThreadNotingService>(data.Path(), [] { return std::string("T"); });
    AnalyticsManager::SetService(service);
    AnalyticsManager& analytics = Start();
    analytics.Log("GetBomb_with_Video_Ad_ingame", "In Game", 1);
    analytics.Log("Vibration", "Off", 1);
    // The float travels as a float: 0.15f widened to double is about 0.150000006, not 0.15. The
    // expected line is built from 0.15f as well, so both sides carry the same double after the
    // file has been parsed.
    analytics.Log("Speed", "Slow", 0.15f);
    analytics.Log("Mode", "Loby", std::string("Time Attack"));
    analytics.ShareEventLog("Result_Share", "Result Window");

    const auto lines = ReadLines(data.Path() / "analytics.jsonl");
    // The position in the list is the order in the file, with the login first although a worker
    // logs it. Inside one object the order of the keys does not count, since the JSON library
    // compares objects by content.
    const std::vector<nlohmann::json> expected = {
        {{"time", "T"}, {"event", "login"}, {"params", nlohmann::json::object()}},
        {{"time", "T"}, {"event", "GetBomb_with_Video_Ad_ingame"}, {"params", {{"In Game", 1}}}},
        {{"time", "T"}, {"event", "Vibration"}, {"params", {{"Off", 1}}}},
        {{"time", "T"}, {"event", "Speed"}, {"params", {{"Slow", 0.15f}}}},
        {{"time", "T"}, {"event", "Mode"}, {"params", {{"Loby", "Time Attack"}}}},
        {{"time", "T"},
         {"event", "share"},
         {"params", {{"content_type", "Result_Share"}, {"item_id", "Result Window"}}}},
    };
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(service->loginThreads.size(), 1u);
    EXPECT_NE(service->loginThreads[0], std::this_thread::get_id())
        << "the readiness answer comes on a worker";
    EXPECT_TRUE(CSingletonScene<AnalyticsManager>::Instance()->GetObject().GetScene().IsPersistent());
}

TEST_F(AnalyticsManagerTest, UnavailableServiceLogsAnErrorAndNoLoginButStillTakesEvents)
{
    // A regular file stands where the service expects its folder, so nothing can be created below
    // it. The readiness check and the later append both fail for that reason.
    const fs::path blocked = data.Path() / "not-a-folder";
    std::ofstream(blocked) << "a file where the data folder should be";
    auto service = std::make_shared<DesktopAnalyticsService>(blocked);
    AnalyticsManager::SetService(service);
    AnalyticsManager& analytics = Start();
    // The check runs on a worker thread. Without waiting for it, the search in the log could come
    // before the error line is written.
    service->WaitForCheck();
    EXPECT_TRUE(pv::Log::Contains("analytics: dependencies not available, status 3"));
    // The manager does not hold events back after a failed check. The append error in the log is
    // the sign that the call reached the service.
    analytics.Log("Ranking Popup", "Loby", 1);
    EXPECT_TRUE(pv::Log::Contains("analytics: could not append")) << "the event was handed on all the same";
}

TEST(DesktopAnalyticsServiceTest, LinesFromManyThreadsNeverInterleave)
{
    TempDataDir data;
    DesktopAnalyticsService service(data.Path());
    constexpr int kThreads = 8;
    constexpr int kEvents = 60;
    // Lines longer than a file stream's buffer go out in several writes: only the lock keeps them whole.
    const std::string padding(12000, 'x');
    std::vector<std::thread> threads;
    // Each thread takes its number t by value, because the loop goes on changing the variable. The
    // service and the padding can be taken by reference since all threads are joined before either
    // goes out of scope.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&service, &padding, t]
            {
                for (int i = 0; i < kEvents; ++i)
                    service.LogEvent("Thread " + std::to_string(t), padding, i);
            });
    for (std::thread& thread : threads)
        thread.join();

    const auto lines = ReadLines(service.File());
    // 8 threads with 60 events each make 480 lines. Together with the strict parse in ReadLines
    // this shows that no line was lost or split.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEvents));
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines)
    {
        // "Thread " has 7 characters, so substr(7) of "Thread 3" leaves "3".
        const int t = std::stoi(line["event"].get<std::string>().substr(7));
        // The padding is the parameter's name and the event's index its value. next[t] holds the
        // index expected from that thread and moves on by one, so its lines have to come as 0, 1,
        // 2 up to 59, while lines of other threads may stand between them.
        EXPECT_EQ(line["params"][padding].get<int>(), next[t]++) << "each thread's lines keep their order";
    }
}

// ---- sign-in ------------------------------------------------------------------------------------------

namespace
{
/// The lobby's achievements button, as far as the login manager sees it.
class AchievementsButton : public pv::Component, public AchievementsScreen
{
public:
    // The login call has to come first: it returns true when already signed in, and otherwise
    // false after remembering the purpose and, with a network, starting the sign-in. The && then
    // ends the press. When the sign-in succeeds the login manager calls this method again, and
    // that second press gets through to the list.
    void ConnectGameAchieve() override
    {
        ++presses;
        LoginManager* login = CSingletonScene<LoginManager>::newInstance();
        if (login->EH_btn_Login_GooglePlay(e_GoogleLogin::showAchievement) &&
            AndroidManager::Instance().IsConnectedGoogleApiClient())
            AndroidManager::Instance().SetGoogleApiClientShowAchievements();
    }
    int presses = 0;
};

class LoginManagerTest : public ::testing::Test
{
protected:
    LoginManagerTest()
    {
        PluginMessenger::Main().Clear();
        harness.RegisterScene("Empty", [](pv::Scene&) {});
        harness.LoadScene("Empty");
    }
    // The plug-in, the login handler and the message queue are static. They are reset while the
    // harness still exists, so a callback left waiting cannot be delivered to the objects of the
    // next test.
    ~LoginManagerTest() override
    {
        AndroidManager::SetActivity(nullptr);
        AndroidManager::onInitGooglePlayComplete = nullptr;
        PluginMessenger::Main().Clear();
    }

    // The plug-in has to be installed before the login manager is created and uses it. The
    // reference is taken before the pointer is moved away; it stays valid because the bridge keeps
    // the plug-in until the destructor sets the activity to null.
    DesktopPlugin& Install(bool noNetwork, bool failSignIn)
    {
        DesktopPluginSettings settings;
        settings.dataDir = data.Path();
        settings.achievementTable = fs::path(PV_ASSETS_DIR) / "K5_achieve_table.xml";
        settings.launchOpener = false;
        settings.headlessHaptics = true;
        settings.noNetwork = noNetwork;
        settings.failSignIn = failSignIn;
        auto plugin = std::make_shared<DesktopPlugin>(settings);
        DesktopPlugin& ref = *plugin;
        AndroidManager::SetActivity(std::move(plugin));
        login = CSingletonScene<LoginManager>::newInstance();
        button = &harness.GetEngine().CreateObject("Lobby").AddComponent<AchievementsButton>();
        return ref;
    }
    // Without a view object in the scene the overlay counts as not shown.
    bool OverlayShown() const
    {
        const auto* view = harness.FindObjectOfType<DesktopGameServiceView>();
        return view && view->IsOverlayShown();
    }

    TempDataDir data;
    pv::testing::TestHarness harness;
    LoginManager* login = nullptr;
    AchievementsButton* button = nullptr;
};
} // namespace

TEST_F(LoginManagerTest, NoNetworkStartsNoSignInAndTheAchievementsButtonDoesNothing)
{
    DesktopPlugin& plugin = Install(true, false);
    EXPECT_FALSE(login->EH_btn_Login_GooglePlay(e_GoogleLogin::patch));
    button->ConnectGameAchieve();
    // The purpose is replaced on each request, even when no sign-in can start: patch from the
    // first call has given way to showAchievement.
    EXPECT_EQ(login->m_eGoogleLogin, e_GoogleLogin::showAchievement);
    // The same two seconds are enough for a sign-in to finish in the tests with a network, so
    // finding none here means that none was started.
    harness.StepRealSeconds(2.0);
    EXPECT_FALSE(plugin.GameService().IsSigningIn());
    EXPECT_FALSE(plugin.GameService().IsSignedIn());
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(button->presses, 1);
}

TEST_F(LoginManagerTest, AchievementsListOpensOnceTheSignInStartedForItSucceeds)
{
    DesktopPlugin& plugin = Install(false, false);
    button->ConnectGameAchieve(); // signed out: starts the sign-in
    EXPECT_TRUE(plugin.GameService().IsSigningIn());
    EXPECT_FALSE(OverlayShown());
    harness.StepRealSeconds(2.0);
    EXPECT_TRUE(plugin.GameService().IsSignedIn());
    EXPECT_EQ(button->presses, 2) << "the login manager pressed it again after the sign-in";
    EXPECT_TRUE(OverlayShown());
}

TEST_F(LoginManagerTest, LobbyStartReplacesAPendingAchievementsSignIn)
{
    DesktopPlugin& plugin = Install(false, false);
    button->ConnectGameAchieve();
    // Returns false because nobody is signed in yet, but the call still changes the pending
    // purpose from showAchievement to patch. The success that follows therefore does not press the
    // button, and presses stays at 1.
    EXPECT_FALSE(login->EH_btn_Login_GooglePlay(e_GoogleLogin::patch)) << "still signing in";
    harness.StepRealSeconds(2.0);
    EXPECT_TRUE(plugin.GameService().IsSignedIn());
    EXPECT_EQ(button->presses, 1);
    EXPECT_FALSE(OverlayShown());
    EXPECT_TRUE(login->EH_btn_Login_GooglePlay(e_GoogleLogin::patch)) << "signed in now";
}

TEST_F(LoginManagerTest, FailedSignInDoesNothingAndTheNextPressTriesAgain)
{
    DesktopPlugin& plugin = Install(false, true);
    button->ConnectGameAchieve();
    harness.StepRealSeconds(2.0);
    EXPECT_FALSE(plugin.GameService().IsSignedIn());
    EXPECT_EQ(button->presses, 1);
    EXPECT_FALSE(OverlayShown());
    // The optional holds a value, so an answer did arrive and it was a failure; an empty optional
    // would mean that the plug-in had not answered.
    EXPECT_EQ(AndroidManager::Instance().LastLoginResult(), std::optional<bool>(false));
    // The failed attempt must not leave the login manager or the plug-in in a signing-in state, or
    // this press would start nothing.
    button->ConnectGameAchieve();
    EXPECT_TRUE(plugin.GameService().IsSigningIn()) << "a new attempt";
}
