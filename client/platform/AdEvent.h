#pragma once
// Events of the main advertising service. The service may raise them on any thread; AdManager queues them and
// handles them on the main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

/// What happened to an ad.
enum class AdEventKind : std::uint8_t
{
    Loaded,             ///< an ad was loaded and can be shown
    FailedToLoad,       ///< the load failed (the message says why)
    Opening,            ///< a full-screen ad (or a banner's landing page) is opening
    Started,            ///< a rewarded video started playing
    Rewarded,           ///< a rewarded video paid out
    Closed,             ///< a full-screen ad was closed
    LeavingApplication, ///< the player left the application through the ad
};

/// The arguments of an event.
struct AdEventArgs
{
    std::string message;       ///< failure reason (FailedToLoad)
    std::string rewardType;    ///< reward kind (Rewarded)
    double rewardAmount = 0.0; ///< reward amount (Rewarded)
};

/// One event: its kind, the ad that raised it (its Id()) and its arguments.
struct AdEvent
{
    AdEventKind kind = AdEventKind::Loaded;
    std::uint64_t sender = 0;
    AdEventArgs args;
};

/// Receives the events of one ad; may be called on any thread.
using AdEventHandler = std::function<void(const AdEvent&)>;

/// Readable name of an event kind ("Loaded", "FailedToLoad", ...).
std::string_view AdEventKindName(AdEventKind kind);
