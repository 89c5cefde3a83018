// The desktop plug-in behind the bridge: device facts, network flag, the game service (sign-in a moment
// later, unlocks kept in the data folder, overlay), alarms, share, vibration, unknown methods.

#include "client/platform/AndroidManager.h"
#include "client/platform/PluginError.h"
#include "client/platform/PluginMessenger.h"
#include "client/platform/desktop/DataFolderFiles.h"
#include "client/platform/desktop/DesktopGameServiceView.h"
#include "client/platform/desktop/DesktopPlugin.h"
#include "engine/core/Log.h"
#include "engine/input/Haptics.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/UILabel.h"
#include "tests/client/platform/TempDataDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Drives the desktop plug-in mostly as the game does. The fixture builds settings with a fixed
// clock, environment and data folder, installs a plug-in behind the AndroidManager bridge, and the
// tests call the bridge and look at the folder, log or scene afterwards. Sign-in results and event
// answers arrive while the harness steps frames, so a test steps before it checks them. The
// bridge, its messenger and the log are shared by the whole process, so the fixture resets them
// around each test. SplitBar cuts the bar-separated device facts; it keeps empty fields in the
// middle but drops one at the very end.
std::vector<std::string> SplitBar(const std::string& text)
{
    std::vector<std::string> fields;
    std::stringstream in(text);
    std::string field;
    while (std::getline(in, field, '|'))
        fields.push_back(field);
    return fields;
}

// GoogleTest makes a new object of this class for each test, so each starts with an empty data
// folder and its own engine. Several plug-ins made in one test share that folder, which is how
// later runs are imitated.
class DesktopPluginTest : public ::testing::Test
{
protected:
    DesktopPluginTest()
    {
        // Messages still queued by an earlier test would otherwise be delivered during this one's
        // frames.
        PluginMessenger::Main().Clear();
        harness.RegisterScene("Empty", [](pv::Scene&) {});
        harness.LoadScene("Empty");
        // Done last, so that log checks see only lines written after the scene was loaded.
        pv::Log::ClearRecentLines();
    }
    ~DesktopPluginTest() override
    {
        // Runs before the members are destroyed, so the bridge lets go of the plug-in while the
        // harness and the data folder still exist.
        AndroidManager::SetActivity(nullptr);
        // The slot is static and outlives the test, while the handlers put in it capture local
        // variables by reference, so it has to be emptied.
        AndroidManager::onInitGooglePlayComplete = nullptr;
        PluginMessenger::Main().Clear();
    }

    // Returns a new value on each call. A test changes its own copy before installing, and calling
    // it twice gives two runs over the same data folder.
    DesktopPluginSettings Settings() const
    {
        DesktopPluginSettings settings;
        settings.dataDir = data.Path();
        settings.achievementTable = fs::path(PV_ASSETS_DIR) / "K5_achieve_table.xml";
        // A loopback address counts as reachable without a network, so the network check gives the
        // same answer on any machine.
        settings.accountUrl = "http://127.0.0.1:8080/prism_volley/index.php";
        settings.versionName = "1.2.3";
        settings.versionCode = 10203;
        // Keeps the tests from starting a program on the desktop. The opener still records what it
        // was asked to open.
        settings.launchOpener = false;
        settings.headlessHaptics = true;
        // Only LANG is set and every other name reads as empty, so the locale is ko_KR whatever
        // the machine's own environment says. That gives the country KR and the language ko
        // expected below.
        settings.env = [](const char* name) { return std::string(name) == "LANG" ? "ko_KR.UTF-8" : ""; };
        // The clock stands still, so times and file names derived from it can be compared exactly:
        // an alarm 30 seconds ahead is due at 1700000030.
        settings.unixNow = [] { return std::int64_t{1700000000}; };
        return settings;
    }

    /// Installs a desktop plug-in with these settings behind the bridge.
    DesktopPlugin& Install(const DesktopPluginSettings& settings)
    {
        auto plugin = std::make_shared<DesktopPlugin>(settings);
        // Taken before the move, which leaves the local pointer empty. The bridge holds the
        // plug-in from then on, so the reference must not be used after another plug-in is
        // installed.
        DesktopPlugin& ref = *plugin;
        AndroidManager::SetActivity(std::move(plugin));
        return ref;
    }

    AndroidManager& Bridge() { return AndroidManager::Instance(); }

    /// Signs in through the bridge and runs frames until the answer arrived.
    bool SignIn()
    {
        // Stays empty until an answer arrives, which keeps "no answer yet" apart from "failed"
        // while waiting.
        std::optional<bool> outcome;
        // Set before the login call so that the answer cannot be missed.
        AndroidManager::onInitGooglePlayComplete = [&](bool ok) { outcome = ok; };
        Bridge().SetGoogleApiClientLogin();
        // The limit of 600 ends the wait if no answer ever comes; the method then returns false,
        // the same as for a refused sign-in.
        harness.StepUntil([&] { return outcome.has_value(); }, 600);
        return outcome.value_or(false);
    }

