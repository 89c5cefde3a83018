#pragma once

// Trigger overlaps from one physics step to the next. Each step the world adds every overlapping pair it
// finds (any order, duplicates allowed); EndStep sorts them by the colliders' serial numbers (so the order
// of events is the order in which the colliders were enabled), merges the list with the previous step's
// and reports enter (new pair), stay (pair in both) and exit (pair gone). Storage is reused across steps.

#include "engine/core/Ref.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pv
{

class Collider;
class SceneObject;

/// One overlapping pair; `low` has the smaller serial.
struct TriggerPair
{
    std::uint32_t lowSerial = 0;
    std::uint32_t highSerial = 0;
    Ref<Collider> low;
    Ref<Collider> high;
    Ref<SceneObject> lowObject;
    Ref<SceneObject> highObject;
    bool entered = false; ///< the enter of this pair was delivered (set by the receiver)
};

/// What happened to a pair this step.
enum class TriggerPhase : std::uint8_t
{
    Enter,
    Stay,
    Exit,
};

/// One change: Enter and Stay index Current(), Exit indexes Previous().
struct TriggerChange
{
    TriggerPhase phase;
    std::uint32_t index;
};

/// The pair lists of two consecutive steps and their difference.
class TriggerTracker
{
public:
    TriggerTracker();

    /// Starts a step: the current pairs become the previous ones.
    void BeginStep();
    /// Adds an overlapping pair found in this step (the serials must differ).
    void Add(std::uint32_t serialA, Collider& a, std::uint32_t serialB, Collider& b);
    /// Ends the step and returns its changes in pair order (valid until the next BeginStep).
    std::span<const TriggerChange> EndStep();

    /// The pairs of this step.
    std::vector<TriggerPair>& Current() { return m_current; }
    /// The pairs of the step before.
    std::vector<TriggerPair>& Previous() { return m_previous; }
    /// Drops every pair (no exits are reported for them).
    void Clear();

private:
    std::vector<TriggerPair> m_current;
    std::vector<TriggerPair> m_previous;
    std::vector<TriggerChange> m_changes;
};

} // namespace pv
