// The bridge over a scripted plug-in: what each operation sends, how callbacks come back, the alarm rules
// and the escape-action stack.

#include "client/platform/AndroidManager.h"
#include "client/platform/PluginError.h"
#include "client/platform/PluginMessenger.h"
#include "client/platform/ScriptedPlugin.h"
#include "client/platform/iOSManager.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Each test gets its own engine and scripted plug-in, but the bridge's activity, its login handler
// and the message queue are static. The constructor and the destructor therefore both clear what
// would pass from one test to the next.
class AndroidManagerTest : public ::testing::Test
{
protected:
    // The plug-in is installed before a test first asks for the bridge, so no operation runs
    // without an activity. The log is cleared last, which keeps the loading of the scene out of
    // the Contains checks.
    AndroidManagerTest()
    {
        PluginMessenger::Main().Clear();
        AndroidManager::SetActivity(plugin);
        harness.RegisterScene("Empty", [](pv::Scene&) {});
        harness.LoadScene("Empty");
        pv::Log::ClearRecentLines();
    }
    ~AndroidManagerTest() override
    {
        AndroidManager::SetActivity(nullptr);
        // A test's handler captures local variables by reference, and those are gone once the test
        // body ends. It is removed before a late callback could call it.
        AndroidManager::onInitGooglePlayComplete = nullptr;
        PluginMessenger::Main().Clear();
    }

    AndroidManager& Bridge() { return AndroidManager::Instance(); }

    pv::testing::TestHarness harness;
    std::shared_ptr<ScriptedPlugin> plugin = std::make_shared<ScriptedPlugin>();
};

using Args = std::vector<PluginValue>;

// One row of the table below. The operation names the row in failure messages; the method is the
// name sent to the plug-in and may differ from it, as with SetGoogleApiClientLoad and
// savedGamesLoad. The result is the kind of answer the bridge asks for, which is part of the call
// even when the test ignores the returned value.
struct CallCase
{
    const char* operation;
    std::function<void(AndroidManager&)> invoke;
    const char* method;
    Args args;
    PluginResultKind result;
};
} // namespace

