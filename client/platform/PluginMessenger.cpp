/*
 * Queues callbacks under a mutex and runs them outside it, so a posting thread does not wait for a
 * handler to finish.
 */
#include "client/platform/PluginMessenger.h"

PluginMessenger& PluginMessenger::Main()
{
    static PluginMessenger messenger;
    return messenger;
}

void PluginMessenger::Post(std::string objectName, std::string callback, std::string text)
{
    const std::lock_guard lock(m_mutex);
    m_pending.push_back({std::move(objectName), std::move(callback), std::move(text)});
}

std::size_t PluginMessenger::DeliverPending(const std::function<void(const PluginMessage&)>& deliver)
{
    std::vector<PluginMessage> batch;
    {
        const std::lock_guard lock(m_mutex);
        if (m_pending.empty())
            return 0;
        // Emptying the queue before delivery lets a handler call Post without deadlocking on the
        // mutex; what it posts lands in the fresh queue.
        batch.swap(m_pending);
    }
    for (const PluginMessage& message : batch)
        deliver(message);
    return batch.size();
}

std::size_t PluginMessenger::PendingCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_pending.size();
}

void PluginMessenger::Clear()
{
    const std::lock_guard lock(m_mutex);
    m_pending.clear();
}
