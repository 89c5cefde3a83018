/*
 * Keeps the tree of scene objects consistent: who is whose child, which scene each belongs to, and
 * whether each is active once its ancestors are counted. The active state is cached per object,
 * and RefreshActive carries a change from an object through its components to its children. Hooks
 * run during that walk and may call back in, so m_walkDepth marks a children list in use and
 * SetParent queues removals from it. EndWalk replays the queue when the outermost walk ends.
 * Destruction is only flagged here and handed to the engine.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TweenManager.h"

#include <algorithm>

namespace pv
{

SceneObject::SceneObject(Engine& engine, Scene& scene, std::string name)
    : m_engine(&engine), m_scene(&scene), m_name(std::move(name))
{
    m_transform.Touch();
}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer)
{
    // Out-of-range layers are pulled to the nearest end: -1 becomes 0 and 40 becomes 31.
    m_layer = std::clamp(layer, 0, 31);
}

// ---- activation -----------------------------------------------------------------------------------------

bool SceneObject::ComputeActiveInHierarchy() const
{
    if (!m_activeSelf || m_underConstruction || m_removed)
    {
        return false;
    }
    // Only the parent's cached flag is read, so a parent must be updated before its children. A
    // root has no parent and follows its scene instead.
    return m_parent ? m_parent->m_activeInHierarchy : (m_scene->IsLoaded() && !m_scene->m_unloading);
}

// Changes only the object's own switch. Under an inactive parent the combined state stays false,
// so RefreshActive returns early and no hooks run.
void SceneObject::SetActive(bool active)
{
    if (m_activeSelf == active)
    {
        return;
    }
    m_activeSelf = active;
    RefreshActive();
}

// Recomputes the cached state and, only if it changed, tells the components and then the children.
// An unchanged result ends the descent, since the children depend on nothing else above them.
void SceneObject::RefreshActive()
{
    const bool now = ComputeActiveInHierarchy();
    if (now == m_activeInHierarchy)
    {
        return;
    }
    // Stored before any hook runs, so that hooks and children see the new state and a nested call
    // can be noticed by comparing with now.
    m_activeInHierarchy = now;
    if (!now)
    {
        m_engine->NotifyObjectDeactivating(*this);
        if (m_activeInHierarchy != now)
        {
            return; // a system's handler reactivated the object; that call has done the rest
        }
        m_engine->GetTweens().EndTweensOfDeactivated(*this);
    }
    // Hooks may add components (appended, and handled by Attach) or change the hierarchy (deferred by the
    // walk).
    for (std::size_t i = 0; i < m_components.size(); ++i)
    {
        if (m_activeInHierarchy != now)
        {
            break; // a hook flipped the state again; that call has done the rest
        }
        Component& c = *m_components[i];
        if (now)
        {
            m_engine->ActivateComponent(c);
        }
        else
        {
            m_engine->DeactivateComponent(c, true);
        }
    }
    // While this is above zero, SetParent postpones taking children out, which would shift the
    // list and make the index loop skip one. It is a count because a hook can start another walk
    // of the same list.
    ++m_walkDepth;
    for (std::size_t i = 0; i < m_children.size(); ++i)
    {
        m_children[i]->RefreshActive();
    }
    EndWalk();
}

// ---- hierarchy ------------------------------------------------------------------------------------------

std::size_t SceneObject::GetSiblingIndex() const
{
    if (!m_parent)
    {
        return 0;
    }
    const auto& siblings = m_parent->m_children;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void SceneObject::SetSiblingIndex(std::size_t index)
{
    // Roots have no sibling list here, and during a walk of the parent's list the request is
    // dropped, not queued.
    if (!m_parent || m_parent->m_walkDepth > 0)
    {
        return;
    }
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // The index counts positions after the removal. Moving A to 1 in A, B, C leaves B, C and then
    // gives B, A, C; an index of 9 is cut to 2 and puts A last.
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

SceneObject& SceneObject::GetRoot()
{
    SceneObject* o = this;
    while (o->m_parent)
    {
        o = o->m_parent;
    }
    return *o;
}

// Follows one name per level: "a/b" looks for "a" here, then "b" below it. Among children of equal
// name only the first not removed is entered, with no return to try the others. An empty path
// gives null, and a trailing slash is ignored.
SceneObject* SceneObject::FindChild(std::string_view path) const
{
    const SceneObject* current = this;
    while (!path.empty())
    {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const SceneObject* child : current->m_children)
        {
            if (child->m_name == part && !child->m_removed)
            {
                next = child;
                break;
            }
        }
        if (!next)
        {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return current == this ? nullptr : const_cast<SceneObject*>(current);
}

SceneObject& SceneObject::CreateChild(std::string name)
{
    SceneObject& child = m_engine->NewObject(*m_scene, std::move(name));
    // With keepWorld false the child's local values are left alone and so apply relative to this
    // object.
    child.SetParent(this, false);
    return child;
}

// Descends the whole subtree, because each object stores its own scene pointer.
void SceneObject::SetSceneRecursive(Scene& scene)
{
    m_scene = &scene;
    for (SceneObject* child : m_children)
    {
        child->SetSceneRecursive(scene);
    }
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld)
{
    if (parent == m_parent || m_removed)
    {
        return;
    }
    // Climbs from the new parent to its root. Meeting this object, or starting at it, means the
    // link would close a loop and the climbs to the root would never end. A null parent skips the
    // test.
    for (const SceneObject* p = parent; p; p = p->m_parent)
    {
        if (p == this)
        {
            Log::Error("SetParent refused: \"" + parent->m_name + "\" is inside the subtree of \"" + m_name +
                       "\"");
            return;
        }
    }
    // Taking a child out of a children list that is being walked is deferred until the walk ends
    // (appending to a walked list is safe: walks go by index).
    if (m_parent && m_parent->m_walkDepth > 0)
    {
        // Weak handles are stored because either object may be gone by the replay. The third field
        // records that null was asked for, which a dead parent's handle would otherwise look like.
        m_parent->m_deferredParents.push_back(
            {Ref<SceneObject>(this), Ref<SceneObject>(parent), parent == nullptr, keepWorld});
        return;
    }
    ApplyParent(parent, keepWorld);
}

void SceneObject::ApplyParent(SceneObject* parent, bool keepWorld)
{
    // Read before the links change, so the values describe the object's place under the old
    // parent.
    const Vector3 worldPosition = m_transform.GetPosition();
    const float worldRotation = m_transform.GetRotation();
    const Vector3 worldScale = m_transform.GetLossyScale();
    if (m_parent)
    {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    m_parent = parent;
    if (parent)
    {
        parent->m_children.push_back(this);
        if (parent->m_scene != m_scene)
        {
            SetSceneRecursive(*parent->m_scene);
        }
    }
    if (keepWorld && parent)
    {
        const Transform& pt = parent->GetTransform();
        const Vector3 ps = pt.GetLossyScale();
        // A parent scale of 0 cannot be divided out, so that axis gets 0. Otherwise a world scale
        // of 6 under a parent scale of 2 becomes a local 3.
        const auto safe = [](float v, float by) { return by != 0.0f ? v / by : 0.0f; };
        m_transform.SetLocal(pt.InverseTransformPoint(worldPosition), worldRotation - pt.GetRotation(),
                             {safe(worldScale.x, ps.x), safe(worldScale.y, ps.y), safe(worldScale.z, ps.z)});
    }
    else if (keepWorld)
    {
        m_transform.SetLocal(worldPosition, worldRotation, worldScale);
    }
    else
    {
        m_transform.Touch();
    }
    // Comes last, since the result depends on the new parent and scene.
    RefreshActive();
}

void SceneObject::EndWalk()
{
    if (--m_walkDepth > 0 || m_deferredParents.empty())
    {
        return;
    }
    // The queue is moved out first, because SetParent can run hooks that start new walks and add
    // entries while this loop iterates.
    std::vector<DeferredParent> pending;
    pending.swap(m_deferredParents);
    for (const DeferredParent& d : pending)
    {
        SceneObject* child = d.child.Get();
        SceneObject* parent = d.parent.Get();
        if (child && (d.toRoot || parent))
        {
            // Goes through SetParent again, so the loop test and the walk test are applied to the
            // tree as it is now.
            child->SetParent(parent, d.keepWorld);
        }
    }
}

// ---- components -----------------------------------------------------------------------------------------

void SceneObject::Attach(std::unique_ptr<Component> component)
{
    // The reference stays good after the move, as ownership passes to the list but the component
    // itself does not move in memory.
    Component& c = *component;
    c.m_object = this;
    m_components.push_back(std::move(component));
    ++m_componentsVersion;
    m_engine->AttachComponent(c);
}

bool SceneObject::IsComponentDestroying(const Component& component)
{
    return component.m_destroyQueued || component.m_destroyed;
}

// ---- lifetime -------------------------------------------------------------------------------------------

void SceneObject::Destroy()
{
    if (m_destroyQueued || m_removed)
    {
        return;
    }
    // Set before queuing, so a repeated Destroy returns early and the object is queued once.
    m_destroyQueued = true;
    m_engine->QueueDestroy(*this);
}

bool SceneObject::IsDestroying() const
{
    // An object also counts as being destroyed when an ancestor is, so the climb goes up to the
    // root.
    for (const SceneObject* o = this; o; o = o->m_parent)
    {
        if (o->m_destroyQueued || o->m_removed)
        {
            return true;
        }
    }
    return false;
}

void SceneObject::SurviveSceneLoads()
{
    // The whole tree moves, not just this object, because parent and child must share a scene. The
    // refresh is needed as a root's active state depends on its scene.
    SceneObject& root = GetRoot();
    Scene& persistent = m_engine->GetPersistentScene();
    if (root.m_scene != &persistent)
    {
        root.SetSceneRecursive(persistent);
        root.RefreshActive();
    }
}

} // namespace pv
