#pragma once

#include "client/platform/AdRequest.h"

#include <cstdint>

/// A full-screen ad shown between screens, of the main advertising service. One load, one showing. Main
/// thread.
class IInterstitialAd
{
public:
    virtual ~IInterstitialAd() = default;
    /// Identity carried by this interstitial's events.
    virtual std::uint64_t Id() const = 0;
    /// Loads the ad; answered by Loaded or FailedToLoad.
    virtual void LoadAd(const AdRequest& request) = 0;
    /// True once loaded and not yet shown.
    virtual bool IsLoaded() const = 0;
    /// Shows the loaded ad (Opening, later Closed); does nothing when it is not loaded.
    virtual void Show() = 0;
    /// Releases the ad; it raises no more events.
    virtual void Destroy() = 0;
};
