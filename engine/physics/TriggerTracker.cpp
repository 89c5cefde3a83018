/*
 * Finds which trigger overlaps began, continued or ended by comparing two sorted pair lists. A
 * step must run BeginStep, then the Add calls, then EndStep; the returned changes are indices into
 * the two lists, so those must not be reordered while the changes are being read.
 */
#include "engine/physics/TriggerTracker.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cassert>

namespace pv
{

namespace
{

bool KeyLess(const TriggerPair& x, const TriggerPair& y)
{
    return x.lowSerial < y.lowSerial || (x.lowSerial == y.lowSerial && x.highSerial < y.highSerial);
}

bool KeyEqual(const TriggerPair& x, const TriggerPair& y)
{
    return x.lowSerial == y.lowSerial && x.highSerial == y.highSerial;
}

} // namespace

TriggerTracker::TriggerTracker()
{
    m_current.reserve(256);
    m_previous.reserve(256);
    m_changes.reserve(512);
}

void TriggerTracker::BeginStep()
{
    // Swapping keeps both buffers' capacity, and the list that becomes previous is already sorted
    // by the last EndStep.
    std::swap(m_current, m_previous);
    m_current.clear();
    m_changes.clear();
}

void TriggerTracker::Add(std::uint32_t serialA, Collider& a, std::uint32_t serialB, Collider& b)
{
    assert(serialA != serialB && "TriggerTracker::Add: a collider cannot overlap itself");
    TriggerPair& pair = m_current.emplace_back();
    // Ordering by serial gives a pair the same key whichever collider reported it, so EndStep can
    // remove the duplicate.
    const bool aLow = serialA < serialB;
    Collider& low = aLow ? a : b;
    Collider& high = aLow ? b : a;
    pair.lowSerial = aLow ? serialA : serialB;
    pair.highSerial = aLow ? serialB : serialA;
    pair.low = Ref<Collider>(low);
    pair.high = Ref<Collider>(high);
    pair.lowObject = Ref<SceneObject>(low.GetObject());
    pair.highObject = Ref<SceneObject>(high.GetObject());
}

std::span<const TriggerChange> TriggerTracker::EndStep()
{
    std::sort(m_current.begin(), m_current.end(), KeyLess);
    m_current.erase(std::unique(m_current.begin(), m_current.end(), KeyEqual), m_current.end());

    std::size_t i = 0; // current
    std::size_t j = 0; // previous
    // Example: previous (1,2), (1,4) and current (1,2), (1,3) give Stay 0, Enter 1, Exit 1.
    while (i < m_current.size() || j < m_previous.size())
    {
        if (j == m_previous.size() || (i < m_current.size() && KeyLess(m_current[i], m_previous[j])))
        {
            m_changes.push_back({TriggerPhase::Enter, static_cast<std::uint32_t>(i++)});
        }
        else if (i == m_current.size() || KeyLess(m_previous[j], m_current[i]))
        {
            m_changes.push_back({TriggerPhase::Exit, static_cast<std::uint32_t>(j++)});
        }
        else
        {
            // Carries the flag forward, so that a later Exit, read from the previous list, still
            // shows whether the enter was delivered.
            m_current[i].entered = m_previous[j].entered;
            m_changes.push_back({TriggerPhase::Stay, static_cast<std::uint32_t>(i)});
            ++i;
            ++j;
        }
    }
    return m_changes;
}

void TriggerTracker::Clear()
{
    m_current.clear();
    m_previous.clear();
    m_changes.clear();
}

} // namespace pv
