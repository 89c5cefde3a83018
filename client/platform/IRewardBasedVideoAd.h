#pragma once

#include "client/platform/AdEvent.h"
#include "client/platform/AdRequest.h"

#include <cstdint>
#include <string>

/// The main advertising service's one shared rewarded-video object. Main thread, except that its events may
/// arrive on any thread.
class IRewardBasedVideoAd
{
public:
    virtual ~IRewardBasedVideoAd() = default;
    /// Identity carried by its events.
    virtual std::uint64_t Id() const = 0;
    /// Receives Loaded, FailedToLoad, Opening, Started, Rewarded, Closed and LeavingApplication (none:
    /// events are dropped).
    virtual void SetEventHandler(AdEventHandler handler) = 0;
    /// Loads a video for the unit; answered by Loaded or FailedToLoad.
    virtual void LoadAd(const AdRequest& request, const std::string& unitId) = 0;
    /// True while a video is loaded and not yet shown.
    virtual bool IsLoaded() const = 0;
    /// Shows the loaded video: Opening, Started, then Rewarded when watched to the end, then Closed.
    virtual void Show() = 0;
};
