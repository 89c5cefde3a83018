// AdManager over a scripted main service: what it loads at start and with which request, the bounded banner
// retries, the interstitial's life, and the rewarded video's events raised on another thread and handled on
// the main thread.

#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/platform/AdManager.h"
#include "client/platform/AdServices.h"
#include "client/platform/RewardedVideoReceiver.h"
#include "engine/core/Engine.h"
#include "engine/testing/TestHarness.h"
#include "tests/client/platform/ScriptedAdService.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
/// A screen asking for videos: counts what it is told and on which thread.
class VideoScreen : public pv::Component, public RewardedVideoReceiver
{
public:
    void OnRewardedVideoShown() override { ++shown; }
    // Keeps the id of the calling thread, so a test can compare it with its own and show that the
    // reward was handed over by the main thread's step and not by the thread that raised the
    // event.
    void OnRewardedVideoRewarded() override
    {
        ++rewards;
        rewardThread = std::this_thread::get_id();
    }
    int shown = 0;
    int rewards = 0;
    std::thread::id rewardThread;
};

class AdManagerTest : public ::testing::Test
{
protected:
    // The order matters: the scripted service has to be in place before the manager's first frame,
    // because that frame sends the first loads. After the constructor each ad kind has one request
    // and no answer yet.
    AdManagerTest()
    {
        AdServices::SetMain(service);
        harness.RegisterScene("Empty", [](pv::Scene&) {});
        harness.LoadScene("Empty");
        manager = CSingletonScene<AdManager>::newInstance();
        harness.StepFrames(1); // the manager starts
    }
    // Runs before the members are destroyed, so the static service pointer is cleared while the
    // harness and the manager still exist. The service is declared before the harness and
    // therefore outlives it.
    ~AdManagerTest() override { AdServices::SetMain(nullptr); }

    ScriptedAd& Banner(std::size_t i = 0) { return *service->banners.at(i); }
    // The newest interstitial, so the result changes once a closed one is replaced. A test that
    // needs the old one has to take its reference before the closing is handled.
    ScriptedAd& Interstitial() { return *service->interstitials.back(); }
    ScriptedAd& Video() { return *service->video; }

    VideoScreen& AddScreen()
    {
        return harness.GetEngine().CreateObject("Screen").AddComponent<VideoScreen>();
    }

    std::shared_ptr<ScriptedAdService> service = std::make_shared<ScriptedAdService>();
    pv::testing::TestHarness harness;
    AdManager* manager = nullptr;
};
} // namespace

TEST_F(AdManagerTest, StartLoadsVideoBannerAndInterstitialWithTheSharedRequest)
{
    const ClientConfig& config = CDefine::Config();
    EXPECT_EQ(service->appId, config.Get("ad_app_id"));
    EXPECT_TRUE(service->pauseOnBackground);
    ASSERT_EQ(service->banners.size(), 1u);
    EXPECT_EQ(Banner().unit, config.Get("ad_banner_unit"));
    EXPECT_EQ(Banner().size, AdSize::SmartBanner);
    EXPECT_EQ(Banner().position, AdPosition::Bottom);
    ASSERT_EQ(service->interstitials.size(), 1u);
    EXPECT_EQ(Interstitial().unit, config.Get("ad_interstitial_unit"));
    EXPECT_EQ(Video().unit, config.Get("ad_rewarded_unit"));

    for (const ScriptedAd* ad : {&Banner(), &Interstitial(), &Video()})
    {
        ASSERT_EQ(ad->Loads(), 1) << ad->unit;
        const AdRequest& request = ad->requests[0];
        EXPECT_EQ(request.keywords, config.AdKeywords());
        EXPECT_EQ(request.keywords.size(), 8u);
        EXPECT_EQ(request.gender, AdGender::Unknown);
        // An explicit false, which differs from an empty optional: the request states that the tag
        // is off instead of leaving the question open.
        EXPECT_EQ(request.tagForChildDirectedTreatment, std::optional<bool>(false));
        EXPECT_EQ(request.extras, (std::map<std::string, std::string>{{"color_bg", "9B30FF"}}));
    }
    // The load was requested but the service has reported no success, and a request alone does not
    // make the video ready.
    EXPECT_FALSE(manager->IsReadyVideo());
}

