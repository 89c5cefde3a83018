/*
 * Runs the game loop and owns the scenes, objects, components and systems it acts on. StepFrame
 * fixes the order of a frame: input, physics steps, updates, sequences, tweens, drawing, then
 * destruction and scene loads. Removal has two phases: objects and components are first marked and
 * their hooks run, and CompactLists frees the memory later, so raw pointers held by a running loop
 * stay readable until then. Scene loads are likewise recorded on request and carried out by
 * ProcessSceneLoads at the end of a frame. Hooks may create, destroy or load at nearly any point,
 * which is why flags are set before hooks are called and checked again after them.
 */
#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <algorithm>
#include <system_error>

namespace pv
{

namespace
{
Engine* g_current = nullptr;
} // namespace

// ---- lifetime -------------------------------------------------------------------------------------------

EngineConfig Engine::Resolve(EngineConfig config)
{
    // The constructor stores this resolved copy, so the settings path and the texts folder are
    // built from the folders filled in here.
    if (config.dataDir.empty())
    {
        config.dataDir = Paths::DefaultDataDir();
    }
    if (config.assetsDir.empty())
    {
        config.assetsDir = Paths::DefaultAssetsDir();
    }
    if (config.headlessFrameTime <= 0.0)
    {
        config.headlessFrameTime = 1.0 / 60.0;
    }
    return config;
}

// Members are initialised in the order they are declared, so m_config and m_clock must be declared
// ahead of the members built from them.
Engine::Engine(EngineConfig config)
    : m_config(Resolve(std::move(config))), m_scheduler(m_clock),
      m_settings(m_config.dataDir / m_config.settingsFileName), m_texts(m_config.assetsDir),
      m_random(m_config.seed)
{
    if (g_current)
    {
        Log::Warning("a second engine was created while another exists; Engine::Current() names the newest");
    }
    g_current = this;
    // The error_code form reports failure without throwing: the engine logs a warning and still
    // starts. The folder comes first because the log file and the settings both live in it.
    std::error_code ec;
    std::filesystem::create_directories(m_config.dataDir, ec);
    if (ec)
    {
        Log::Warning("data folder could not be created: " + m_config.dataDir.string() + ": " + ec.message());
    }
    if (m_config.logToFile)
    {
        Log::SetFile(m_config.dataDir / "log.txt");
    }
    m_settings.Load();
    // Kept apart from m_loadedScenes, so a scene swap does not unload it. It is marked loaded
    // directly instead of going through ActivateScene, so no OnSceneLoaded is sent for it.
    m_persistentScene = std::make_unique<Scene>(*this, "Persistent", true);
    m_persistentScene->m_loaded = true;
}

Engine::~Engine()
{
    m_shuttingDown = true;
    CancelPendingLoad();
    // Newest scene first. The Scene is retired instead of deleted because its removed objects
    // still exist until CompactLists runs.
    while (!m_loadedScenes.empty())
    {
        UnloadScene(*m_loadedScenes.back());
        m_retiredScenes.push_back(std::move(m_loadedScenes.back()));
        m_loadedScenes.pop_back();
    }
    UnloadScene(*m_persistentScene);
    // Forces the compaction even when no object was removed, so that the retired scenes are freed
    // as well.
    m_listsDirty = true;
    CompactLists();
    m_scheduler.StopEverything();
    m_tweens.KillAll();
    if (m_settings.IsDirty())
    {
        m_settings.Save();
    }
    // Every system gets OnShutdown, last added first, before the first one is deleted, so a system
    // can still reach the others while it shuts down.
    for (auto it = m_systems.rbegin(); it != m_systems.rend(); ++it)
    {
        (*it)->OnShutdown();
    }
    // Popping from the back deletes the systems in reverse order; clear() would not promise an
    // order.
    while (!m_systems.empty())
    {
        m_systems.pop_back();
    }
    if (m_config.logToFile)
    {
        Log::SetFile({});
    }
    // With engines A then B, destroying A leaves the pointer at B; destroying B clears it even if
    // A still lives.
    if (g_current == this)
    {
        g_current = nullptr;
    }
}

Engine* Engine::Current()
{
    return g_current;
}

// ---- frame ----------------------------------------------------------------------------------------------

template <class Hook>
void Engine::ForEachLiveComponent(Hook&& hook)
{
    // Components added during the walk are appended; they have not started, so they are skipped.
    for (std::size_t i = 0; i < m_components.size(); ++i)
    {
        // Walks by index because a hook that adds a component can reallocate m_components, which
        // would invalidate an iterator.
        Component* c = m_components[i];
        // m_enableDelivered stands for "enabled on an active object". A component whose
        // destruction is only queued still gets its hooks until the flush.
        if (c->m_started && c->m_enableDelivered && !c->m_destroyed)
        {
            hook(*c);
        }
    }
}

void Engine::StepFrame(double realDelta)
{
    // While this is set, LoadSceneNow refuses to run, since it would tear scenes down under the
    // loops below.
    m_inFrame = true;
    m_clock.BeginFrame(realDelta);
    for (std::size_t i = 0; i < m_systems.size(); ++i)
    {
        m_systems[i]->OnFrameBegin();
    }
    for (std::size_t i = 0; i < m_systems.size(); ++i)
    {
        m_systems[i]->OnInputPoll();
    }
    RunPendingStarts();
    RunPhysicsSteps();

    // Physics hooks, sequences and systems may have enabled new components; they get OnStart here,
    // in time for this frame's OnUpdate.
    RunPendingStarts();
    ForEachLiveComponent([](Component& c) { c.OnUpdate(); });
    m_scheduler.RunFramePass();
    // Takes both scaled and real time: at time scale 0 the first is 0 while the second keeps
    // running.
    m_tweens.Advance(m_clock.GetDeltaTime(), m_clock.GetRealDeltaTime());
    ForEachLiveComponent([](Component& c) { c.OnLateUpdate(); });

    for (std::size_t i = 0; i < m_systems.size(); ++i)
    {
        m_systems[i]->OnDraw();
    }
    for (std::size_t i = 0; i < m_systems.size(); ++i)
    {
        m_systems[i]->OnAfterDraw();
    }

    // Runs before the flush, so sequences resumed here still find the objects destroyed during
    // this frame.
    m_scheduler.RunEndOfFramePass();
    for (std::size_t i = 0; i < m_systems.size(); ++i)
    {
        m_systems[i]->OnEndOfFrame();
    }

    // Destroys come before scene loads, and one compaction after both frees what either removed.
    FlushDestroys();
    ProcessSceneLoads();
    CompactLists();
    m_settings.SaveAtFrameEnd();
    m_inFrame = false;
}

void Engine::RunPhysicsSteps()
{
    // For example, a 0.05 s frame at time scale 1 with nothing left over runs two steps of 0.02 s
    // and keeps 0.01 s for the next frame. A frame shorter than what is missing runs none.
    while (m_clock.BeginPhysicsStep())
    {
        // Repeated for each step, so a component enabled during one step has started before the
        // next step's OnPhysicsStep.
        RunPendingStarts();
        ForEachLiveComponent([](Component& c) { c.OnPhysicsStep(); });
        m_scheduler.RunPhysicsPass();
        const float dt = m_clock.GetFixedDeltaTime();
        for (std::size_t i = 0; i < m_systems.size(); ++i)
        {
            m_systems[i]->OnPhysicsStep(dt);
        }
        // Until this call GetDeltaTime and GetTime answer with the step's values; afterwards they
        // give the frame's again.
        m_clock.EndPhysicsStep();
    }
    // Sent once per frame even when no step ran. With 0.01 s left of a 0.02 s step, alpha is 0.5.
    const float alpha = m_clock.GetPhysicsAlpha();
    for (std::size_t i = 0; i < m_systems.size(); ++i)
    {
        m_systems[i]->OnAfterPhysics(alpha);
    }
}

void Engine::RunPendingStarts()
{
    if (m_pendingStarts.empty())
    {
        return;
    }
    // The swap leaves m_pendingStarts empty, so components enabled by an OnStart below queue there
    // and wait for the next call. One queued by the call just before OnUpdate therefore misses
    // that frame's OnUpdate.
    m_startScratch.swap(m_pendingStarts);
    for (std::size_t i = 0; i < m_startScratch.size(); ++i)
    {
        Component* c = m_startScratch[i];
        // Cleared before the check, so that a component skipped here can be queued again.
        c->m_startQueued = false;
        if (c->m_destroyed || c->m_started || !c->m_enableDelivered)
        {
            continue; // one that is not enabled now is queued again by its next enable
        }
        // Set before the hook: a component that is disabled and enabled again inside its own
        // OnStart must not be queued for a second start.
        c->m_started = true;
        c->OnStart();
    }
    m_startScratch.clear();
}

void Engine::SetApplicationPaused(bool paused)
{
    if (m_applicationPaused == paused)
    {
        return;
    }
    m_applicationPaused = paused;
    for (std::size_t i = 0; i < m_components.size(); ++i)
    {
        Component* c = m_components[i];
        // Does not ask for m_started, so components that are enabled but still waiting for OnStart
        // are told too.
        if (c->m_enableDelivered && !c->m_destroyed)
        {
            c->OnApplicationPause(paused);
        }
    }
}

// ---- components -----------------------------------------------------------------------------------------

void Engine::AttachComponent(Component& component)
{
    if (component.m_object->m_removed)
    {
        // Added by a hook while its object is being taken down: it goes with the object and never runs.
        component.m_destroyed = true;
        component.ReleaseHandle();
        return;
    }
    m_components.push_back(&component);
    if (component.m_object->IsActiveInHierarchy())
    {
        ActivateComponent(component);
    }
}

// Can be called repeatedly: each hook is guarded by its own flag, so one that is already delivered
// does not run again.
void Engine::ActivateComponent(Component& c)
{
    const SceneObject& object = *c.m_object;
    if (!object.IsActiveInHierarchy() || c.m_destroyed)
    {
        return;
    }
    if (!c.m_created)
    {
        c.m_created = true;
        c.OnCreate();
        // OnCreate may have deactivated the object or had the component destroyed, in which case
        // OnEnable must not follow.
        if (!object.IsActiveInHierarchy() || c.m_destroyed)
        {
            return;
        }
    }
    if (c.m_enabled && !c.m_enableDelivered)
    {
        // Set before the hook, so a deactivation from inside OnEnable finds it and delivers the
        // matching OnDisable.
        c.m_enableDelivered = true;
        c.OnEnable();
        if (!c.m_started)
        {
            QueueStart(c);
        }
    }
}

void Engine::DeactivateComponent(Component& c, bool stopSequences)
{
    // OnDisable runs only to match a delivered OnEnable. Clearing the flag first keeps a nested
    // call from running it twice.
    if (c.m_enableDelivered)
    {
        c.m_enableDelivered = false;
        c.OnDisable();
    }
    // Outside the check above because a component that is already disabled can still own running
    // sequences.
    if (stopSequences)
    {
        m_scheduler.StopAll(c);
    }
}

void Engine::QueueStart(Component& component)
{
    // A component that is disabled and enabled again before its start is still in the list, and
    // must be there once only.
    if (!component.m_startQueued)
    {
        component.m_startQueued = true;
        m_pendingStarts.push_back(&component);
    }
}

// ---- objects --------------------------------------------------------------------------------------------

SceneObject& Engine::NewObject(Scene& scene, std::string name)
{
    m_objects.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, scene, std::move(name))));
    // The object sits behind a unique_ptr, so this reference stays valid when m_objects grows.
    SceneObject& object = *m_objects.back();
    object.m_activeInHierarchy = object.ComputeActiveInHierarchy();
    return object;
}

