/*
 * Pushes and drains share one mutex, held just long enough to append an entry or swap two vectors.
 */
#include "client/platform/AdEventQueue.h"

void AdEventQueue::Push(AdSlot slot, const AdEvent& event)
{
    const std::lock_guard lock(m_mutex);
    m_pending.push_back({slot, event});
}

std::size_t AdEventQueue::Drain(const std::function<void(const Entry&)>& handle)
{
    {
        const std::lock_guard lock(m_mutex);
        // Handlers run after the lock is released, so they may Push without deadlock. The previous
        // drain left m_draining empty, so m_pending starts empty again.
        m_draining.swap(m_pending);
    }
    for (const Entry& entry : m_draining)
        handle(entry);
    const std::size_t count = m_draining.size();
    m_draining.clear();
    return count;
}

std::size_t AdEventQueue::PendingCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_pending.size();
}

AdEventHandler AdEventQueue::HandlerFor(AdSlot slot)
{
    return [weak = weak_from_this(), slot](const AdEvent& event)
    {
        if (const auto queue = weak.lock())
            queue->Push(slot, event);
    };
}