TEST_F(AndroidManagerTest, EachOperationCallsItsMethodWithArgumentsInOrder)
{
    using K = PluginResultKind;
    const std::string s = "s";
    // The integer widths are written out because variants are equal only if they hold the same
    // type: an int32 3 does not match an int64 3. The score 5000000000 lies above the 32-bit
    // maximum of 2147483647, so a narrowing on the way would show. The alarm row uses code 7,
    // since code 0 sends a cancel first and would break the rule of one call per row.
    const std::vector<CallCase> cases = {
        {"requestDefaultLanguage",
         [](AndroidManager& b) { b.requestDefaultLanguage(); },
         "requestDefaultLanguage",
         {},
         K::Text},
        {"requestCheckVersion",
         [](AndroidManager& b) { b.requestCheckVersion(); },
         "requestCheckVersion",
         {},
         K::Text},
        {"requestDirectCheckNetworkState",
         [](AndroidManager& b) { b.requestDirectCheckNetworkState(); },
         "requestDirectCheckNetworkState",
         {},
         K::Bool},
        {"IsConnectedGoogleApiClient",
         [](AndroidManager& b) { b.IsConnectedGoogleApiClient(); },
         "IsConnectedGoogleApiClient",
         {},
         K::Bool},
        {"SetGoogleApiClientLogin",
         [](AndroidManager& b) { b.SetGoogleApiClientLogin(); },
         "SetGoogleApiClientLogin",
         {},
         K::None},
        {"SetGoogleApiClientLogout",
         [](AndroidManager& b) { b.SetGoogleApiClientLogout(); },
         "SetGoogleApiClientLogout",
         {},
         K::None},
        {"SetGoogleApiClientAchievements",
         [](AndroidManager& b) { b.SetGoogleApiClientAchievements("ach_1"); },
         "SetGoogleApiClientAchievements",
         {std::string("ach_1")},
         K::None},
        {"SetGoogleApiClientLeaderboards",
         [](AndroidManager& b) { b.SetGoogleApiClientLeaderboards("board", 5000000000LL); },
         "SetGoogleApiClientLeaderboards",
         {std::string("board"), std::int64_t{5000000000LL}},
         K::None},
        {"SetGoogleApiClientShowAchievements",
         [](AndroidManager& b) { b.SetGoogleApiClientShowAchievements(); },
         "SetGoogleApiClientShowAchievements",
         {},
         K::None},
        {"SetGoogleApiClientShowLeaderboards",
         [](AndroidManager& b) { b.SetGoogleApiClientShowLeaderboards(); },
         "SetGoogleApiClientShowLeaderboards",
         {},
         K::None},
        {"SetGoogleApiClientLoad",
         [](AndroidManager& b) { b.SetGoogleApiClientLoad(3); },
         "savedGamesLoad",
         {std::int32_t{3}},
         K::None},
        {"SetGoogleApiClientSave",
         [](AndroidManager& b) { b.SetGoogleApiClientSave(2, "data"); },
         "savedGamesUpdate",
         {std::int32_t{2}, std::string("data")},
         K::None},
        {"requestVibrate",
         [](AndroidManager& b) { b.requestVibrate(0); },
         "requestVibrate",
         {std::int64_t{0}},
         K::None},
        {"requestShare",
         [](AndroidManager& b) { b.requestShare("sub", "tit", "txt", "/f.png", "bar"); },
         "requestShare",
         {std::string("sub"), std::string("tit"), std::string("txt"), std::string("/f.png"),
          std::string("bar")},
         K::None},
        {"requestScreenShot",
         [](AndroidManager& b) { b.requestScreenShot("sub", "tit", "txt", "/f.png", "pkg"); },
         "requestScreenShot",
         {std::string("sub"), std::string("tit"), std::string("txt"), std::string("/f.png"),
          std::string("pkg")},
         K::None},
        {"requestLinkEvent",
         [](AndroidManager& b) { b.requestLinkEvent("a", "b", "c", "d"); },
         "requestLinkEvent",
         {std::string("a"), std::string("b"), std::string("c"), std::string("d")},
         K::None},
        {"getLinkEventParentUID",
         [](AndroidManager& b) { b.getLinkEventParentUID(); },
         "getLinkEventParentUID",
         {},
         K::Text},
        {"requestLaunchForPackage",
         [](AndroidManager& b) { b.requestLaunchForPackage("pkg", "run"); },
         "requestLaunchForPackage",
         {std::string("pkg"), std::string("run")},
         K::None},
        {"requestRunningApp",
         [](AndroidManager& b) { b.requestRunningApp(); },
         "requestRunningApp",
         {},
         K::Text},
        {"requestSetFX",
         [](AndroidManager& b) { b.requestSetFX("fx"); },
         "requestSetFX",
         {std::string("fx")},
         K::None},
        {"requestCheckNetworkState",
         [](AndroidManager& b) { b.requestCheckNetworkState("patch"); },
         "requestCheckNetworkState",
         {std::string("patch")},
         K::None},
        {"requestAlarm",
         [](AndroidManager& b) { b.requestAlarm("t", "m", 90, 7); },
         "requestAlarm",
         {std::string("t"), std::string("m"), std::int64_t{90}, std::int32_t{7}},
         K::None},
        {"requestAlarmCancel",
         [](AndroidManager& b) { b.requestAlarmCancel(9); },
         "requestAlarmCancel",
         {std::int32_t{9}},
         K::None},
        {"requestCheckPermission",
         [](AndroidManager& b) { b.requestCheckPermission(); },
         "checkPermission",
         {},
         K::None},
        {"requestCheckPermissionMovie",
         [](AndroidManager& b) { b.requestCheckPermissionMovie(); },
         "checkPermissionMovie",
         {},
         K::None},
        {"requestCheckPermissionAccount",
         [](AndroidManager& b) { b.requestCheckPermissionAccount(); },
         "checkPermissionAccount",
         {},
         K::None},
        {"requestCheckPermissionCloud",
         [](AndroidManager& b) { b.requestCheckPermissionCloud(); },
         "checkPermissionCloud",
         {},
         K::None},
        {"requestCheckPermissionStorage",
         [](AndroidManager& b) { b.requestCheckPermissionStorage(); },
         "checkPermissionStorage",
         {},
         K::None},
        {"IsPermissionStorage",
         [](AndroidManager& b) { b.IsPermissionStorage(); },
         "IsPermissionStorage",
         {},
         K::Text},
        {"requestGotoSetting",
         [](AndroidManager& b) { b.requestGotoSetting(); },
         "requestGotoSetting",
         {},
         K::None},
    };
    for (const CallCase& c : cases)
    {
        // The plug-in records across rows, so without clearing, the count would grow and front()
        // would stay on the first row's call.
        plugin->ClearCalls();
        c.invoke(Bridge());
        // Stops the test before front() is read from an empty list, and also catches an operation
        // that sends more than its one call.
        ASSERT_EQ(plugin->Calls().size(), 1u) << c.operation;
        const PluginCall& call = plugin->Calls().front();
        EXPECT_EQ(call.method, c.method) << c.operation;
        EXPECT_EQ(call.args, c.args) << c.operation;
        EXPECT_EQ(call.result, c.result) << c.operation;
    }
}