SceneObject& Engine::CreateObject(std::string name)
{
    return NewObject(GetActiveScene(), std::move(name));
}

SceneObject* Engine::CloneInternal(const Template& recipe, SceneObject* parent, bool place,
                                   const Vector3& position, float rotation)
{
    if (recipe.IsEmpty())
    {
        return nullptr;
    }
    Scene& scene = parent ? parent->GetScene() : GetActiveScene();
    SceneObject& root = NewObject(scene, recipe.GetName() + "(Clone)");
    root.m_underConstruction = true;
    // Components attached by Build see an inactive object, so AttachComponent runs no hooks on the
    // half-built tree.
    root.m_activeInHierarchy = false;
    recipe.Build(root);
    if (parent)
    {
        root.SetParent(parent, false);
    }
    // Done before activation, so OnCreate already sees the final parent, position and rotation.
    if (place)
    {
        root.GetTransform().SetPosition(position);
        root.GetTransform().SetRotation(rotation);
    }
    root.m_underConstruction = false;
    root.RefreshActive();
    return &root;
}

SceneObject* Engine::Clone(const Template& recipe, const Vector3& position, float rotation,
                           SceneObject* parent)
{
    return CloneInternal(recipe, parent, true, position, rotation);
}

SceneObject* Engine::Clone(const Template& recipe, SceneObject* parent)
{
    return CloneInternal(recipe, parent, false, Vector3{}, 0.0f);
}

