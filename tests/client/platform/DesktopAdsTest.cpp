// The desktop's placeholder ads behind AdManager and the second service: what each --ads mode loads and how
// its videos end, the worker thread the main service raises its events on, the countdowns and the close
// button, the flags, and a capture of each placeholder for a person to look at.

#include "client/core/CSingletonScene.h"
#include "client/platform/AdManager.h"
#include "client/platform/AdServices.h"
#include "client/platform/RewardedVideoReceiver.h"
#include "client/platform/desktop/DesktopAdFlags.h"
#include "client/platform/desktop/DesktopAdService.h"
#include "client/platform/desktop/DesktopAdView.h"
#include "client/platform/desktop/DesktopVideoAdService.h"
#include "engine/app/CommandLine.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/InputInjector.h"
#include "tests/client/platform/HeadlessDisplay.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace
{
// Stands in for a game screen that asks for videos. It only counts the callbacks, so a test can
// tell a video that was shown from one that earned its reward.
class VideoScreen : public pv::Component, public RewardedVideoReceiver
{
public:
    void OnRewardedVideoShown() override { ++shown; }
    void OnRewardedVideoRewarded() override { ++rewards; }
    int shown = 0;
    int rewards = 0;
};

DesktopAdSettings Settings(DesktopAdFill fill, bool autoClose)
{
    DesktopAdSettings settings;
    settings.fill = fill;
    settings.autoClose = autoClose;
    return settings;
}

// Tests start the desktop services through Start and then move real time forward, since loading
// and countdowns run on it. What the player would see is read from the view, and what the game
// receives from the screen's counters.
class DesktopAdsTest : public ::testing::Test
{
protected:
    // The services are dropped in the destructor body, before the harness member is destroyed.
    ~DesktopAdsTest() override { AdServices::Reset(); }

    /// Desktop services with these settings, an empty scene, a started AdManager and a screen asking for
    /// videos.
    void Start(const DesktopAdSettings& settings)
    {
        // The services are chosen before the manager is created, because the manager requests its
        // ads by itself once it runs.
        AdServices::UseDesktop(settings);
        harness.RegisterScene("Empty", [](pv::Scene&) {});
        harness.LoadScene("Empty");
        screen = &harness.GetEngine().CreateObject("Screen").AddComponent<VideoScreen>();
        manager = CSingletonScene<AdManager>::newInstance();
        // One frame lets the new manager start before the test goes on.
        harness.StepFrames(1);
    }
    // Searches the scene on each call, so the result is null while no view exists.
    DesktopAdView* View() { return harness.FindObjectOfType<DesktopAdView>(); }
    // The cast holds only because Start has installed the desktop services; it must not be called
    // before that.
    DesktopAdStage& Stage() { return *static_cast<DesktopAdService&>(AdServices::Main()).Stage(); }

    pv::testing::TestHarness harness;
    AdManager* manager = nullptr;
    VideoScreen* screen = nullptr;
};

// One ad mode with all that is expected of it, from the first load to the end of a video in both
// services.
struct ModeCase
{
    DesktopAdFill fill;
    bool loadedAfter2s;  // banner drawn and video ready two seconds in
    bool loadedAfter10s; // the same ten seconds in
    int rewards;         // after watching a video, when one was ready
    int bannerLoads;     // first banner loads asked for by then
    bool secondReady;    // the second service's placement ready ten seconds in
    VideoShowResult secondResult;
};
} // namespace