TEST_F(AndroidManagerTest, ResultsComeFromThePluginAndErrorsReachTheCaller)
{
    plugin->Answer("requestDefaultLanguage", std::string("zh-TW"));
    plugin->Answer("requestDirectCheckNetworkState", true);
    EXPECT_EQ(Bridge().requestDefaultLanguage(), "zh-TW");
    EXPECT_TRUE(Bridge().requestDirectCheckNetworkState());
    EXPECT_FALSE(Bridge().IsConnectedGoogleApiClient()); // no answer: the empty value
    // The bridge does not turn a plug-in failure into a default value; the exception passes
    // through it, so a caller has to be ready for PluginError.
    plugin->Fail("SetGoogleApiClientShowAchievements", "not signed in");
    EXPECT_THROW(Bridge().SetGoogleApiClientShowAchievements(), PluginError);
}

TEST_F(AndroidManagerTest, InstanceIsOneObjectNamedAndroidManagerThatSurvivesSceneLoads)
{
    AndroidManager& first = Bridge();
    EXPECT_EQ(first.GetObject().GetName(), "AndroidManager");
    EXPECT_EQ(&Bridge(), &first);
    harness.RegisterScene("Other", [](pv::Scene&) {});
    harness.GetEngine().LoadScene("Other");
    harness.StepFrames(2);
    // The same address and the same object found by name together show that the load neither
    // replaced the bridge nor made a second one. Callers may therefore keep the reference over a
    // scene change.
    EXPECT_EQ(&Bridge(), &first);
    EXPECT_EQ(harness.Find("AndroidManager"), &first.GetObject());
}

TEST_F(AndroidManagerTest, IosManagerIsItsOwnSurvivingObject)
{
    // The checks mirror those of the Android bridge: a separate object under its own name, one
    // instance, still found after another scene has loaded.
    iOSManager& ios = iOSManager::Instance();
    EXPECT_EQ(ios.GetObject().GetName(), "iOSManager");
    EXPECT_EQ(&iOSManager::Instance(), &ios);
    harness.RegisterScene("Other", [](pv::Scene&) {});
    harness.GetEngine().LoadScene("Other");
    harness.StepFrames(1);
    EXPECT_EQ(harness.Find("iOSManager"), &ios.GetObject());
}

TEST_F(AndroidManagerTest, SignInResultFailedIsFailureAnythingElseSuccess)
{
    std::vector<bool> outcomes;
    // The handler is static, so it can be set before the bridge object exists.
    AndroidManager::onInitGooglePlayComplete = [&](bool ok) { outcomes.push_back(ok); };
    // Called for its effect: plug-in callbacks are addressed to an object by name, so the bridge
    // has to exist before they are delivered.
    Bridge();
    // Failure is the exact text "failed". An empty text and "Failed" with a capital letter count
    // as success, so a plug-in that reports an error in other words would be taken as signed in.
    for (const char* text : {"failed", "", "player|id|x", "Failed", "ok"})
        plugin->PostCallback("ResultSetGoogleApiClientLogin", text);
    EXPECT_TRUE(outcomes.empty()) << "callbacks wait for the main thread's frame";
    harness.StepFrames(1);
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true, true, true, true}));
    // The last answer wins: "ok" came after "failed", so true is kept.
    EXPECT_EQ(Bridge().LastLoginResult(), std::optional<bool>(true));
}