void Engine::Destroy(Component& component)
{
    if (component.m_destroyQueued || component.m_destroyed)
    {
        return;
    }
    // Only marks and queues. The component's hooks run in FlushDestroys, and repeated calls before
    // that have no effect.
    component.m_destroyQueued = true;
    QueueDestroy(component);
}

void Engine::DestroyAfter(SceneObject& object, float seconds)
{
    // Due in game time, so the wait stands still at time scale 0. Asked for at 10.0 with 2
    // seconds, the object goes at the end of the first frame whose time reaches 12. The Ref lets
    // the entry lapse if the object is gone sooner.
    m_timedDestroys.push_back({Ref<SceneObject>(object), m_clock.GetTime() + seconds});
}

void Engine::QueueDestroy(SceneObject& object)
{
    m_destroyObjects.push_back(&object);
}

void Engine::QueueDestroy(Component& component)
{
    m_destroyComponents.push_back(&component);
}

void Engine::FlushDestroys()
{
    if (!m_timedDestroys.empty())
    {
        const double now = m_clock.GetTime();
        std::erase_if(m_timedDestroys,
                      [&](const TimedDestroy& t)
                      {
                          SceneObject* object = t.object.Get();
                          if (!object)
                          {
                              return true;
                          }
                          // The tolerance stops a rounding error just below the due time from
                          // costing another frame.
                          if (now + 1e-6 >= t.time)
                          {
                              object->Destroy();
                              return true;
                          }
                          return false;
                      });
    }
    // Hooks run here may destroy more; keep going until nothing is queued (bounded against runaway loops).
    for (int round = 0; round < 1000 && (!m_destroyObjects.empty() || !m_destroyComponents.empty()); ++round)
    {
        // Hooks run in this round queue into the emptied member lists, which the next round takes.
        // Whatever is left after 1000 rounds stays queued for a later flush.
        m_objectScratch.swap(m_destroyObjects);
        m_componentScratch.swap(m_destroyComponents);
        for (SceneObject* object : m_objectScratch)
        {
            // An object can have gone already with its parent earlier in this round.
            if (!object->m_removed)
            {
                DestroyObjectNow(*object);
            }
        }
        for (Component* component : m_componentScratch)
        {
            if (!component->m_destroyed)
            {
                DestroyComponentNow(*component);
            }
        }
        m_objectScratch.clear();
        m_componentScratch.clear();
    }
}

