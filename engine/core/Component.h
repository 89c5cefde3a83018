#pragma once

#include "engine/core/RefTarget.h"
#include "engine/core/SequenceHandle.h"

#include <cstdint>

namespace pv
{

class Engine;
class SceneObject;
class Sequence;
class Transform;
struct Collision;
struct TriggerContact;

/// Base of every behaviour attached to a scene object. Every hook is optional (empty by default); the
/// engine calls them in the order of the frame:
///   OnCreate       once, when the object is first active in the hierarchy (at once for a component added
///                  to an active object, after the whole tree is built for clones and scene loads);
///   OnEnable       each time the component becomes enabled on an object active in the hierarchy;
///   OnStart        once, before the first OnPhysicsStep / OnUpdate;
///   OnPhysicsStep  each fixed physics step; OnUpdate once per frame; OnLateUpdate after all OnUpdate;
///   OnDisable      when disabled or its object leaves the active hierarchy (also before OnDestroy);
///   OnDestroy      at the end-of-frame flush after Destroy, or when its scene unloads.
/// Collision, trigger, visibility and pause hooks are delivered by the physics, render and input systems.
/// Hooks run only while the component is enabled and its object active, except OnDisable/OnDestroy.
class Component : public RefTarget
{
public:
    ~Component() override;

    /// The object this component is attached to.
    SceneObject& GetObject() const { return *m_object; }
    /// The object's transform.
    Transform& GetTransform() const;
    /// The engine that runs this component.
    Engine& GetEngine() const;

    /// The component's own enabled flag (true by default).
    bool IsEnabled() const { return m_enabled; }
    /// Enables or disables the component; runs OnEnable/OnDisable at once when the object is active.
    /// Disabling does not stop the component's sequences (deactivating the object does).
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    /// True after OnStart has run.
    bool HasStarted() const { return m_started; }
    /// True from Destroy (of it or its object) until the end-of-frame flush removes it.
    bool IsDestroying() const;

    /// Runs a sequence owned by this component: it runs at once up to its first wait. Refused (logged,
    /// empty handle returned) when the object is not active in the hierarchy or is being destroyed.
    SequenceHandle StartSequence(Sequence&& sequence);
    /// Stops one of this component's sequences (no effect when it has ended or is not this one's).
    void StopSequence(const SequenceHandle& handle);
    /// Stops every sequence this component started.
    void StopAllSequences();

    /// Hook: at creation (see the class comment).
    virtual void OnCreate() {}
    /// Hook: when enabled.
    virtual void OnEnable() {}
    /// Hook: once, before the first frame or physics step.
    virtual void OnStart() {}
    /// Hook: once per frame.
    virtual void OnUpdate() {}
    /// Hook: once per frame, after every OnUpdate, the sequences and the tweens.
    virtual void OnLateUpdate() {}
    /// Hook: once per fixed physics step, before the world steps.
    virtual void OnPhysicsStep() {}
    /// Hook: when disabled or deactivated.
    virtual void OnDisable() {}
    /// Hook: when destroyed.
    virtual void OnDestroy() {}
    /// Hook: a solid contact of this object began (delivered after the physics step).
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    /// Hook: another collider entered a trigger area involving this object.
    virtual void OnTriggerEnter(const TriggerContact& contact) { (void)contact; }
    /// Hook: every physics step while a trigger overlap lasts.
    virtual void OnTriggerStay(const TriggerContact& contact) { (void)contact; }
    /// Hook: a trigger overlap ended.
    virtual void OnTriggerExit(const TriggerContact& contact) { (void)contact; }
    /// Hook: a renderer of this object became visible to the main camera.
    virtual void OnBecameVisible() {}
    /// Hook: a renderer of this object stopped being visible.
    virtual void OnBecameInvisible() {}
    /// Hook: the application was paused (true) or resumed (false).
    virtual void OnApplicationPause(bool paused) { (void)paused; }

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class Engine;
    friend class SequenceScheduler;

    SceneObject* m_object = nullptr;
    bool m_enabled = true;
    bool m_created = false;         // OnCreate has run
    bool m_enableDelivered = false; // OnEnable ran without a matching OnDisable
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyQueued = false;
    bool m_destroyed = false;          // OnDestroy has run
    std::uint32_t m_firstSequence = 0; // head of this component's sequence list in the scheduler (0 = none)
};

} // namespace pv