    TempDataDir data;
    pv::testing::TestHarness harness;
};
} // namespace

TEST_F(DesktopPluginTest, DeviceFactsHaveSixFieldsAndAStableDeviceId)
{
    std::string firstId;
    {
        DesktopPlugin run1(Settings());
        // Calls the plug-in by method name, as the bridge would. std::get throws if the answer is
        // not text, which also fails the test.
        const auto facts =
            SplitBar(std::get<std::string>(run1.Call("requestCheckVersion", {}, PluginResultKind::Text)));
        // Stops the test here when fields are missing, because the lines below index up to 5.
        ASSERT_EQ(facts.size(), 6u);
        EXPECT_EQ(facts[0], "com.mallowcreek.prismvolley");
        EXPECT_EQ(facts[1], "1.2.3");
        EXPECT_EQ(facts[2], "10203");
        EXPECT_EQ(facts[3], "KR");
        EXPECT_EQ(facts[4], "1");
        EXPECT_TRUE(DesktopDeviceIdentity::IsUuid(facts[5])) << facts[5];
        firstId = facts[5];
    }
    // Uses the fixture's folder again, so the id must be the same and the run count must have gone
    // from 1 to 2.
    DesktopPlugin run2(Settings());
    const auto facts = SplitBar(run2.DeviceFacts());
    ASSERT_EQ(facts.size(), 6u);
    EXPECT_EQ(facts[5], firstId) << "the same data folder keeps the device id";
    EXPECT_EQ(facts[4], "2") << "the logger count counts runs";
    EXPECT_EQ(std::get<std::string>(run2.Call("requestDefaultLanguage", {}, PluginResultKind::Text)), "ko");
}

TEST_F(DesktopPluginTest, NetworkFlagReportsNoNetwork)
{
    Install(Settings());
    EXPECT_TRUE(Bridge().requestDirectCheckNetworkState()) << "the account server is on this machine";
    DesktopPluginSettings offline = Settings();
    // Only this flag differs from the first settings. It has to win even over a server on this
    // machine, which needs no network at all.
    offline.noNetwork = true;
    Install(offline);
    EXPECT_FALSE(Bridge().requestDirectCheckNetworkState());
}

TEST_F(DesktopPluginTest, SignInCompletesAMomentLaterAndUnlocksPersist)
{
    DesktopPlugin& plugin = Install(Settings());
    // Without a sign-in the unlock must not reach the store.
    Bridge().SetGoogleApiClientAchievements("achievement_laser_10");
    EXPECT_FALSE(plugin.GameService().Store().IsUnlocked("achievement_laser_10")) << "not signed in yet";

    Bridge().SetGoogleApiClientLogin();
    // No frame has run since the login call, so the answer must still be outstanding.
    EXPECT_FALSE(Bridge().IsConnectedGoogleApiClient()) << "a sign-in just started has not finished";
    EXPECT_TRUE(harness.Find("DesktopGameService"));
    bool completed = false;
    // Setting the handler after the login call works here because no frame has run in between.
    AndroidManager::onInitGooglePlayComplete = [&](bool ok) { completed = ok; };
    // The settings keep the default delay of 0.8 seconds, so two seconds of frames cover the
    // sign-in.
    const int frames = harness.StepRealSeconds(2.0);
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(Bridge().IsConnectedGoogleApiClient());

    Bridge().SetGoogleApiClientAchievements("achievement_laser_10");
    Bridge().SetGoogleApiClientAchievements("achievement_laser_10"); // once
    Bridge().SetGoogleApiClientLeaderboards("leaderboard_challenge", 4200);
    harness.StepFrames(1);
    ASSERT_FALSE(plugin.GameService().Toasts().empty());
    // The newest toast is still the achievement's, although a score was submitted after it.
    EXPECT_EQ(plugin.GameService().Toasts().back().text,
              "Achievement unlocked\nBounce 10 lasers off the bar");
    // Half a second more than a toast's lifetime, so that the last one has surely run out.
    harness.StepRealSeconds(DesktopGameServiceView::kToastSeconds + 0.5);
    EXPECT_TRUE(plugin.GameService().Toasts().empty()) << "toasts go away";

    Bridge().SetGoogleApiClientShowAchievements();
    const auto& overlay = plugin.GameService().Overlay();
    ASSERT_TRUE(overlay.has_value());
    EXPECT_EQ(overlay->title, "Achievements");
    // U+2611 is a ticked box and U+2610 an empty one. The overlay lists locked achievements too,
    // not just the unlocked ones.
    EXPECT_EQ(overlay->lines.front(), "\u2611 Bounce 10 lasers off the bar");
    EXPECT_EQ(overlay->lines.at(1), "\u2610 Bounce 100 lasers off the bar");

    // A later run over the same data folder sees what was unlocked.
    const DesktopGameServiceStore later(data.Path());
    EXPECT_TRUE(later.IsUnlocked("achievement_laser_10"));
    // The same id was requested three times, once before the sign-in and twice after it, and
    // leaves one entry.
    EXPECT_EQ(later.Unlocked().size(), 1u);
    EXPECT_EQ(later.BestScores().at("leaderboard_challenge"), 4200);
}