TEST_F(AdManagerTest, BannersThatAlwaysFailAreRequestedFiveTimesEach)
{
    manager->RequestBanner2(true);
    ASSERT_EQ(service->banners.size(), 2u);
    // Ten failures per banner are more than the limit needs. The first request counts, so four
    // failures bring the total from 1 to 5, and the failures of the remaining rounds must not lead
    // to a sixth load.
    for (int round = 0; round < 10; ++round)
    {
        for (const auto& banner : service->banners)
            banner->Raise(AdEventKind::FailedToLoad, {"no fill", "", 0.0});
        harness.StepFrames(1);
    }
    EXPECT_EQ(Banner(0).Loads(), 5);
    EXPECT_EQ(Banner(1).Loads(), 5) << "the second banner's retries are bounded as well";
    EXPECT_EQ(manager->m_iRequestBannerCount, 5);
    EXPECT_EQ(service->banners.size(), 2u) << "each banner is created once";
    manager->ShowBanner1();
    EXPECT_EQ(Banner(0).shows, 0) << "a banner that never loaded is not shown";
}

TEST_F(AdManagerTest, HiddenBannerHidesOnLoadAndTheRetryAfterAFailureShows)
{
    // The argument asks for a hidden banner: it is loaded all the same, and the hide call goes out
    // when the load event is handled.
    manager->RequestBanner2(true);
    ScriptedAd& second = Banner(1);
    second.LoadSucceeds();
    EXPECT_EQ(second.hides, 0) << "events wait for the main thread's step";
    harness.StepFrames(1);
    EXPECT_EQ(second.hides, 1);
    EXPECT_TRUE(manager->m_bBannerViewHandle2);

    ScriptedAd& first = Banner(0);
    manager->ShowBanner1();
    EXPECT_EQ(first.shows, 0) << "ShowBanner1 before the first load does nothing";
    // Sets the hide wish that the following failure has to clear. If the retry kept it, the
    // successful load further down would hide the banner and first.hides would be 1 there.
    manager->RequestBanner(true);
    first.Raise(AdEventKind::FailedToLoad);
    harness.StepFrames(1);
    EXPECT_FALSE(manager->m_bHide) << "the retry asks for a shown banner";
    first.LoadSucceeds();
    harness.StepFrames(1);
    EXPECT_EQ(first.hides, 0);
    manager->ShowBanner1();
    manager->HideBanner1();
    EXPECT_EQ(first.shows, 1);
    EXPECT_EQ(first.hides, 1);
}

TEST_F(AdManagerTest, InterstitialShowsOnlyWhenLoadedAndIsReplacedAfterClosing)
{
    // Taken before the closing, because Interstitial() returns the replacement afterwards. The
    // service keeps the old entry, so its destroyed flag and a late event can still be tried on
    // it.
    ScriptedAd& first = Interstitial();
    manager->ShowInterstitial();
    EXPECT_EQ(first.shows, 0) << "still loading: nothing shows";
    first.LoadSucceeds();
    harness.StepFrames(1);
    manager->ShowInterstitial();
    EXPECT_EQ(first.shows, 1);

    first.Raise(AdEventKind::Closed);
    harness.StepFrames(1);
    EXPECT_TRUE(first.destroyed);
    ASSERT_EQ(service->interstitials.size(), 2u);
    ScriptedAd& second = Interstitial();
    EXPECT_EQ(second.Loads(), 1) << "a fresh one is loaded for the next opening";

    first.Raise(AdEventKind::Closed); // late event of the old one
    // Both events are handled in the same step. The old ad's Closed must neither destroy this one
    // nor create a third, and this one's failure must not start another load, so the list stays at
    // two.
    second.Raise(AdEventKind::FailedToLoad);
    harness.StepFrames(1);
    EXPECT_FALSE(second.destroyed) << "an old interstitial's event leaves the current one alone";
    EXPECT_EQ(service->interstitials.size(), 2u) << "a failed load is not retried";
    manager->ShowInterstitial();
    EXPECT_EQ(second.shows, 0);
}

