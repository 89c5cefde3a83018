/*
 * Stands in for an advertising service and leaves the outcome of each load to the test. Every ad
 * is one shared record: the object handed to the caller writes requests, shows and hides into it,
 * while the test reads it and raises events through it. Loading only notes the request; nothing is
 * loaded until the test calls LoadSucceeds. Banners and interstitials get a new record each time
 * one is created, but the video ad has a single record for the service's whole life.
 */
#pragma once
// A main advertising service for tests: records what AdManager asks of each ad, and raises the ad's events
// on a thread of its own (joined before returning), as the phone's service may.

#include "client/platform/IAdService.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

/// What the test sees of one ad.
struct ScriptedAd
{
    std::uint64_t id = 0;
    std::string unit;
    AdSize size = AdSize::SmartBanner;
    AdPosition position = AdPosition::Bottom;
    AdEventHandler handler;
    std::vector<AdRequest> requests; ///< one per load
    bool loaded = false;
    int shows = 0;
    int hides = 0;
    bool destroyed = false;

    int Loads() const { return static_cast<int>(requests.size()); }
    /// Raises an event on another thread and waits for that thread.
    void Raise(AdEventKind kind, AdEventArgs args = {})
    {
        // The handler runs on the new thread while the caller waits in join, so its effects are
        // complete when Raise returns. The handler must not wait for the calling thread, or both
        // would hang.
        std::thread worker(
            [this, kind, args]
            {
                // The video ad has no handler until SetEventHandler is called; an event before
                // that does nothing.
                if (handler)
                    handler(AdEvent{kind, id, args});
            });
        worker.join();
    }
    /// The load succeeds: loaded, then Loaded from another thread.
    void LoadSucceeds()
    {
        // Set before the event, so a handler that asks IsLoaded already gets true.
        loaded = true;
        Raise(AdEventKind::Loaded);
    }
};

class ScriptedBannerView : public IBannerView
{
public:
    explicit ScriptedBannerView(std::shared_ptr<ScriptedAd> ad) : m_ad(std::move(ad)) {}
    std::uint64_t Id() const override { return m_ad->id; }
    void LoadAd(const AdRequest& request) override { m_ad->requests.push_back(request); }
    void Show() override { ++m_ad->shows; }
    void Hide() override { ++m_ad->hides; }
    void Destroy() override { m_ad->destroyed = true; }

private:
    std::shared_ptr<ScriptedAd> m_ad;
};

class ScriptedInterstitialAd : public IInterstitialAd
{
public:
    explicit ScriptedInterstitialAd(std::shared_ptr<ScriptedAd> ad) : m_ad(std::move(ad)) {}
    std::uint64_t Id() const override { return m_ad->id; }
    void LoadAd(const AdRequest& request) override { m_ad->requests.push_back(request); }
    // A destroyed ad is never ready, even if its load succeeded before.
    bool IsLoaded() const override { return m_ad->loaded && !m_ad->destroyed; }
    void Show() override
    {
        ++m_ad->shows;
        // A showing uses up the load, so the ad is not ready again until another LoadSucceeds.
        m_ad->loaded = false;
    }
    void Destroy() override { m_ad->destroyed = true; }

private:
    std::shared_ptr<ScriptedAd> m_ad;
};

class ScriptedRewardBasedVideoAd : public IRewardBasedVideoAd
{
public:
    explicit ScriptedRewardBasedVideoAd(std::shared_ptr<ScriptedAd> ad) : m_ad(std::move(ad)) {}
    std::uint64_t Id() const override { return m_ad->id; }
    void SetEventHandler(AdEventHandler handler) override { m_ad->handler = std::move(handler); }
    void LoadAd(const AdRequest& request, const std::string& unitId) override
    {
        // The video's unit arrives with each load, not at creation, so the record holds the latest
        // one.
        m_ad->unit = unitId;
        m_ad->requests.push_back(request);
    }
    bool IsLoaded() const override { return m_ad->loaded; }
    void Show() override
    {
        ++m_ad->shows;
        m_ad->loaded = false;
    }

private:
    std::shared_ptr<ScriptedAd> m_ad;
};

class ScriptedAdService : public IAdService
{
    std::uint64_t m_lastId = 0; // first: the members below take ids from it

public:
    void Initialize(const std::string& id) override { appId = id; }
    void SetiOSAppPauseOnBackground(bool pause) override { pauseOnBackground = pause; }
    std::unique_ptr<IBannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position,
                                              AdEventHandler events) override
    {
        auto ad = NewAd(unitId, std::move(events));
        ad->size = size;
        ad->position = position;
        banners.push_back(ad);
        // The test's list shares the record, so it can still be checked after the caller has
        // dropped the banner.
        return std::make_unique<ScriptedBannerView>(ad);
    }
    std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& unitId,
                                                        AdEventHandler events) override
    {
        auto ad = NewAd(unitId, std::move(events));
        interstitials.push_back(ad);
        return std::make_unique<ScriptedInterstitialAd>(ad);
    }
    IRewardBasedVideoAd& RewardBasedVideo() override { return m_videoObject; }
    bool IsCoveringScreen() const override { return false; }

    std::string appId;
    bool pauseOnBackground = false;
    std::vector<std::shared_ptr<ScriptedAd>> banners;
    std::vector<std::shared_ptr<ScriptedAd>> interstitials;
    // Takes the first id, 1, so created ads start at 2.
    std::shared_ptr<ScriptedAd> video = NewAd("", nullptr);

private:
    std::shared_ptr<ScriptedAd> NewAd(std::string unit, AdEventHandler events)
    {
        auto ad = std::make_shared<ScriptedAd>();
        ad->id = ++m_lastId;
        ad->unit = std::move(unit);
        ad->handler = std::move(events);
        return ad;
    }

    // Declared after the video record, because members are built in order and this one copies that
    // pointer.
    ScriptedRewardBasedVideoAd m_videoObject{video};
};