TEST(DesktopAdModesTest, EachModeDecidesWhatLoadsAndHowVideosEnd)
{
    // Slow differs from Fill only in the check after two seconds. Skip loads like Fill but ends
    // its videos without a reward. Fail never loads, and within ten seconds the banner is asked
    // for five times: the first request and four retries.
    const ModeCase cases[] = {
        {DesktopAdFill::Fill, true, true, 1, 1, true, VideoShowResult::Finished},
        {DesktopAdFill::Fail, false, false, 0, 5, false, VideoShowResult::Failed},
        {DesktopAdFill::Slow, false, true, 1, 1, true, VideoShowResult::Finished},
        {DesktopAdFill::Skip, true, true, 0, 1, true, VideoShowResult::Skipped},
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(std::string(DesktopAdFillName(c.fill)));
        // A new harness for each mode keeps loaded ads, timers and counters from reaching the next
        // one.
        pv::testing::TestHarness run;
        // Nobody taps a button in this test, so the videos have to close by themselves.
        AdServices::UseDesktop(Settings(c.fill, true));
        run.RegisterScene("Empty", [](pv::Scene&) {});
        run.LoadScene("Empty");
        auto& asker = run.GetEngine().CreateObject("Screen").AddComponent<VideoScreen>();
        AdManager& ads = *CSingletonScene<AdManager>::newInstance();
        IVideoAdService& second = AdServices::Video();
        // The second service loads nothing until it is initialised, so this comes before the clock
        // moves.
        second.Initialize("game", false);
        run.StepRealSeconds(2.0);
        const auto* view = run.FindObjectOfType<DesktopAdView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->IsBannerShown(false), c.loadedAfter2s);
        EXPECT_EQ(ads.IsReadyVideo(), c.loadedAfter2s);
        // Eight more seconds after the first two make the ten-second mark of the table.
        run.StepRealSeconds(8.0);
        EXPECT_EQ(ads.IsReadyVideo(), c.loadedAfter10s);
        EXPECT_EQ(ads.m_iRequestBannerCount, c.bannerLoads);
        EXPECT_EQ(second.IsReady(AdServices::kRewardedVideoPlacement), c.secondReady);

        // No receiver is passed, so the manager has to find the asking screen in the scene. In
        // Fail mode no video is ready and the screen hears nothing.
        ads.UserOptToWatchAd();
        EXPECT_EQ(asker.shown, c.loadedAfter10s ? 1 : 0);
        // Longer than the five-second countdown, so a video has run out and closed by the time the
        // rewards are compared.
        run.StepRealSeconds(8.0);
        EXPECT_EQ(asker.rewards, c.rewards);
        EXPECT_FALSE(view->IsFullScreenShown());

        std::vector<VideoShowResult> results;
        // The callback writes into a local list, which must live until the result arrives.
        // Comparing the whole list below also proves that exactly one result came.
        second.Show(AdServices::kRewardedVideoPlacement,
                    [&results](VideoShowResult r) { results.push_back(r); });
        EXPECT_TRUE(results.empty()) << "results come in a later frame";
        run.StepRealSeconds(8.0);
        EXPECT_EQ(results, std::vector<VideoShowResult>{c.secondResult});
        // Dropped at the end of each round, while that round's harness still exists.
        AdServices::Reset();
    }
}

TEST_F(DesktopAdsTest, MainServiceRaisesItsEventsOnItsWorkerThread)
{
    Start(Settings(DesktopAdFill::Fill, false));
    auto& service = static_cast<DesktopAdService&>(AdServices::Main());
    std::vector<std::thread::id> threads;
    // The callback notes the thread it runs on, and only for Loaded, so that other events do not
    // add entries.
    auto interstitial = service.CreateInterstitial("unit",
                                                   [&threads](const AdEvent& e)
                                                   {
                                                       if (e.kind == AdEventKind::Loaded)
                                                           threads.push_back(std::this_thread::get_id());
                                                   });
    interstitial->LoadAd({});
    harness.StepRealSeconds(1.5);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], service.WorkerThread());
    // Matching the worker's identifier is not enough on its own: it would also hold if the service
    // did its work on the test's own thread.
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_TRUE(interstitial->IsLoaded());
}