TEST_F(AdManagerTest, RewardRaisedOnAnotherThreadReachesTheAskingScreenOnceOnTheMainThread)
{
    VideoScreen& screen = AddScreen();
    Video().LoadSucceeds();
    harness.StepFrames(1);
    ASSERT_TRUE(manager->IsReadyVideo());
    // Called without a screen, so the manager has to find the receiver itself; VideoScreen is the
    // one in the scene. It is told at once, without a stepped frame.
    manager->UserOptToWatchAd();
    EXPECT_EQ(Video().shows, 1);
    EXPECT_EQ(screen.shown, 1) << "the screen is told its video shows (the play scene pauses)";

    Video().Raise(AdEventKind::Opening);
    Video().Raise(AdEventKind::Started);
    Video().Raise(AdEventKind::Rewarded, {"", "Reward", 1.0});
    Video().Raise(AdEventKind::Closed);
    EXPECT_EQ(screen.rewards, 0) << "nothing happens off the main thread";
    // All four events are queued, and the single step that follows handles them together: the
    // reward is paid out and the flag cleared, and Closed then requests the next video.
    EXPECT_EQ(manager->PendingEventCount(), 4u);
    harness.StepFrames(1);
    EXPECT_EQ(screen.rewards, 1);
    EXPECT_EQ(screen.rewardThread, std::this_thread::get_id());
    EXPECT_FALSE(manager->m_bRewardComplate.load());
    // One load from the manager's start and one after Closed.
    EXPECT_EQ(Video().Loads(), 2) << "a closed video loads the next one";

    Video().Raise(AdEventKind::Rewarded); // a second payout for the same showing
    harness.StepFrames(2);
    EXPECT_EQ(screen.rewards, 1) << "a reward goes once to the screen that asked";
}

TEST_F(AdManagerTest, RewardIsDroppedWhenTheAskingScreenHasGoneOrNothingWasEarned)
{
    VideoScreen& screen = AddScreen();
    Video().LoadSucceeds();
    harness.StepFrames(1);
    manager->UserOptToWatchAd(screen);
    Video().Raise(AdEventKind::Closed); // skipped: no reward
    harness.StepFrames(1);
    EXPECT_EQ(screen.rewards, 0);

    // Answers the load that the closing above started; without it the second showing would find no
    // video ready.
    Video().LoadSucceeds();
    harness.StepFrames(1);
    manager->UserOptToWatchAd(screen);
    // Added after the asking screen was recorded, so a receiver is present when the reward
    // arrives. A manager that searched for any screen at that moment would pay this one by
    // mistake. From the next step on the screen reference is dead, and the checks read other
    // instead.
    VideoScreen& other = AddScreen();
    screen.GetObject().Destroy();
    harness.StepFrames(1); // the screen is gone (a scene change)
    Video().Raise(AdEventKind::Rewarded);
    harness.StepFrames(1);
    EXPECT_EQ(other.rewards, 0) << "the reward does not go to a screen that did not ask";
    // A dropped reward clears the flag too; left set, it could be paid out for a later showing.
    EXPECT_FALSE(manager->m_bRewardComplate.load());
}

TEST_F(AdManagerTest, NothingShowsWithoutALoadedVideoAndTheBannersGoWithTheManager)
{
    VideoScreen& screen = AddScreen();
    manager->UserOptToWatchAd();
    EXPECT_EQ(Video().shows, 0);
    EXPECT_EQ(screen.shown, 0);
    // Asks again while the first load has not been answered: one load from the start plus this one
    // makes two.
    manager->RequestRewardBasedVideo();
    EXPECT_EQ(Video().Loads(), 2);

    Banner().LoadSucceeds();
    harness.StepFrames(1);
    // The checks after the next step still reach the ads through the service, which the fixture
    // owns. The banner has to be destroyed and the video's handler emptied, because the video
    // object outlives the manager and a later event would otherwise call into it.
    manager->GetObject().Destroy();
    harness.StepFrames(1);
    EXPECT_TRUE(Banner().destroyed);
    EXPECT_FALSE(Video().handler) << "the service's later events are dropped";
}