void Engine::DestroyObjectNow(SceneObject& object)
{
    // 1. Leave the active hierarchy: disable hooks of the subtree, sequences stopped.
    object.m_removed = true;
    object.RefreshActive();
    // 2. Destroy hooks, parents before children.
    const auto destroyHooks = [this](SceneObject& o, const auto& self) -> void
    {
        o.m_removed = true;
        for (std::size_t i = 0; i < o.m_components.size(); ++i)
        {
            Component& c = *o.m_components[i];
            // Skips components destroyed earlier and those a hook adds during this walk, which
            // AttachComponent marks destroyed because the object is already removed.
            if (c.m_destroyed)
            {
                continue;
            }
            DeactivateComponent(c, true);
            c.m_destroyed = true;
            if (c.m_created)
            {
                // Only a component that had OnCreate gets OnDestroy. Objects of a load dropped
                // before activation go without either.
                c.OnDestroy();
            }
            m_scheduler.StopAll(c);
            c.ReleaseHandle();
        }
        ++o.m_walkDepth;
        for (std::size_t i = 0; i < o.m_children.size(); ++i)
        {
            self(*o.m_children[i], self);
        }
        o.EndWalk();
        o.ReleaseHandle();
    };
    destroyHooks(object, destroyHooks);
    // 3. Detach from a surviving parent.
    if (SceneObject* parent = object.m_parent; parent && !parent->m_removed)
    {
        // Only the top object is unlinked. Links inside the removed subtree can stay, as its
        // objects are freed together in CompactLists.
        auto& siblings = parent->m_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &object));
        object.m_parent = nullptr;
    }
    m_listsDirty = true;
}

void Engine::DestroyComponentNow(Component& c)
{
    DeactivateComponent(c, true);
    c.m_destroyed = true;
    if (c.m_created)
    {
        c.OnDestroy();
    }
    // Repeated because OnDestroy may have started a sequence after the first stop.
    m_scheduler.StopAll(c);
    c.ReleaseHandle();
    m_listsDirty = true;
}

