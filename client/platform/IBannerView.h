#pragma once

#include "client/platform/AdRequest.h"

#include <cstdint>

/// Banner sizes.
enum class AdSize : std::uint8_t
{
    SmartBanner,     ///< the full screen width, with a height the service picks for the screen
    MediumRectangle, ///< 300 x 250
};

/// Where a banner sits on the screen.
enum class AdPosition : std::uint8_t
{
    Top,
    Bottom,
};

/// A banner of the main advertising service. Main thread.
class IBannerView
{
public:
    virtual ~IBannerView() = default;
    /// Identity carried by this banner's events.
    virtual std::uint64_t Id() const = 0;
    /// Loads an ad into the banner; answered by Loaded or FailedToLoad. A loaded banner shows itself.
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    /// Removes the banner for good; later calls do nothing and it raises no more events.
    virtual void Destroy() = 0;
};
