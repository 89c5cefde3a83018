#pragma once
// Carries named callbacks from the plug-in to the scene. Posting is allowed from any thread; delivery happens
// on the main thread, once per frame, in the order of posting.

#include "client/platform/PluginMessage.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class PluginMessenger
{
public:
    /// The messenger shared by the plug-in and the bridge of this run.
    static PluginMessenger& Main();

    /// Queues a callback for delivery on the main thread. Any thread.
    void Post(std::string objectName, std::string callback, std::string text);

    /// Hands every message queued so far to deliver, oldest first; messages posted meanwhile wait for the
    /// next call. Main thread only. Returns how many were delivered.
    std::size_t DeliverPending(const std::function<void(const PluginMessage&)>& deliver);

    /// Number of messages waiting. Any thread.
    std::size_t PendingCount() const;

    /// Drops every waiting message (used between tests).
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<PluginMessage> m_pending;
};