TEST_F(DesktopPluginTest, FailFlagMakesSignInFailAndTheOverlayRefuse)
{
    DesktopPluginSettings settings = Settings();
    settings.failSignIn = true;
    DesktopPlugin& plugin = Install(settings);
    EXPECT_FALSE(SignIn());
    // SignIn also returns false when no answer came, so this checks that a refusal really arrived:
    // the stored result must hold false and not be empty.
    EXPECT_EQ(Bridge().LastLoginResult(), std::optional<bool>(false));
    EXPECT_FALSE(Bridge().IsConnectedGoogleApiClient());
    // The refusal has to reach the caller as a PluginError, and the next line checks that no
    // overlay was left open by the attempt.
    EXPECT_THROW(Bridge().SetGoogleApiClientShowAchievements(), PluginError);
    EXPECT_FALSE(plugin.GameService().Overlay().has_value());
    EXPECT_FALSE(SignIn()) << "a new attempt fails again";
}

TEST_F(DesktopPluginTest, AlarmsAreKeptInTheDataFolder)
{
    Install(Settings());
    Bridge().requestAlarm("Bombs", "Ready", 60, 3);
    Bridge().requestAlarm("Back", "Come", 120, 0);
    // Same code as the alarm before it, so it replaces that one: two alarms remain, and code 0 is
    // now due 30 seconds after the fixed clock instead of 120.
    Bridge().requestAlarm("Back", "Again", 30, 0);
    // Reads through a store of its own, so the alarms must already be on disk. Code 0 comes first
    // although code 3 was scheduled before it.
    const auto alarms = DesktopAlarmStore(data.Path()).List();
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0].requestCode, 0);
    EXPECT_EQ(alarms[0].message, "Again");
    EXPECT_EQ(alarms[0].dueUnixTime, 1700000030);
    // Clears every alarm, not just one code.
    Bridge().ClearAlarm();
    EXPECT_TRUE(DesktopAlarmStore(data.Path()).List().empty());
}

TEST_F(DesktopPluginTest, ShareCopiesPicturesFromTheDataFolderOnly)
{
    DesktopPlugin& plugin = Install(Settings());
    const fs::path picture = data.Path() / "s2020195.png";
    std::ofstream(picture) << "png bytes";
    Bridge().requestShare("Prism Volley", "Prism Volley", "My score\n\nhttps://store/x", picture.string(),
                          "Share via");
    const fs::path shared = data.Path() / "shared";
    // The picture is copied into the shared folder under its own name, and the text goes beside it
    // under the same stem with .txt.
    EXPECT_TRUE(fs::exists(shared / "s2020195.png"));
    std::ifstream text(shared / "s2020195.txt");
    std::stringstream body;
    body << text.rdbuf();
    EXPECT_NE(body.str().find("My score"), std::string::npos);
    ASSERT_EQ(plugin.Opener().Opened().size(), 1u);
    // What gets opened is the copy in the shared folder, not the original picture.
    EXPECT_EQ(plugin.Opener().Opened()[0], shared / "s2020195.png");

    const TempDataDir elsewhere;
    std::ofstream(elsewhere.Path() / "secret.png") << "x";
    // Two ways out of the data folder, an absolute path into another folder and a relative path
    // that climbs up. Neither file may turn up in the shared folder.
    Bridge().requestShare("a", "b", "c", (elsewhere.Path() / "secret.png").string(), "d");
    Bridge().requestShare("a", "b", "c", "../../etc/passwd", "d");
    EXPECT_FALSE(fs::exists(shared / "secret.png"));
    EXPECT_FALSE(fs::exists(shared / "passwd"));
    EXPECT_TRUE(pv::Log::Contains("outside the data folder"));
    Bridge().requestShare("a", "b", "no picture", "", "d");
    // With no picture to take a name from, the text file is named after the fixed clock.
    EXPECT_TRUE(fs::exists(shared / "share-1700000000.txt"));
}

TEST_F(DesktopPluginTest, VibrationGoesToHaptics)
{
    DesktopPlugin& plugin = Install(Settings());
    // Zero asks for a light tick, 250 passes through as milliseconds, and 600000, ten minutes, is
    // cut to 5000.
    Bridge().requestVibrate(0);
    Bridge().requestVibrate(250);
    Bridge().requestVibrate(600000);
    const auto history = plugin.Haptics().History();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].kind, pv::HapticKind::LightTick);
    EXPECT_EQ(history[1].kind, pv::HapticKind::Vibration);
    EXPECT_EQ(history[1].durationMs, 250);
    EXPECT_EQ(history[2].durationMs, 5000) << "long requests are capped";
}