void Engine::CompactLists()
{
    if (!m_listsDirty)
    {
        return;
    }
    m_listsDirty = false;
    // The lists of raw pointers are filtered first: their tests read the components and objects,
    // which must not be freed yet.
    std::erase_if(m_components, [](const Component* c) { return c->m_destroyed; });
    std::erase_if(m_pendingStarts, [](const Component* c) { return c->m_destroyed; });
    // Destroys asked for by hooks of an unload may name objects the unload removed already.
    std::erase_if(m_destroyComponents, [](const Component* c) { return c->m_destroyed; });
    std::erase_if(m_destroyObjects, [](const SceneObject* o) { return o->m_removed; });
    for (const auto& object : m_objects)
    {
        if (!object->m_removed)
        {
            if (std::erase_if(object->m_components,
                              [](const std::unique_ptr<Component>& c) { return c->m_destroyed; }) > 0)
            {
                // The changed version makes a ComponentSlot drop its remembered answer and search
                // again.
                ++object->m_componentsVersion;
            }
        }
    }
    std::erase_if(m_objects, [](const std::unique_ptr<SceneObject>& o) { return o->m_removed; });
    // Last, so that a scene outlives the removed objects that belonged to it.
    m_retiredScenes.clear();
}

// ---- lookups --------------------------------------------------------------------------------------------

SceneObject* Engine::FindWithTag(std::string_view tag) const
{
    for (const auto& object : m_objects)
    {
        // The list keeps creation order, so the oldest match wins.
        if (IsFindable(*object) && object->CompareTag(tag))
        {
            return object.get();
        }
    }
    return nullptr;
}

void Engine::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const
{
    for (const auto& object : m_objects)
    {
        if (IsFindable(*object) && object->CompareTag(tag))
        {
            // Appends; what the caller already had in out is kept.
            out.push_back(object.get());
        }
    }
}

SceneObject* Engine::Find(std::string_view name) const
{
    const std::size_t slash = name.find('/');
    // Without a slash the name matches at any depth. With one, the first part must be a root:
    // "A/B/C" looks for a root "A" and asks it for the child "B/C".
    if (slash == std::string_view::npos)
    {
        for (const auto& object : m_objects)
        {
            if (IsFindable(*object) && object->GetName() == name)
            {
                return object.get();
            }
        }
        return nullptr;
    }
    const std::string_view rootName = name.substr(0, slash);
    for (const auto& object : m_objects)
    {
        if (!object->GetParent() && IsFindable(*object) && object->GetName() == rootName)
        {
            SceneObject* found = object->FindChild(name.substr(slash + 1));
            // When this root has no such child, the search goes on with other roots of the same
            // name.
            if (found && IsFindable(*found))
            {
                return found;
            }
        }
    }
    return nullptr;
}

// ---- scenes ---------------------------------------------------------------------------------------------

void Engine::RegisterScene(std::string name, SceneBuilder builder)
{
    std::vector<SceneBuilder> steps;
    steps.push_back(std::move(builder));
    RegisterScene(std::move(name), std::move(steps));
}

void Engine::RegisterScene(std::string name, std::vector<SceneBuilder> steps)
{
    for (SceneEntry& entry : m_sceneRegistry)
    {
        if (entry.name == name)
        {
            // A load already under way looks its steps up by name and index each time, so it goes
            // on with the new list from the index it had reached.
            entry.steps = std::move(steps);
            return;
        }
    }
    m_sceneRegistry.push_back({std::move(name), std::move(steps)});
}

const Engine::SceneEntry* Engine::FindScene(std::string_view name) const
{
    for (const SceneEntry& entry : m_sceneRegistry)
    {
        if (entry.name == name)
        {
            // Points into the registry vector, so it is valid only until another scene is
            // registered.
            return &entry;
        }
    }
    return nullptr;
}

bool Engine::IsSceneRegistered(std::string_view name) const
{
    return FindScene(name) != nullptr;
}

bool Engine::LoadScene(std::string_view name)
{
    // Checked before the earlier request is cancelled, so an unknown name leaves a pending load
    // untouched.
    if (!FindScene(name))
    {
        Log::Error("scene not registered: " + std::string(name));
        return false;
    }
    CancelPendingLoad();
    m_pendingLoad = std::make_unique<PendingLoad>();
    m_pendingLoad->name = std::string(name);
    // A new number for each request lets ProcessSceneLoads notice that a builder has replaced the
    // load it was working on.
    m_pendingLoad->serial = ++m_loadSerial;
    return true;
}

