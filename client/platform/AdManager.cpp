/*
 * Turns service events into calls on the main thread and keeps ads loaded for the screens that
 * show them. OnStart subscribes the rewarded video and requests the first ads; from then on each
 * OnUpdate drains the queue through Dispatch, which picks a handler from a table by slot and kind.
 * Handlers feed back into the request methods: failed banners are asked for again up to a limit,
 * and a closed interstitial or video leads to the next load. A payout takes a longer path, through
 * a flag and a remembered asker, and DeliverReward ends it.
 */
#include "client/platform/AdManager.h"

#include "client/core/CDefine.h"
#include "client/platform/AdServices.h"
#include "client/platform/RewardedVideoReceiver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <array>

namespace
{
using Handler = void (AdManager::*)(std::uint64_t, const AdEventArgs&);
// Has to grow with AdEventKind: Dispatch drops an event whose kind is not below this number, and
// the rows below need an entry for each kind.
constexpr std::size_t kKinds = 7; // AdEventKind values

/// The handler of each event kind (in AdEventKind order), per slot; nullptr where the slot has none.
using HandlerRow = std::array<Handler, kKinds>;
// Position is the enumerator's value: FailedToLoad is 1 and so picks the second entry. The two
// nullptr entries stand at 3 and 4, Started and Rewarded, which only the video row handles.
constexpr HandlerRow kBannerHandlers = {&AdManager::HandleOnAdLoaded,
                                        &AdManager::HandleOnAdFailedToLoad,
                                        &AdManager::HandleOnAdOpened,
                                        nullptr,
                                        nullptr,
                                        &AdManager::HandleOnAdClosed,
                                        &AdManager::HandleOnAdLeavingApplication};
constexpr HandlerRow kBanner2Handlers = {&AdManager::HandleOnAdLoaded2,
                                         &AdManager::HandleOnAdFailedToLoad2,
                                         &AdManager::HandleOnAdOpened2,
                                         nullptr,
                                         nullptr,
                                         &AdManager::HandleOnAdClosed2,
                                         &AdManager::HandleOnAdLeavingApplication2};
constexpr HandlerRow kInterstitialHandlers = {&AdManager::InterstitialAdHandleOnAdLoaded,
                                              &AdManager::InterstitialAdHandleOnAdFailedToLoad,
                                              &AdManager::InterstitialAdHandleOnAdOpened,
                                              nullptr,
                                              nullptr,
                                              &AdManager::InterstitialAdHandleOnAdClosed,
                                              &AdManager::InterstitialAdHandleOnAdLeavingApplication};
constexpr HandlerRow kVideoHandlers = {
    &AdManager::HandleRewardBasedVideoLoaded,         &AdManager::HandleRewardBasedVideoFailedToLoad,
    &AdManager::HandleRewardBasedVideoOpened,         &AdManager::HandleRewardBasedVideoStarted,
    &AdManager::HandleRewardBasedVideoRewarded,       &AdManager::HandleRewardBasedVideoClosed,
    &AdManager::HandleRewardBasedVideoLeftApplication};

const HandlerRow& HandlersOf(AdSlot slot)
{
    switch (slot)
    {
    case AdSlot::Banner:
        return kBannerHandlers;
    case AdSlot::Banner2:
        return kBanner2Handlers;
    case AdSlot::Interstitial:
        return kInterstitialHandlers;
    case AdSlot::RewardVideo:
        break;
    }
    // RewardVideo leaves the switch to get here, so every path returns a row and no default is
    // needed.
    return kVideoHandlers;
}

const std::string& Configured(std::string_view key)
{
    return CDefine::Config().Get(key);
}
} // namespace

// ---- engine hooks -----------------------------------------------------------------------------------

void AdManager::OnCreate()
{
    GetObject().SurviveSceneLoads();
}

void AdManager::OnStart()
{
    IAdService& service = Service();
    service.SetiOSAppPauseOnBackground(true);
    service.Initialize(Configured("ad_app_id"));
    rewardBasedVideo = &service.RewardBasedVideo();
    // Subscribed before the first load below, so that load's events already find the queue.
    rewardBasedVideo->SetEventHandler(m_events->HandlerFor(AdSlot::RewardVideo));
    RequestRewardBasedVideo();
    RequestBanner(false);
    RequestInterstitial();
}

void AdManager::OnUpdate()
{
    // Draining first lets a Rewarded event queued since the last frame set its flag in time for
    // DeliverReward in this same step.
    m_events->Drain([this](const AdEventQueue::Entry& entry) { Dispatch(entry); });
    DeliverReward();
}

