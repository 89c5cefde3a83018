#pragma once

// The engine: owns every scene object, the scenes, the clocks, the sequence scheduler, the tweens, the
// settings store, the text resources, the random generator and the systems of other libraries, and runs
// the frame. One frame (StepFrame):
//   1. clocks advance (frame time = min(real delta, 1/3 s) x time scale)      systems: OnFrameBegin
//   2. input                                                                   systems: OnInputPoll
//   3. pending start hooks
//   4. physics steps of 0.02 s game time while the accumulated time holds one; each: pending starts,
//      physics-step hooks, physics-step sequences, then systems: OnPhysicsStep (world step, events);
//      afterwards systems: OnAfterPhysics(alpha)
//   5. pending starts, frame hooks, frame-pass sequences, tweens, late hooks
//   6. systems: OnDraw, then OnAfterDraw (visibility)
//   7. end-of-frame sequences, then systems: OnEndOfFrame (capture)
//   8. deferred destroys, scene loads, settings write when changed
// Only one Engine exists at a time; Engine::Current() reaches it from class-wide code.

#include "engine/core/Clock.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoadOperation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SequenceScheduler.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Template.h"
#include "engine/core/TextResources.h"
#include "engine/core/TweenManager.h"
#include "engine/core/Vector3.h"

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pv
{

class Component;

/// How to create an engine.
struct EngineConfig
{
    /// Data folder (settings, log, captures); empty: Paths::DefaultDataDir().
    std::filesystem::path dataDir{};
    std::filesystem::path assetsDir{};             ///< assets folder; empty: Paths::DefaultAssetsDir()
    std::uint64_t seed = 1;                        ///< seed of the random generator
    double headlessFrameTime = 1.0 / 60.0;         ///< real seconds per StepFixedFrame()
    bool logToFile = true;                         ///< append the debug log to <dataDir>/log.txt
    std::string settingsFileName = "settings.dat"; ///< settings file inside the data folder
};

/// Builds the objects of a scene (its "scene data").
using SceneBuilder = std::function<void(Scene& scene)>;

/// The engine (see the file comment for the frame).
class Engine
{
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine alive now, or nullptr.
    static Engine* Current();

    // ---- frame ------------------------------------------------------------------------------------
    /// Runs one frame that took realDelta seconds of real time.
    void StepFrame(double realDelta);
    /// Runs one frame of the configured headless frame time (deterministic).
    void StepFixedFrame() { StepFrame(m_config.headlessFrameTime); }
    /// Asks the runner to quit after this frame.
    void RequestQuit() { m_quitRequested = true; }
    /// True once RequestQuit was called.
    bool IsQuitRequested() const { return m_quitRequested; }
    /// Sends OnApplicationPause(paused) to every component of the active objects when the state changes.
    void SetApplicationPaused(bool paused);
    /// True while the application is paused (window lost focus, phone sent to background).
    bool IsApplicationPaused() const { return m_applicationPaused; }

    // ---- services ---------------------------------------------------------------------------------
    Clock& GetClock() { return m_clock; }
    const Clock& GetClock() const { return m_clock; }
    SequenceScheduler& GetSequences() { return m_scheduler; }
    TweenManager& GetTweens() { return m_tweens; }
    SettingsStore& GetSettings() { return m_settings; }
    TextResources& GetTexts() { return m_texts; }
    Random& GetRandom() { return m_random; }
    /// The data folder (created at start-up).
    const std::filesystem::path& GetDataDir() const { return m_config.dataDir; }
    /// The configuration the engine was created with (folders resolved).
    const EngineConfig& GetConfig() const { return m_config; }

    // ---- systems ----------------------------------------------------------------------------------
    /// Adds a system of type T built from args; there is at most one per type (a second add returns the
    /// first). Its OnAttach runs at once.
    template <class T, class... Args>
    requires std::derived_from<T, EngineSystem> T& AddSystem(Args&&... args)
    {
        if (T* existing = GetSystem<T>())
        {
            return *existing;
        }
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        m_systems.push_back(std::move(system));
        ref.OnAttach(*this);
        return ref;
    }
    /// The system of type T (or derived), or nullptr.
    template <class T>
    T* GetSystem() const
    {
        for (const auto& s : m_systems)
        {
            if (T* t = dynamic_cast<T*>(s.get()))
            {
                return t;
            }
        }
        return nullptr;
    }

    // ---- objects ----------------------------------------------------------------------------------
    /// Creates an active root object in the active scene.
    SceneObject& CreateObject(std::string name);
    /// Builds a copy of a template named "<template name>(Clone)" at a world position and rotation
    /// (degrees), under parent when given (keeping that world placement), then runs the tree's creation
    /// hooks. nullptr for an empty template.
    SceneObject* Clone(const Template& recipe, const Vector3& position, float rotation = 0.0f,
                       SceneObject* parent = nullptr);
    /// Builds a copy under parent keeping the template's own local transform (root when parent is null).
    SceneObject* Clone(const Template& recipe, SceneObject* parent = nullptr);
    /// Destroys an object (and its subtree) at the end of the frame.
    void Destroy(SceneObject& object) { object.Destroy(); }
    /// Destroys a component at the end of the frame.
    void Destroy(Component& component);
    /// Destroys an object once seconds of game time have passed (at that frame's end).
    void DestroyAfter(SceneObject& object, float seconds);

    // ---- lookups (active objects of loaded scenes, in creation order) -------------------------------
    /// First active object with the tag, or nullptr.
    SceneObject* FindWithTag(std::string_view tag) const;
    /// Appends every active object with the tag to out.
    void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    /// First active object with the name, or nullptr; a path "a/b" names a root then its descendants.
    SceneObject* Find(std::string_view name) const;
    /// Calls fn(SceneObject&) for every object the lookups can find (active, not being destroyed), in
    /// creation order: one walk for several lookups at once.
    template <class Fn>
    void ForEachFindable(Fn&& fn) const
    {
        for (const auto& object : m_objects)
        {
            if (IsFindable(*object))
            {
                fn(*object);
            }
        }
    }
    /// First component of type T on an active object, or nullptr.
    template <class T>
    T* FindObjectOfType() const
    {
        for (const auto& object : m_objects)
        {
            if (IsFindable(*object))
            {
                if (T* t = object->GetComponent<T>())
                {
                    return t;
                }
            }
        }
        return nullptr;
    }
    /// Appends every component of type T on active objects to out.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const
    {
        for (const auto& object : m_objects)
        {
            if (IsFindable(*object))
            {
                object->GetComponents<T>(out);
            }
        }
    }
    /// Calls fn(SceneObject&) for every object (also inactive ones) of the loaded scenes.
    template <class Fn>
    void ForEachObject(Fn&& fn) const
    {
        for (std::size_t i = 0; i < m_objects.size(); ++i)
        {
            SceneObject& object = *m_objects[i];
            if (object.GetScene().IsLoaded() && !object.IsDestroying())
            {
                fn(object);
            }
        }
    }
    /// Number of objects alive (all scenes, also inactive and being built).
    std::size_t GetObjectCount() const { return m_objects.size(); }

    // ---- scenes -----------------------------------------------------------------------------------
    /// Registers a scene built in one step.
    void RegisterScene(std::string name, SceneBuilder builder);
    /// Registers a scene built in several steps (an asynchronous load runs one per frame).
    void RegisterScene(std::string name, std::vector<SceneBuilder> steps);
    /// True when a scene of that name is registered.
    bool IsSceneRegistered(std::string_view name) const;
    /// Loads a scene at the end of this frame, replacing the loaded scenes (survivors stay). False (logged)
    /// for an unknown name.
    bool LoadScene(std::string_view name);
    /// Starts building a scene at the ends of the coming frames; it replaces the loaded scenes once built
    /// and allowed to activate.
    SceneLoadOperation LoadSceneAsync(std::string_view name);
    /// Loads a scene right now (outside a frame only: start-up and tests).
    bool LoadSceneNow(std::string_view name);
    /// The scene new objects go to (the last loaded one; the persistent scene when none is loaded).
    Scene& GetActiveScene();
    /// The scene of survivors.
    Scene& GetPersistentScene() { return *m_persistentScene; }
    /// Appends the loaded scenes (persistent first) to out.
    void GetLoadedScenes(std::vector<Scene*>& out) const;

private:
    friend class SceneObject;
    friend class Component;
    friend class Scene;

    struct SceneEntry
    {
        std::string name;
        std::vector<SceneBuilder> steps;
    };
    struct PendingLoad
    {
        std::string name;
        std::shared_ptr<SceneLoadOperation::State> state; // null for a plain load
        std::unique_ptr<Scene> scene;                     // being built
        std::size_t stepsDone = 0;
        std::uint64_t serial = 0; // tells a load apart from a later one that replaced it
    };
    struct TimedDestroy
    {
        Ref<SceneObject> object;
        double time;
    };

    /// Tells every system that an object is leaving the active hierarchy (before its disable hooks).
    void NotifyObjectDeactivating(SceneObject& object);
    bool IsFindable(const SceneObject& object) const
    {
        return object.IsActiveInHierarchy() && !object.IsDestroying();
    }
    SceneObject& NewObject(Scene& scene, std::string name);
    template <class Fn>
    void ForEachObjectOfScene(const Scene& scene, Fn&& fn) const
    {
        for (std::size_t i = 0; i < m_objects.size(); ++i)
        {
            SceneObject& object = *m_objects[i];
            if (&object.GetScene() == &scene && !object.m_removed)
            {
                fn(object);
            }
        }
    }
    SceneObject* CloneInternal(const Template& recipe, SceneObject* parent, bool place,
                               const Vector3& position, float rotation);
    void RunPendingStarts();
    void RunPhysicsSteps();
    template <class Hook>
    void ForEachLiveComponent(Hook&& hook);
    void QueueStart(Component& component);
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component, bool stopSequences);
    void AttachComponent(Component& component);
    void QueueDestroy(SceneObject& object);
    void QueueDestroy(Component& component);
    void FlushDestroys();
    void DestroyObjectNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void CompactLists();
    void ProcessSceneLoads();
    void UnloadScene(Scene& scene);
    void ActivateScene(std::unique_ptr<Scene> scene);
    void BuildStep(Scene& scene, const SceneBuilder& step);
    void SwapInPendingScene();
    void CancelPendingLoad();
    void RemoveSceneObjects(Scene& scene);
    static EngineConfig Resolve(EngineConfig config);
    const SceneEntry* FindScene(std::string_view name) const;

    EngineConfig m_config;
    Clock m_clock;
    SequenceScheduler m_scheduler;
    TweenManager m_tweens;
    SettingsStore m_settings;
    TextResources m_texts;
    Random m_random;
    std::vector<std::unique_ptr<EngineSystem>> m_systems;

    std::vector<std::unique_ptr<SceneObject>> m_objects; // creation order
    std::vector<Component*> m_components;                // creation order, for the frame hooks
    std::vector<Component*> m_pendingStarts;
    std::vector<Component*> m_startScratch;
    std::vector<SceneObject*> m_objectScratch;
    std::vector<Component*> m_componentScratch;
    std::vector<SceneObject*> m_destroyObjects;
    std::vector<Component*> m_destroyComponents;
    std::vector<TimedDestroy> m_timedDestroys;
    bool m_listsDirty = false;

    std::vector<SceneEntry> m_sceneRegistry;
    std::unique_ptr<Scene> m_persistentScene;
    std::vector<std::unique_ptr<Scene>> m_loadedScenes;
    std::vector<std::unique_ptr<Scene>> m_retiredScenes; // kept until their objects are gone
    std::unique_ptr<PendingLoad> m_pendingLoad;
    Scene* m_buildTarget = nullptr; // scene being built: new root objects go there
    std::uint64_t m_loadSerial = 0;

    bool m_inFrame = false;
    bool m_quitRequested = false;
    bool m_applicationPaused = false;
    bool m_shuttingDown = false;
};

} // namespace pv