SceneLoadOperation Engine::LoadSceneAsync(std::string_view name)
{
    if (!FindScene(name))
    {
        Log::Error("scene not registered: " + std::string(name));
        return {};
    }
    CancelPendingLoad();
    m_pendingLoad = std::make_unique<PendingLoad>();
    m_pendingLoad->name = std::string(name);
    m_pendingLoad->serial = ++m_loadSerial;
    // The shared state is what marks a load as asynchronous; LoadScene leaves it null. The
    // caller's handle shares it, so it outlives the pending load.
    m_pendingLoad->state = std::make_shared<SceneLoadOperation::State>();
    m_pendingLoad->state->sceneName = std::string(name);
    return SceneLoadOperation(m_pendingLoad->state);
}

bool Engine::LoadSceneNow(std::string_view name)
{
    if (m_inFrame)
    {
        Log::Error("LoadSceneNow called during a frame; use LoadScene: " + std::string(name));
        return false;
    }
    if (!LoadScene(name))
    {
        return false;
    }
    ProcessSceneLoads();
    CompactLists();
    return true;
}

Scene& Engine::GetActiveScene()
{
    // While a scene is being built or unloaded, objects created without a parent belong to that
    // scene, not to the newest loaded one.
    if (m_buildTarget)
    {
        return *m_buildTarget;
    }
    return m_loadedScenes.empty() ? *m_persistentScene : *m_loadedScenes.back();
}

void Engine::GetLoadedScenes(std::vector<Scene*>& out) const
{
    out.push_back(m_persistentScene.get());
    for (const auto& scene : m_loadedScenes)
    {
        out.push_back(scene.get());
    }
}

void Engine::CancelPendingLoad()
{
    if (!m_pendingLoad)
    {
        return;
    }
    std::unique_ptr<PendingLoad> pending = std::move(m_pendingLoad);
    if (pending->scene)
    {
        RemoveSceneObjects(*pending->scene); // never activated: no hooks ran
        // Retired, not deleted: a builder that asked for the new load may still be running on this
        // scene.
        m_retiredScenes.push_back(std::move(pending->scene));
    }
    if (pending->state)
    {
        // A dropped load also counts as done, so code waiting on it does not wait forever. Its
        // progress stays where it was.
        pending->state->done = true;
    }
}

void Engine::BuildStep(Scene& scene, const SceneBuilder& step)
{
    Scene* previous = m_buildTarget;
    m_buildTarget = &scene;
    if (step)
    {
        step(scene);
    }
    // Restores the earlier target instead of null, so nested builds and unloads return to the
    // scene they interrupted.
    m_buildTarget = previous;
}

void Engine::ProcessSceneLoads()
{
    if (!m_pendingLoad)
    {
        return;
    }
    const std::uint64_t serial = m_pendingLoad->serial;
    if (!m_pendingLoad->scene)
    {
        m_pendingLoad->scene = std::make_unique<Scene>(*this, m_pendingLoad->name, false);
    }
    // A builder may ask for another load (which drops this one) or register scenes (which may move the
    // registry), so nothing of either is held across a step.
    const auto runStep = [&]() -> bool
    {
        const SceneEntry* entry = FindScene(m_pendingLoad->name);
        if (!entry)
        {
            CancelPendingLoad();
            return false;
        }
        if (m_pendingLoad->stepsDone >= entry->steps.size())
        {
            return false;
        }
        // The step is copied and counted before it runs, because the builder may change the
        // registry or drop this load.
        const SceneBuilder step = entry->steps[m_pendingLoad->stepsDone++];
        Scene& scene = *m_pendingLoad->scene;
        BuildStep(scene, step);
        if (m_pendingLoad && m_pendingLoad->serial == serial)
        {
            return true;
        }
        RemoveSceneObjects(scene); // what the step made after dropping its load (the scene is retired)
        return false;
    };
    const auto stepCount = [&]() -> std::size_t
    {
        const SceneEntry* entry = FindScene(m_pendingLoad->name);
        return entry ? entry->steps.size() : 0;
    };
    if (!m_pendingLoad->state)
    {
        // A synchronous load runs its remaining steps within this call and swaps in at once,
        // unless a builder replaced it.
        while (runStep())
        {
        }
        if (m_pendingLoad && m_pendingLoad->serial == serial)
        {
            SwapInPendingScene();
        }
        return;
    }
    // An asynchronous load runs one step per call, which spreads the building over frames.
    if (m_pendingLoad->stepsDone < stepCount() && !runStep())
    {
        // The load was dropped or replaced by its own step; a replacement begins at the next call.
        if (!m_pendingLoad || m_pendingLoad->serial != serial)
        {
            return;
        }
    }
    PendingLoad& pending = *m_pendingLoad;
    const std::size_t steps = stepCount();
    // Building fills the first 0.9 and the swap the rest. One of four steps gives 0.225, and a
    // scene without steps goes straight to 0.9.
    pending.state->progress =
        0.9f * (steps == 0 ? 1.0f : static_cast<float>(pending.stepsDone) / static_cast<float>(steps));
    // With allowActivation false the built scene waits at 0.9 and is looked at again on each call.
    if (pending.stepsDone >= steps && pending.state->allowActivation)
    {
        SwapInPendingScene();
    }
}

