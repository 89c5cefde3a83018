#pragma once

// Tweens: pooled records advanced once per frame after the frame's sequence pass. Each record names its
// target through a weak handle, so a tween whose object (or colour component) is destroyed ends quietly
// without its callback. Records are reused through a free list and the active list is compacted in place,
// so steady-state play allocates nothing.
//
// Deactivation: when an object leaves the active hierarchy (SetActive(false) on it or on an ancestor), every
// tween of that object and of its subtree ends at once, transform and colour tweens alike, without jumping
// to its end and without its callback, just as the object's timed sequences stop. The values stay where
// the tween left them. So an object given back to a pool never comes back with a tween of its previous
// use still running: the pool restores what it wants (the scale, say) and deactivates, and nothing writes
// over it later. A tween started on an object that is already inactive runs normally (also while the object
// stays hidden) until the object is deactivated again.

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/TweenHandle.h"
#include "engine/core/Vector3.h"

#include <concepts>
#include <cstdint>
#include <vector>

namespace pv
{

class Component;
class ColorTarget;
class SceneObject;

/// The engine's tweens (one per engine, reached through Engine::GetTweens()).
class TweenManager
{
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Moves the object's world position to target over duration seconds.
    TweenHandle MoveTo(SceneObject& object, const Vector3& target, float duration);
    /// Moves the object's local position to target over duration seconds.
    TweenHandle MoveLocalTo(SceneObject& object, const Vector3& target, float duration);
    /// Scales the object's local scale to target over duration seconds.
    TweenHandle ScaleTo(SceneObject& object, const Vector3& target, float duration);
    /// Rotates the object's local rotation about z to degrees over duration seconds.
    TweenHandle RotateTo(SceneObject& object, float degrees, float duration);
    /// Punches the local scale: a linearly damped oscillation around the scale at start, first towards
    /// start + punch, with vibrato full swings over the duration (10 by default); elasticity 0..1 scales
    /// the swings below the start (1: as far as above, 0: never below). Ends exactly at the start scale.
    /// Easing is ignored.
    TweenHandle PunchScale(SceneObject& object, const Vector3& punch, float duration, int vibrato = 10,
                           float elasticity = 1.0f);

    /// Blends the colour of a component that implements ColorTarget to target over duration seconds.
    template <class T>
    requires std::derived_from<T, Component> && std::derived_from<T, ColorTarget>
        TweenHandle ColorTo(T& target, const Color& color, float duration)
    {
        return AddColor(target, target, color, duration, false);
    }
    /// Blends only the alpha of a ColorTarget component to alpha over duration seconds.
    template <class T>
    requires std::derived_from<T, Component> && std::derived_from<T, ColorTarget>
        TweenHandle FadeTo(T& target, float alpha, float duration)
    {
        return AddColor(target, target, Color(0, 0, 0, alpha), duration, true);
    }

    /// Ends every tween of the object's transform and of its components' colours; with complete = true
    /// each jumps to its end and runs its callback first. Returns how many were ended.
    int KillTweensOf(const SceneObject& object, bool complete = false);
    /// Ends only the transform tweens (move, scale, rotate, punch) of the object. Returns how many.
    int KillTransformTweensOf(const SceneObject& object, bool complete = false);
    /// Ends every tween of one colour component. Returns how many were ended.
    int KillTweensOf(const Component& colorComponent, bool complete = false);
    /// Ends every tween.
    void KillAll();
    /// Tweens waiting or running.
    std::size_t GetActiveCount() const { return m_liveCount; }
    /// Ends the tweens of an object that is leaving the active hierarchy (called by SceneObject).
    void EndTweensOfDeactivated(const SceneObject& object);

    /// Advances every tween by the frame's game and real seconds (called by the engine).
    void Advance(float gameDelta, float realDelta);

    // ---- used by TweenHandle -----------------------------------------------------------------------
    struct Record;
    Record* Find(std::uint32_t index, std::uint32_t generation);
    void Kill(std::uint32_t index, std::uint32_t generation, bool complete);

private:
    TweenHandle AddColor(Component& owner, ColorTarget& target, const Color& color, float duration,
                         bool alphaOnly);
    std::uint32_t NewRecord();
    TweenHandle Begin(std::uint32_t index);
    void SetTarget(Record& record, SceneObject& object);
    void Retire(Record& record); // no longer live: counts and the target's tween count
    bool Step(Record& record, float gameDelta, float realDelta); // false when finished
    void Apply(Record& record, float progress);
    void Release(std::uint32_t index);
    bool TargetAlive(const Record& record) const;
    int KillMatching(const SceneObject* object, const Component* component, bool transformOnly,
                     bool complete);

    std::vector<Record> m_records; // slot 0 unused
    std::vector<std::uint32_t> m_free;
    std::vector<std::uint32_t> m_active; // in creation order
    std::size_t m_liveCount = 0;
    bool m_advancing = false;
    std::vector<std::uint32_t> m_added; // created while advancing, joined after the pass
};

} // namespace pv
