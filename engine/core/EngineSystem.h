#pragma once

namespace pv
{

class Engine;
class Scene;
class SceneObject;

/// Extension point for engine services that live in other libraries (physics, rendering, input, audio,
/// test injection). Added with Engine::AddSystem<T>() and found with Engine::GetSystem<T>(); called at the
/// frame points below in the order systems were added (OnShutdown in reverse order). Components of those
/// libraries register themselves with their system from their own hooks.
///
/// Frame points: OnFrameBegin (after the clocks advanced) -> OnInputPoll -> per physics step:
/// OnPhysicsStep (after the physics-step hooks and sequences) -> OnAfterPhysics -> frame hooks, sequences,
/// tweens, late hooks -> OnDraw -> OnAfterDraw -> end-of-frame sequences -> OnEndOfFrame -> destroys, scene
/// loads, settings save.
class EngineSystem
{
public:
    virtual ~EngineSystem() = default;

    /// Called once by AddSystem, after the system is stored (GetSystem finds it).
    virtual void OnAttach(Engine& engine) { (void)engine; }
    /// Step 1: the clocks have advanced for a new frame.
    virtual void OnFrameBegin() {}
    /// Step 2: poll devices or injected input (touches, keys, window focus -> Engine::SetApplicationPaused).
    virtual void OnInputPoll() {}
    /// Step 4, once per physics step: step the world by dt game seconds and deliver its events.
    virtual void OnPhysicsStep(float dt) { (void)dt; }
    /// After the frame's physics steps; alpha (0..1) is how far the game clock is past the last step.
    virtual void OnAfterPhysics(float alpha) { (void)alpha; }
    /// Step 6: draw the frame (world, then interface).
    virtual void OnDraw() {}
    /// Step 6, after every OnDraw: evaluate visibility and send its events.
    virtual void OnAfterDraw() {}
    /// Step 7, after the end-of-frame sequences (a capture asked for by one of them can be served here).
    virtual void OnEndOfFrame() {}
    /// An object is leaving the active hierarchy: called for it and then for each object of its subtree,
    /// each time before that object's disable hooks run (a renderer seen so far reports it is no longer seen
    /// before anything else of its object hears of the deactivation).
    virtual void OnObjectDeactivating(SceneObject& object) { (void)object; }
    /// A scene's objects are about to be destroyed by a scene load (before their hooks run).
    virtual void OnSceneUnloading(Scene& scene) { (void)scene; }
    /// A scene was activated (after its objects' creation hooks).
    virtual void OnSceneLoaded(Scene& scene) { (void)scene; }
    /// The engine is shutting down (after every object was destroyed).
    virtual void OnShutdown() {}
};

} // namespace pv
