#pragma once
// The main advertising service as the game sees it: banners, interstitials and a rewarded video. A phone
// build implements it over the service's native client; the desktop has placeholder ads drawn by the engine.

#include "client/platform/AdEvent.h"
#include "client/platform/IBannerView.h"
#include "client/platform/IInterstitialAd.h"
#include "client/platform/IRewardBasedVideoAd.h"

#include <memory>
#include <string>

class IAdService
{
public:
    virtual ~IAdService() = default;
    /// Starts the service for the application identifier.
    virtual void Initialize(const std::string& appId) = 0;
    /// Whether the application is paused while a full-screen ad covers it (honoured on iOS only).
    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
    /// A new banner for the unit at that size and place; its events go to events.
    virtual std::unique_ptr<IBannerView> CreateBanner(const std::string& unitId, AdSize size,
                                                      AdPosition position, AdEventHandler events) = 0;
    /// A new interstitial for the unit; its events go to events.
    virtual std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& unitId,
                                                                AdEventHandler events) = 0;
    /// The shared rewarded-video object.
    virtual IRewardBasedVideoAd& RewardBasedVideo() = 0;
    /// True while one of this service's full-screen ads covers the game.
    virtual bool IsCoveringScreen() const = 0;
};