TEST_F(DesktopAdsTest, VideoCountsDownToItsRewardAndTheButtonSkipsOrCloses)
{
    Start(Settings(DesktopAdFill::Fill, false));
    harness.StepRealSeconds(1.5);
    ASSERT_TRUE(manager->IsReadyVideo());
    // This form names the receiver directly instead of leaving the search to the manager.
    manager->UserOptToWatchAd(*screen);
    harness.StepFrames(1);
    ASSERT_TRUE(View()->IsFullScreenShown());
    EXPECT_TRUE(AdServices::IsCoveringScreen());
    EXPECT_EQ(View()->CountdownText(), "Reward in 5 s");
    // The two escaped bytes are a middle dot in UTF-8. The blank after them ends the escape, so
    // the following letters are not taken as more hex digits.
    EXPECT_EQ(View()->CloseCaption(), "Skip \xC2\xB7 no reward");
    harness.StepRealSeconds(2.0);
    // Five seconds less the two that have passed.
    EXPECT_EQ(View()->CountdownText(), "Reward in 3 s");

    pv::InputInjector input(harness);
    // Skip and Close are the same button in the same place; only the caption changes once the
    // reward is earned.
    input.TapDesign({0.0f, -290.0f}); // the skip button
    EXPECT_FALSE(View()->IsFullScreenShown());
    harness.StepFrames(2);
    EXPECT_EQ(screen->rewards, 0) << "a skipped video gives nothing";

    harness.StepRealSeconds(1.5); // the closed video loaded the next one
    ASSERT_TRUE(manager->IsReadyVideo());
    manager->UserOptToWatchAd(*screen);
    // Just past the five seconds, so the countdown is certainly over.
    harness.StepRealSeconds(5.1);
    EXPECT_EQ(View()->CountdownText(), "Reward earned");
    EXPECT_EQ(View()->CloseCaption(), "Close");
    harness.StepRealSeconds(5.0);
    EXPECT_TRUE(View()->IsFullScreenShown()) << "without autoClose the player closes it";
    EXPECT_EQ(screen->rewards, 0) << "earned, but the game does not run under the ad";
    input.TapDesign({0.0f, -290.0f});
    EXPECT_FALSE(View()->IsFullScreenShown());
    EXPECT_FALSE(AdServices::IsCoveringScreen());
    harness.StepFrames(1);
    // The reward is held back while the ad covers the game. It needs the close and then one more
    // frame to reach the screen.
    EXPECT_EQ(screen->rewards, 1) << "the earned reward arrives once the ad has closed";
}

TEST_F(DesktopAdsTest, InterstitialClosesOnlyAfterItsCountdownAndIsReplaced)
{
    Start(Settings(DesktopAdFill::Fill, false));
    harness.StepRealSeconds(1.5);
    ASSERT_TRUE(manager->interstitial && manager->interstitial->IsLoaded());
    // The identifier is kept because the manager puts a new ad into the same member later, and
    // only the number tells the two apart.
    const std::uint64_t first = manager->interstitial->Id();
    manager->ShowInterstitial();
    harness.StepFrames(1);
    EXPECT_EQ(View()->CountdownText(), "Close in 3 s");
    EXPECT_EQ(View()->CloseCaption(), "");
    // Close is called directly on the stage, so the refusal comes from the stage itself and not
    // merely from the missing button.
    Stage().Close();
    EXPECT_NE(Stage().Showing(), nullptr) << "no close before the countdown has run";
    harness.StepRealSeconds(3.1);
    EXPECT_EQ(View()->CloseCaption(), "Close");
    Stage().Close();
    harness.StepFrames(1);
    EXPECT_EQ(Stage().Showing(), nullptr);
    ASSERT_TRUE(manager->interstitial);
    EXPECT_NE(manager->interstitial->Id(), first) << "a closed interstitial is replaced by a new one";
    // The replacement starts empty. The test never asks for its load, so finding it ready 1.5
    // seconds later shows that the manager did.
    EXPECT_FALSE(manager->interstitial->IsLoaded());
    harness.StepRealSeconds(1.5);
    EXPECT_TRUE(manager->interstitial->IsLoaded());
}