void AdManager::OnDestroy()
{
    DestroyBanner1();
    DestroyBanner2();
    // The video object belongs to the service, which may live on after this manager, so its
    // handler is removed explicitly.
    if (rewardBasedVideo)
        rewardBasedVideo->SetEventHandler(nullptr);
}

IAdService& AdManager::Service()
{
    // The shared pointer is kept, so rewardBasedVideo, a plain pointer into the service, stays
    // usable even if AdServices is given another service later.
    if (!m_service)
        m_service = AdServices::SharedMain();
    return *m_service;
}

const AdRequest& AdManager::Request()
{
    // Keywords are read from the configuration once; a change made there after the first load does
    // not reach later requests.
    if (!adRequest)
    {
        AdRequest request;
        request.keywords = CDefine::Config().AdKeywords();
        request.gender = AdGender::Unknown;
        request.tagForChildDirectedTreatment = false;
        request.extras.emplace(kColorBgKey, kColorBgValue);
        adRequest = std::move(request);
    }
    return *adRequest;
}

void AdManager::Dispatch(const AdEventQueue::Entry& entry)
{
    const auto kind = static_cast<std::size_t>(entry.event.kind);
    if (kind >= kKinds)
        return;
    if (const Handler handler = HandlersOf(entry.slot)[kind])
        (this->*handler)(entry.event.sender, entry.event.args);
}

// ---- banners ----------------------------------------------------------------------------------------

void AdManager::LoadBanner(std::unique_ptr<IBannerView>& banner, AdSize size, AdSlot slot,
                           std::int32_t& count)
{
    // Every load counts, not just retries: counts 0 to 4 let a load through, and at 5 further
    // calls return here.
    if (count >= kMaxBannerRequests)
        return;
    // The view and its handler are created on the first load only; retries call LoadAd on the same
    // view.
    if (!banner)
        banner = Service().CreateBanner(Configured("ad_banner_unit"), size, AdPosition::Bottom,
                                        m_events->HandlerFor(slot));
    banner->LoadAd(Request());
    ++count;
}

void AdManager::RequestBanner(bool bHide)
{
    // LoadBanner checks the limit too; testing it here as well keeps a refused request from
    // changing m_bHide.
    if (m_iRequestBannerCount >= kMaxBannerRequests)
        return;
    LoadBanner(bannerView, AdSize::SmartBanner, AdSlot::Banner, m_iRequestBannerCount);
    // Setting this after the load call is early enough: the Loaded event is queued and its handler
    // runs from a later drain.
    m_bHide = bHide;
}

void AdManager::RequestBanner2(bool bHide)
{
    if (m_iRequestBannerCount2 >= kMaxBannerRequests)
        return;
    LoadBanner(bannerView2, AdSize::MediumRectangle, AdSlot::Banner2, m_iRequestBannerCount2);
    m_bHide2 = bHide;
}

void AdManager::ShowBanner1()
{
    IfLoaded(bannerView, m_bBannerViewHandle, &IBannerView::Show);
}

void AdManager::HideBanner1()
{
    IfLoaded(bannerView, m_bBannerViewHandle, &IBannerView::Hide);
}

void AdManager::DestroyBanner1()
{
    IfLoaded(bannerView, m_bBannerViewHandle, &IBannerView::Destroy);
}

void AdManager::ShowBanner2()
{
    IfLoaded(bannerView2, m_bBannerViewHandle2, &IBannerView::Show);
}

void AdManager::HideBanner2()
{
    IfLoaded(bannerView2, m_bBannerViewHandle2, &IBannerView::Hide);
}

void AdManager::DestroyBanner2()
{
    IfLoaded(bannerView2, m_bBannerViewHandle2, &IBannerView::Destroy);
}

// A call made before the first load is dropped, not remembered. Whether the banner is hidden once
// it loads depends on the bHide of the last accepted request.
void AdManager::IfLoaded(const std::unique_ptr<IBannerView>& banner, bool loadedOnce,
                         void (IBannerView::*op)())
{
    if (banner && loadedOnce)
        ((*banner).*op)();
}

void AdManager::HandleOnAdLoaded(std::uint64_t, const AdEventArgs&)
{
    m_bBannerViewHandle = true;
    if (m_bHide && bannerView)
        bannerView->Hide();
}

// Each failure uses up one more load. With no other requests, the load from OnStart makes the
// count 1, four failures raise it to 5, and the fifth failure ends the retries.
void AdManager::HandleOnAdFailedToLoad(std::uint64_t, const AdEventArgs& args)
{
    pv::Log::Info("AdManager: banner failed to load: " + args.message);
    RequestBanner(false); // the retry shows the banner when it loads
}

void AdManager::HandleOnAdLoaded2(std::uint64_t, const AdEventArgs&)
{
    m_bBannerViewHandle2 = true;
    if (m_bHide2 && bannerView2)
        bannerView2->Hide();
}