void Engine::SwapInPendingScene()
{
    // Moved out first, so a LoadScene from a hook during the swap records a new request instead of
    // cancelling this one.
    std::unique_ptr<PendingLoad> pending = std::move(m_pendingLoad);
    for (auto& scene : m_loadedScenes)
    {
        UnloadScene(*scene);
        m_retiredScenes.push_back(std::move(scene));
    }
    m_loadedScenes.clear();
    // The old scenes are already unloaded here, so their OnDestroy hooks come before the new
    // scene's OnCreate.
    ActivateScene(std::move(pending->scene));
    if (pending->state)
    {
        pending->state->progress = 1.0f;
        pending->state->done = true;
    }
}

void Engine::RemoveSceneObjects(Scene& scene)
{
    // New objects made by hooks during the removal land in the same scene (it is the build or unload
    // target), so repeat until it is empty.
    for (int round = 0; round < 1000; ++round)
    {
        m_objectScratch.clear();
        ForEachObjectOfScene(scene,
                             [&](SceneObject& object)
                             {
                                 // Only the tops of trees are collected, since DestroyObjectNow
                                 // takes the whole subtree. A child left under an already removed
                                 // parent counts as a top.
                                 if (!object.GetParent() || object.GetParent()->m_removed)
                                 {
                                     m_objectScratch.push_back(&object);
                                 }
                             });
        if (m_objectScratch.empty())
        {
            break;
        }
        // Moved to a local list because a hook may drop a pending load, which enters this method
        // again and reuses the scratch list.
        std::vector<SceneObject*> roots;
        roots.swap(m_objectScratch);
        for (SceneObject* root : roots)
        {
            if (!root->m_removed)
            {
                DestroyObjectNow(*root);
            }
        }
    }
    m_objectScratch.clear();
}

void Engine::NotifyObjectDeactivating(SceneObject& object)
{
    for (std::size_t i = 0; i < m_systems.size(); ++i)
    {
        m_systems[i]->OnObjectDeactivating(object);
    }
}

void Engine::UnloadScene(Scene& scene)
{
    for (std::size_t i = 0; i < m_systems.size(); ++i)
    {
        // Systems are told while the scene's objects are still intact.
        m_systems[i]->OnSceneUnloading(scene);
    }
    Scene* previous = m_buildTarget;
    m_buildTarget = &scene;
    scene.m_unloading = true;
    RemoveSceneObjects(scene);
    scene.m_loaded = false;
    m_buildTarget = previous;
}

void Engine::ActivateScene(std::unique_ptr<Scene> scene)
{
    Scene& s = *scene;
    // Added before its objects wake, so GetActiveScene already names this scene in their OnCreate
    // and OnEnable.
    m_loadedScenes.push_back(std::move(scene));
    s.m_loaded = true;
    std::vector<SceneObject*> roots;
    // Collected up front, because the hooks run below may create more objects.
    s.GetRootObjects(roots);
    for (SceneObject* root : roots)
    {
        root->RefreshActive();
    }
    for (std::size_t i = 0; i < m_systems.size(); ++i)
    {
        // Comes after the OnCreate and OnEnable hooks, but the components' OnStart waits for the
        // next RunPendingStarts.
        m_systems[i]->OnSceneLoaded(s);
    }
}

} // namespace pv