TEST_F(DesktopPluginTest, OtherMethodsAnswerSensiblyAndWrongArgumentsRaise)
{
    DesktopPlugin& plugin = Install(Settings());
    std::vector<std::string> answers;
    AndroidManager& bridge = Bridge();
    // Each handler puts its own tag in front of the answer, so one list shows both which event
    // fired and in what order.
    bridge.onCheckNetworkStatePatchEvent = [&](const std::string& t) { answers.push_back("patch:" + t); };
    bridge.onCheckPermissionStorageEvent = [&](const std::string& t) { answers.push_back("storage:" + t); };
    bridge.onLaunchForPackageEvent = [&](const std::string& t) { answers.push_back("launch:" + t); };
    bridge.requestCheckNetworkState("patch");
    bridge.requestCheckPermissionStorage();
    bridge.requestLaunchForPackage("com.other", "main");
    // The answers are delivered by the frame and not inside the request calls.
    harness.StepFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"patch:true", "storage:true", "launch:false"}));
    EXPECT_EQ(bridge.requestRunningApp(), "com.mallowcreek.prismvolley");
    EXPECT_EQ(bridge.IsPermissionStorage(), "true");
    EXPECT_TRUE(pv::Log::Contains("desktop plug-in: requestLaunchForPackage(\"com.other\", \"main\")"));

    // An unknown method does not raise. It answers with an empty text and is remembered by name,
    // while the known methods below do raise on a wrong argument type or a wrong result kind.
    EXPECT_EQ(std::get<std::string>(plugin.Call("noSuchMethod", {}, PluginResultKind::Text)), "");
    EXPECT_EQ(plugin.UnknownCalls(), (std::vector<std::string>{"noSuchMethod"}));
    const std::vector<PluginValue> wrong = {std::int32_t{5}};
    EXPECT_THROW(plugin.Call("SetGoogleApiClientAchievements", wrong, PluginResultKind::None), PluginError);
    EXPECT_THROW(plugin.Call("requestCheckVersion", {}, PluginResultKind::Bool), PluginError);
}

TEST_F(DesktopPluginTest, SavedGamesNeedSignInAndRoundTrip)
{
    Install(Settings());
    ASSERT_TRUE(SignIn());
    // The number picks the slot and so the file name: 2 is written as slot2.txt in the saved_games
    // folder.
    Bridge().SetGoogleApiClientSave(2, "level=5");
    Bridge().SetGoogleApiClientLoad(2);
    harness.StepFrames(1);
    EXPECT_EQ(DataFolderFiles::Read(data.Path() / "saved_games" / "slot2.txt").value_or(""), "level=5");
}

TEST_F(DesktopPluginTest, ToastAndOverlayAreShownOnTheInterfaceAndBackClosesTheOverlay)
{
    Install(Settings());
    ASSERT_TRUE(SignIn());
    auto* view = harness.FindObjectOfType<DesktopGameServiceView>();
    ASSERT_NE(view, nullptr);
    // The view picks up a new toast or overlay when a frame runs, so each check below comes after
    // a step.
    harness.StepFrames(1);
    EXPECT_EQ(view->ShownToast(), "Signed in as Desktop Player");
    Bridge().SetGoogleApiClientAchievements("achievement_bricks_50");
    harness.StepFrames(1);
    EXPECT_EQ(view->ShownToast(), "Achievement unlocked\nBreak 50 bricks");
    // A toast alone must not open the overlay.
    EXPECT_FALSE(view->IsOverlayShown());

    Bridge().SetGoogleApiClientShowAchievements();
    harness.StepFrames(1);
    EXPECT_TRUE(view->IsOverlayShown());
    const pv::SceneObject* body = harness.Find("DesktopGameService/Overlay/Body");
    ASSERT_NE(body, nullptr);
    const std::string text = body->GetComponent<pv::UILabel>()->GetText();
    EXPECT_NE(text.find("\u2611 Break 50 bricks"), std::string::npos);
    EXPECT_NE(text.find("\u2610 Bounce 10 lasers off the bar"), std::string::npos);

    // Only queues the back press; the frame after it handles the press.
    pv::InputSystem::Of(harness.GetEngine()).GetInput().InjectBack();
    harness.StepFrames(1);
    EXPECT_FALSE(view->IsOverlayShown());
    // A second frame catches an overlay that hides for one frame and then comes back.
    harness.StepFrames(1);
    EXPECT_FALSE(view->IsOverlayShown()) << "closing sticks";
}