void AdManager::HandleOnAdFailedToLoad2(std::uint64_t, const AdEventArgs& args)
{
    pv::Log::Info("AdManager: second banner failed to load: " + args.message);
    // Unlike the first banner's retry, this one asks for the banner to be hidden when it loads.
    RequestBanner2(true);
}

// ---- interstitial -----------------------------------------------------------------------------------

void AdManager::RequestInterstitial()
{
    // Each request makes a new ad object, and the assignment frees the previous one. Events of the
    // old ad may still be queued, which is why the closing handler compares ids.
    interstitial = Service().CreateInterstitial(Configured("ad_interstitial_unit"),
                                                m_events->HandlerFor(AdSlot::Interstitial));
    interstitial->LoadAd(Request());
}

void AdManager::ShowInterstitial()
{
    if (interstitial && interstitial->IsLoaded())
        interstitial->Show();
}

void AdManager::HideInterstitial()
{
    if (!interstitial)
        return;
    interstitial->Destroy();
    // Cleared before the new request, so nothing refers to the destroyed ad while its successor is
    // created.
    interstitial.reset();
    RequestInterstitial();
}

void AdManager::DestroyInterstitial()
{
    if (interstitial)
        interstitial->Destroy();
}

void AdManager::InterstitialAdHandleOnAdFailedToLoad(std::uint64_t, const AdEventArgs& args)
{
    pv::Log::Info("AdManager: interstitial failed to load (not retried): " + args.message);
}

// Closing the current ad goes through HideInterstitial, so the next one starts loading straight
// away.
void AdManager::InterstitialAdHandleOnAdClosed(std::uint64_t sender, const AdEventArgs&)
{
    // An interstitial replaced meanwhile leaves the current one alone.
    if (interstitial && interstitial->Id() == sender)
        HideInterstitial();
}

// ---- rewarded video ---------------------------------------------------------------------------------

void AdManager::RequestRewardBasedVideo()
{
    if (rewardBasedVideo)
        rewardBasedVideo->LoadAd(Request(), Configured("ad_rewarded_unit"));
}

bool AdManager::IsReadyVideo() const
{
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void AdManager::UserOptToWatchAd(RewardedVideoReceiver& asker)
{
    if (!IsReadyVideo())
        return;
    // The reference holds a component, so the receiver is cast across to one. An asker that is not
    // a component gives null here, and its reward is later dropped.
    m_rewardAsker = dynamic_cast<pv::Component*>(&asker);
    rewardBasedVideo->Show();
    asker.OnRewardedVideoShown();
}

void AdManager::UserOptToWatchAd()
{
    if (RewardedVideoReceiver* asker = GetEngine().FindObjectOfType<RewardedVideoReceiver>())
    {
        UserOptToWatchAd(*asker);
        return;
    }
    if (!IsReadyVideo())
        return;
    // Forgets any earlier asker, so a payout from this video cannot go to a screen that asked for
    // a previous one.
    m_rewardAsker.Reset();
    rewardBasedVideo->Show();
}

void AdManager::HandleRewardBasedVideoFailedToLoad(std::uint64_t, const AdEventArgs& args)
{
    pv::Log::Info("AdManager: rewarded video failed to load: " + args.message);
}

void AdManager::HandleRewardBasedVideoRewarded(std::uint64_t, const AdEventArgs&)
{
    // Only marks the payout; DeliverReward hands it over. Payouts that arrive before the delivery
    // merge into one.
    m_bRewardComplate.store(true);
}

void AdManager::HandleRewardBasedVideoClosed(std::uint64_t, const AdEventArgs&)
{
    RequestRewardBasedVideo();
}

// The order of the two tests matters: while an ad covers the screen the exchange is not reached,
// so the flag stays set for a later frame. Once uncovered, the exchange clears it, and the reward
// cannot be delivered twice.
void AdManager::DeliverReward()
{
    // On a phone the game does not run under a full-screen ad; here it waits for the ad to close.
    if (Service().IsCoveringScreen() || !m_bRewardComplate.exchange(false))
        return;
    pv::Component* asker = m_rewardAsker.Get();
    // Cleared before the receiver is called, so if its callback starts another video, the asker
    // stored then is not wiped.
    m_rewardAsker.Reset();
    auto* receiver = dynamic_cast<RewardedVideoReceiver*>(asker);
    // A null asker casts to a null receiver, so the first test also covers a missing screen and
    // IsDestroying is never called on null.
    if (!receiver || asker->IsDestroying())
    {
        pv::Log::Info("AdManager: video reward dropped: the screen that asked for it has gone");
        return;
    }
    receiver->OnRewardedVideoRewarded();
}