TEST_F(DesktopAdsTest, OneFullScreenAdAtATimeAndASecondServiceShowWithoutAVideoFailsOnce)
{
    Start(Settings(DesktopAdFill::Fill, false));
    IVideoAdService& second = AdServices::Video();
    std::vector<VideoShowResult> results;
    second.Show(AdServices::kRewardedVideoPlacement, [&results](VideoShowResult r) { results.push_back(r); });
    // Three frames leave room for a second callback, yet the list must hold a single failure.
    harness.StepFrames(3);
    EXPECT_EQ(results, std::vector<VideoShowResult>{VideoShowResult::Failed})
        << "not initialised: nothing ready";

    second.Initialize("game", true);
    harness.StepRealSeconds(1.5);
    ASSERT_TRUE(second.IsReady(AdServices::kRewardedVideoPlacement));
    // Being ready belongs to one placement; a name the service does not know is never ready.
    EXPECT_FALSE(second.IsReady("otherPlacement"));
    // The interstitial takes the stage that the second service's video would need.
    manager->ShowInterstitial();
    ASSERT_NE(Stage().Showing(), nullptr);
    // Emptied so that the earlier failure cannot pass for the result of the next show.
    results.clear();
    second.Show(AdServices::kRewardedVideoPlacement, [&results](VideoShowResult r) { results.push_back(r); });
    harness.StepFrames(2);
    EXPECT_EQ(results, std::vector<VideoShowResult>{VideoShowResult::Failed}) << "an interstitial is up";
    EXPECT_TRUE(second.IsReady(AdServices::kRewardedVideoPlacement)) << "the video is kept for later";
}

TEST(DesktopAdFlagsTest, AdsFlagSetsTheModeAndRefusesOtherWords)
{
    struct Case
    {
        std::vector<std::string> args;
        DesktopAdFill fill;
        std::string problem; ///< empty: the arguments are taken
    };
    // The value may follow a blank or an equals sign, and the last of several flags wins. Refused
    // arguments leave the default, Fill, in place. "--adsfill" is an unknown option, not the flag
    // with its value attached.
    const Case cases[] = {
        {{"--ads", "fail"}, DesktopAdFill::Fail, ""},
        {{"--ads=skip"}, DesktopAdFill::Skip, ""},
        {{"--ads", "slow", "--ads", "fill"}, DesktopAdFill::Fill, ""},
        {{"--ads", "sometimes"},
         DesktopAdFill::Fill,
         "--ads takes fill, fail, slow or skip, not \"sometimes\""},
        {{"--ads"}, DesktopAdFill::Fill, "--ads needs a value"},
        {{"--adsfill"}, DesktopAdFill::Fill, "unknown option: --adsfill"},
    };
    for (const Case& c : cases)
    {
        pv::CommandLine line("test", {"[options]"});
        // New settings for each row, so the expected Fill after a refusal is the default and not a
        // leftover.
        DesktopAdSettings settings;
        DesktopAdFlags::AddTo(line.App(), settings);
        // Parse returns a problem text or nothing; nothing is turned into an empty string to match
        // the accepted rows.
        EXPECT_EQ(line.Parse(c.args).value_or(""), c.problem) << c.args[0];
        EXPECT_EQ(settings.fill, c.fill) << c.args[0];
    }
}

TEST(DesktopAdCaptureTest, PlaceholderAdsAreDrawnAndMarked)
{
    HeadlessDisplay display;
    ASSERT_TRUE(display.CanDraw());
    // Without automatic closing the video stays up until the test closes it, so the capture cannot
    // miss it.
    AdServices::UseDesktop(Settings(DesktopAdFill::Fill, false));
    pv::testing::TestHarness& harness = display.Harness();
    harness.RegisterScene("Empty", [](pv::Scene&) {});
    harness.LoadScene("Empty");
    AdManager& ads = *CSingletonScene<AdManager>::newInstance();
    harness.StepRealSeconds(1.5);
    EXPECT_FALSE(display.Capture("placeholder-banner").empty());

    ads.UserOptToWatchAd();
    // Two seconds in, the countdown is still running and appears in the picture.
    harness.StepRealSeconds(2.0);
    EXPECT_FALSE(display.Capture("placeholder-rewarded-video").empty());
    // Only one full-screen ad can be up at a time, so the video has to go before the interstitial
    // can be shown.
    static_cast<DesktopAdService&>(AdServices::Main()).Stage()->Close();
    harness.StepFrames(1);
    ads.ShowInterstitial();
    harness.StepRealSeconds(1.0);
    EXPECT_FALSE(display.Capture("placeholder-interstitial").empty());
    // Dropped by hand, because this test has no fixture to do it, and while the display's harness
    // is still alive.
    AdServices::Reset();
}
