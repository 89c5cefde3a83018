#pragma once
// Drives the main advertising service: the bottom banner (a second, medium-rectangle banner the game never
// asks for), the interstitial shown between screens and the rewarded video. A scene-object singleton
// (CSingletonScene<AdManager>::newInstance()) kept across scene loads.
//
// The service may raise its events on any thread. Every event is queued and handled by the per-frame step
// on the main thread (also while the time scale is 0); a rewarded video's payout is a flag that step reads
// and clears in one atomic exchange once the video no longer covers the game, and the reward goes once to the
// screen that asked for the video, if that screen still exists.

#include "client/platform/AdEventQueue.h"
#include "client/platform/AdRequest.h"
#include "client/platform/IAdService.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class RewardedVideoReceiver;

class AdManager : public pv::Component
{
public:
    /// Loads of each banner asked for at most in a run: the first load and four retries.
    static constexpr std::int32_t kMaxBannerRequests = 5;
    /// The request's extra parameter.
    static constexpr const char* kColorBgKey = "color_bg";
    static constexpr const char* kColorBgValue = "9B30FF";

    // ---- state ---------------------------------------------------------------------------------------
    /// A rewarded video has paid out and the reward is not yet delivered.
    std::atomic<bool> m_bRewardComplate{false};
    /// The first / second banner has loaded at least once.
    bool m_bBannerViewHandle = false;
    bool m_bBannerViewHandle2 = false;
    /// Hide the first / second banner as soon as it loads.
    bool m_bHide = false;
    bool m_bHide2 = false;
    std::unique_ptr<IBannerView> bannerView;
    std::unique_ptr<IBannerView> bannerView2;
    std::unique_ptr<IInterstitialAd> interstitial;
    /// The service's shared rewarded-video object, taken at start.
    IRewardBasedVideoAd* rewardBasedVideo = nullptr;
    /// Built on first use and reused for every load.
    std::optional<AdRequest> adRequest;
    /// Loads of the first / second banner asked for in this run.
    std::int32_t m_iRequestBannerCount = 0;
    std::int32_t m_iRequestBannerCount2 = 0;

    // ---- operations (main thread) --------------------------------------------------------------------
    /// Does nothing: callers get or create the manager, which loads its ads when it starts.
    void Init() {}
    /// Loads the first banner (smart size, bottom); hides it on load when bHide. At most
    /// kMaxBannerRequests loads in a run.
    void RequestBanner(bool bHide);
    /// Loads the second banner (300 x 250, bottom); hides it on load when bHide. At most
    /// kMaxBannerRequests loads in a run.
    void RequestBanner2(bool bHide);
    /// Show, hide or destroy a banner that exists and has loaded once.
    void ShowBanner1();
    void HideBanner1();
    void DestroyBanner1();
    void ShowBanner2();
    void HideBanner2();
    void DestroyBanner2();
    /// Creates and loads a new interstitial.
    void RequestInterstitial();
    /// Shows the interstitial when one exists and has loaded; otherwise nothing.
    void ShowInterstitial();
    /// Destroys and forgets the interstitial, then requests a new one (nothing when there is none).
    void HideInterstitial();
    /// Destroys the current interstitial; the reference stays.
    void DestroyInterstitial();
    /// Loads a rewarded video (nothing before the manager has started).
    void RequestRewardBasedVideo();
    /// True when the rewarded-video object exists and has a video loaded.
    bool IsReadyVideo() const;
    /// Shows the loaded video for asker: it is told the video shows, and gets the reward if it earns one.
    void UserOptToWatchAd(RewardedVideoReceiver& asker);
    /// Shows the loaded video for the RewardedVideoReceiver of the loaded scenes (the lobby or the play
    /// scene's pause controller).
    void UserOptToWatchAd();

    // ---- event handlers (main thread, from the queue): sender is the ad's Id() -----------------------
    void HandleOnAdLoaded(std::uint64_t sender, const AdEventArgs& args);
    void HandleOnAdFailedToLoad(std::uint64_t sender, const AdEventArgs& args);
    void HandleOnAdOpened(std::uint64_t, const AdEventArgs&) {}
    void HandleOnAdClosed(std::uint64_t, const AdEventArgs&) {}
    void HandleOnAdLeavingApplication(std::uint64_t, const AdEventArgs&) {}
    void HandleOnAdLoaded2(std::uint64_t sender, const AdEventArgs& args);
    void HandleOnAdFailedToLoad2(std::uint64_t sender, const AdEventArgs& args);
    void HandleOnAdOpened2(std::uint64_t, const AdEventArgs&) {}
    void HandleOnAdClosed2(std::uint64_t, const AdEventArgs&) {}
    void HandleOnAdLeavingApplication2(std::uint64_t, const AdEventArgs&) {}
    void InterstitialAdHandleOnAdLoaded(std::uint64_t, const AdEventArgs&) {}
    void InterstitialAdHandleOnAdFailedToLoad(std::uint64_t sender, const AdEventArgs& args);
    void InterstitialAdHandleOnAdOpened(std::uint64_t, const AdEventArgs&) {}
    void InterstitialAdHandleOnAdClosed(std::uint64_t sender, const AdEventArgs& args);
    void InterstitialAdHandleOnAdLeavingApplication(std::uint64_t, const AdEventArgs&) {}
    void HandleRewardBasedVideoLoaded(std::uint64_t, const AdEventArgs&) {}
    void HandleRewardBasedVideoFailedToLoad(std::uint64_t sender, const AdEventArgs& args);
    void HandleRewardBasedVideoOpened(std::uint64_t, const AdEventArgs&) {}
    void HandleRewardBasedVideoStarted(std::uint64_t, const AdEventArgs&) {}
    void HandleRewardBasedVideoRewarded(std::uint64_t sender, const AdEventArgs& args);
    void HandleRewardBasedVideoClosed(std::uint64_t sender, const AdEventArgs& args);
    void HandleRewardBasedVideoLeftApplication(std::uint64_t, const AdEventArgs&) {}

    /// Events waiting for the next per-frame step.
    std::size_t PendingEventCount() const { return m_events ? m_events->PendingCount() : 0; }

    // ---- engine hooks --------------------------------------------------------------------------------
    /// Keeps the manager across scene loads.
    void OnCreate() override;
    /// Starts the service, subscribes the rewarded video, then loads a video, the banner (shown) and an
    /// interstitial.
    void OnStart() override;
    /// Handles the queued events, then delivers a reward that has come in (once no full-screen ad covers
    /// the game).
    void OnUpdate() override;
    /// Destroys the banners that have loaded once; the service's events are dropped from now on.
    void OnDestroy() override;

private:
    IAdService& Service();
    const AdRequest& Request();
    static void IfLoaded(const std::unique_ptr<IBannerView>& banner, bool loadedOnce,
                         void (IBannerView::*op)());
    void LoadBanner(std::unique_ptr<IBannerView>& banner, AdSize size, AdSlot slot, std::int32_t& count);
    void Dispatch(const AdEventQueue::Entry& entry);
    void DeliverReward();

    std::shared_ptr<IAdService> m_service;
    std::shared_ptr<AdEventQueue> m_events = std::make_shared<AdEventQueue>();
    pv::Ref<pv::Component> m_rewardAsker;
};
