#pragma once
// Carries ad events from whatever thread the service raises them on to the main thread. Each event is
// tagged with the ad slot it was subscribed for, so the main thread knows which handler family runs it.

#include "client/platform/AdEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/// The ad slots AdManager subscribes.
enum class AdSlot : std::uint8_t
{
    Banner,       ///< the first banner
    Banner2,      ///< the second banner
    Interstitial, ///< the current interstitial
    RewardVideo,  ///< the shared rewarded video
};

class AdEventQueue : public std::enable_shared_from_this<AdEventQueue>
{
public:
    /// One queued event.
    struct Entry
    {
        AdSlot slot = AdSlot::Banner;
        AdEvent event;
    };

    /// Queues an event. Any thread.
    void Push(AdSlot slot, const AdEvent& event);
    /// Hands every event queued so far to handle, oldest first; events pushed meanwhile (also by handle)
    /// wait for the next call. Main thread. Returns how many were handled.
    std::size_t Drain(const std::function<void(const Entry&)>& handle);
    /// Number of events waiting. Any thread.
    std::size_t PendingCount() const;

    /// A handler for the service that queues into this queue under slot while the queue lives (it holds
    /// the queue weakly, so a service that outlives the queue drops its later events).
    AdEventHandler HandlerFor(AdSlot slot);

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_pending;
    std::vector<Entry> m_draining; // reused between drains
};