TEST_F(AndroidManagerTest, CallbacksRaiseTheirEventsOnTheMainThreadInOrder)
{
    std::vector<std::string> seen;
    AndroidManager& bridge = Bridge();
    // Handlers are set for three of the callbacks posted below. One of the others is known but has
    // no handler and one has an unknown name; neither may stop the messages queued after it.
    bridge.onDefaultLanguageEvent = [&](const std::string& t) { seen.push_back("lang:" + t); };
    bridge.onCheckNetworkStateLoadSceneEvent = [&](const std::string& t) { seen.push_back("net:" + t); };
    bridge.onCheckPermissionStorageEvent = [&](const std::string& t) { seen.push_back("perm:" + t); };
    plugin->PostCallback("onDefaultLanguage", "ko");
    plugin->PostCallback("onCheckNetworkStateLoadScene", "true");
    plugin->PostCallback("onCheckVersion", "no handler set"); // nothing happens
    plugin->PostCallback("noSuchCallback", "x");              // logged, ignored
    plugin->PostCallback("onCheckPermissionStorage", "granted");
    harness.StepFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"lang:ko", "net:true", "perm:granted"}));
    EXPECT_TRUE(pv::Log::Contains("noSuchCallback"));
    // The unknown callback and the one without a handler are taken off the queue as well, so they
    // do not come back in the next frame.
    EXPECT_EQ(PluginMessenger::Main().PendingCount(), 0u);
}

TEST_F(AndroidManagerTest, CallbacksPostedFromAnotherThreadRunOnTheMainThread)
{
    // Needs no lock: the handler runs inside StepFrames on the test's own thread, and the worker
    // touches nothing but the messenger's queue.
    std::vector<std::thread::id> ranOn;
    Bridge().onCheckTimeEvent = [&](const std::string&) { ranOn.push_back(std::this_thread::get_id()); };
    std::thread worker(
        []
        {
            for (int i = 0; i < 100; ++i)
                PluginMessenger::Main().Post("AndroidManager", "onCheckTime", std::to_string(i));
        });
    worker.join();
    // The worker has finished by now, so all 100 posts are in the queue, yet none has run. Posting
    // alone does not call a handler.
    EXPECT_TRUE(ranOn.empty());
    harness.StepFrames(1);
    // One frame empties the whole queue; the messages are not spread over several frames.
    ASSERT_EQ(ranOn.size(), 100u);
    for (const std::thread::id id : ranOn)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(AndroidManagerTest, AlarmWithCodeZeroCancelsZeroFirst)
{
    // Code 0 is the special case: a cancel with the same code goes out before the alarm is set.
    // With code 5 the alarm is sent alone, so an alarm already set under that code is not
    // cancelled by the bridge.
    Bridge().requestAlarm("t", "m", 60, 0);
    EXPECT_EQ(plugin->MethodNames(), (std::vector<std::string>{"requestAlarmCancel", "requestAlarm"}));
    EXPECT_EQ(plugin->Calls()[0].args, Args{std::int32_t{0}});
    plugin->ClearCalls();
    Bridge().requestAlarm("t", "m", 60, 5);
    EXPECT_EQ(plugin->MethodNames(), (std::vector<std::string>{"requestAlarm"}));
}

TEST_F(AndroidManagerTest, ClearAlarmCancelsCodesZeroToSixty)
{
    Bridge().ClearAlarm();
    const auto calls = plugin->CallsOf("requestAlarmCancel");
    // Codes 0 to 60 inclusive make 61 cancels. Checking the total as well as the filtered list
    // shows that nothing else was sent, and the asserts keep the index in the loop within range.
    ASSERT_EQ(plugin->Calls().size(), 61u);
    ASSERT_EQ(calls.size(), 61u);
    for (std::int32_t code = 0; code <= 60; ++code)
        EXPECT_EQ(calls[code].args, Args{code});
}

TEST_F(AndroidManagerTest, EscapeStackRunsTopOnceThenStaysDisabled)
{
    AndroidManager& bridge = Bridge();
    std::vector<std::string> ran;
    // No action has been pushed yet: the call leaves a log line with the count 0 and does nothing
    // else.
    bridge.DoEscapeAction();
    EXPECT_TRUE(pv::Log::Contains("DoEscapeAction 0, ignore"));

    bridge.PushEscapeAction([&] { ran.push_back("first"); });
    // The push log carries the count before the push, hence 0 and then 1, while DoEscapeAction and
    // PopEscapeAction log the count they find, which is 2 below. Pushing also enables the escape
    // key.
    bridge.PushEscapeAction([&] { ran.push_back("second"); });
    EXPECT_TRUE(pv::Log::Contains("PushEscapeAction 0"));
    EXPECT_TRUE(pv::Log::Contains("PushEscapeAction 1"));
    EXPECT_TRUE(bridge.EscapeEnable());

    // Runs the top action and disables the key, but leaves the action on the stack. A second press
    // is therefore ignored until something enables the key again, and the count stays at 2.
    bridge.DoEscapeAction();
    EXPECT_TRUE(pv::Log::Contains("DoEscapeAction 2, do"));
    bridge.DoEscapeAction(); // disabled now
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    EXPECT_EQ(bridge.EscapeActionCount(), 2u);

    bridge.CancelEscapeAction(); // enables again, the top stays
    EXPECT_TRUE(pv::Log::Contains("CancelEscapeAction 2"));
    bridge.DoEscapeAction();
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "second"}));

    // The key was disabled by the run just before and a pop does not change that. The removed
    // action is kept as PrevAction, so it can still be called directly.
    bridge.PopEscapeAction(); // removes without enabling
    EXPECT_TRUE(pv::Log::Contains("PopEscapeAction 2"));
    EXPECT_FALSE(bridge.EscapeEnable());
    // Guards the next line, since calling an empty std::function throws std::bad_function_call.
    ASSERT_TRUE(bridge.PrevAction());
    // A direct call goes past the enable flag: the action runs although the key is disabled.
    bridge.PrevAction()();
    EXPECT_EQ(ran.back(), "second");
    // Enables the key again, and the run that follows reaches "first", which the pop made the top
    // of the stack.
    bridge.CancelEscapeAction();
    bridge.DoEscapeAction();
    EXPECT_EQ(ran.back(), "first");

    // Clears the stack and also forgets the removed action, so nothing captured by an old screen
    // can be called through PrevAction afterwards.
    bridge.ClearEscapeAction();
    EXPECT_FALSE(bridge.EscapeEnable());
    EXPECT_EQ(bridge.EscapeActionCount(), 0u);
    EXPECT_FALSE(bridge.PrevAction());
}

TEST_F(AndroidManagerTest, EscapeWithEmptyStackOrPopOfEmptyDoesNotCrash)
{
    AndroidManager& bridge = Bridge();
    bridge.PushEscapeAction([] {});
    bridge.PopEscapeAction();
    bridge.PopEscapeAction(); // nothing left
    // The push enabled the key, and neither pop takes that back, not even the one on the empty
    // stack. Enabled with nothing to run is thus a state that callers can meet.
    EXPECT_TRUE(bridge.EscapeEnable());
    bridge.DoEscapeAction(); // enabled but empty: runs nothing
    // Even an escape that finds no action uses up the enabled state.
    EXPECT_FALSE(bridge.EscapeEnable());
}

TEST_F(AndroidManagerTest, BackKeyRunsTheTopActionOnlyWhenEnabled)
{
    pv::InputSystem& input = pv::InputSystem::Of(harness.GetEngine());
    int runs = 0;
    AndroidManager& bridge = Bridge();
    bridge.PushEscapeAction([&] { ++runs; });
    // The injected key is seen by the next stepped frame, so each press here is followed by one
    // step.
    input.GetInput().InjectBack();
    harness.StepFrames(1);
    EXPECT_EQ(runs, 1);
    input.GetInput().InjectBack();
    harness.StepFrames(1);
    EXPECT_EQ(runs, 1) << "the back key stays disabled after the action ran";
    bridge.CancelEscapeAction();
    // The press made while the key was disabled is lost, not stored: enabling alone must not run
    // the action in this frame. It takes the new press below to reach 2.
    harness.StepFrames(1);
    EXPECT_EQ(runs, 1) << "no back key this frame";
    input.GetInput().InjectBack();
    harness.StepFrames(1);
    EXPECT_EQ(runs, 2);
}
