#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/RefTarget.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv
{

class Component;
class Engine;
class Scene;

/// An object of a scene: name, tag, layer (0-31), active flag, parent and ordered children, a transform and
/// components. Objects are created by the engine (Engine::CreateObject, Clone, scene builders) and owned by
/// it; refer to them across frames only through Ref<SceneObject>.
///
/// Taking a child out of a children list that is being walked (ForEachChild, or the engine's own walks
/// while hooks run) is deferred until the walk ends; appending is safe. Destroy is always deferred to the
/// end of the frame.
class SceneObject : public RefTarget
{
public:
    ~SceneObject() override;

    /// The engine that owns the object.
    Engine& GetEngine() const { return *m_engine; }
    /// The scene the object belongs to (its root's scene).
    Scene& GetScene() const { return *m_scene; }
    /// A weak handle to this object.
    Ref<SceneObject> GetRef() { return Ref<SceneObject>(this); }

    /// Name (compared exactly).
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    /// Tag ("Untagged" by default; compared exactly and case-sensitively).
    const std::string& GetTag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    /// True when the tag equals the text exactly.
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    /// Physics layer 0-31 (0 by default).
    int GetLayer() const { return m_layer; }
    /// Sets the layer; values outside 0-31 are clamped.
    void SetLayer(int layer);

    /// The object's own active flag.
    bool IsActiveSelf() const { return m_activeSelf; }
    /// Active itself, all its ancestors active, its scene loaded and not under construction.
    bool IsActiveInHierarchy() const { return m_activeInHierarchy; }
    /// Activates or deactivates the object. Deactivating ends the tweens of its newly inactive subtree
    /// (see TweenManager), runs the disable hooks of that subtree at once and stops every sequence of those
    /// components; activating runs creation (first time), enable hooks, and queues start hooks.
    void SetActive(bool active);

    /// The transform.
    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }

    /// Parent, or nullptr for a root object.
    SceneObject* GetParent() const { return m_parent; }
    /// Re-parents the object (nullptr: make it a root of the parent's scene, or its own scene). With
    /// keepWorld the world position, rotation and scale are kept; otherwise the local values are. A parent
    /// inside the object's own subtree is refused with a log line.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    /// Number of children.
    std::size_t GetChildCount() const { return m_children.size(); }
    /// The child at index (in order); index must be < GetChildCount().
    SceneObject& GetChild(std::size_t index) const { return *m_children[index]; }
    /// Position among its parent's children (or 0 for a root).
    std::size_t GetSiblingIndex() const;
    /// Moves the object to a position among its parent's children (clamped; the last child draws on top).
    /// Ignored for a root or while the parent's children are being walked.
    void SetSiblingIndex(std::size_t index);
    /// Creates a new child object (active, at the parent's origin, appended after the other children).
    SceneObject& CreateChild(std::string name);
    /// First direct child with the name (inactive ones too), or nullptr; a path "a/b" walks down levels.
    SceneObject* FindChild(std::string_view path) const;
    /// The root of this object's hierarchy (itself when it has no parent).
    SceneObject& GetRoot();
    /// Calls fn(SceneObject&) for each direct child in order (children appended meanwhile included);
    /// re-parenting a child away during the walk takes effect when the walk ends.
    template <class Fn>
    void ForEachChild(Fn&& fn)
    {
        ++m_walkDepth;
        for (std::size_t i = 0; i < m_children.size(); ++i)
        {
            fn(*m_children[i]);
        }
        EndWalk();
    }

    /// Adds a component constructed from args. Its creation and enable hooks run at once when the object
    /// is active in the hierarchy, otherwise when it first becomes active.
    template <class T, class... Args>
    requires std::derived_from<T, Component> T& AddComponent(Args&&... args)
    {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    /// First component of type T (or derived) that is not being destroyed, or nullptr.
    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : m_components)
        {
            if (T* t = dynamic_cast<T*>(c.get()); t && !IsComponentDestroying(*c))
            {
                return t;
            }
        }
        return nullptr;
    }
    /// Appends every component of type T to out.
    template <class T>
    void GetComponents(std::vector<T*>& out) const
    {
        for (const auto& c : m_components)
        {
            if (T* t = dynamic_cast<T*>(c.get()); t && !IsComponentDestroying(*c))
            {
                out.push_back(t);
            }
        }
    }
    /// First T on this object or its descendants (depth first, in child order); inactive objects are
    /// skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !m_activeInHierarchy)
        {
            return nullptr;
        }
        if (T* t = GetComponent<T>())
        {
            return t;
        }
        for (const SceneObject* child : m_children)
        {
            if (T* t = child->GetComponentInChildren<T>(includeInactive))
            {
                return t;
            }
        }
        return nullptr;
    }
    /// Appends every T of this object and its descendants (depth first) to out.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const
    {
        if (!includeInactive && !m_activeInHierarchy)
        {
            return;
        }
        GetComponents<T>(out);
        for (const SceneObject* child : m_children)
        {
            child->GetComponentsInChildren<T>(out, includeInactive);
        }
    }
    /// First T on this object or its ancestors, or nullptr.
    template <class T>
    T* GetComponentInParent() const
    {
        for (const SceneObject* o = this; o; o = o->m_parent)
        {
            if (T* t = o->GetComponent<T>())
            {
                return t;
            }
        }
        return nullptr;
    }
    /// Number of components (including ones being destroyed).
    std::size_t GetComponentCount() const { return m_components.size(); }
    /// Changes whenever a component is added to the object or removed from it, so a lookup remembered with
    /// it (ComponentSlot) is known to hold until the next change.
    std::uint32_t GetComponentsVersion() const { return m_componentsVersion; }
    /// The component at index.
    Component& GetComponentAt(std::size_t index) const { return *m_components[index]; }

    /// Destroys the object and its subtree at the end of the frame (disable and destroy hooks then).
    void Destroy();
    /// True from Destroy (of it or an ancestor) until the flush removes it.
    bool IsDestroying() const;
    /// Keeps the object's root alive across scene loads (moves it to the persistent scene).
    void SurviveSceneLoads();

private:
    friend class Engine;
    friend class Component;
    friend class ComponentSlot;
    SceneObject(Engine& engine, Scene& scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    static bool IsComponentDestroying(const Component& component);
    void EndWalk();
    void RefreshActive(); // recomputes the hierarchy flag of this subtree and runs hooks
    void ApplyParent(SceneObject* parent, bool keepWorld);
    bool ComputeActiveInHierarchy() const;
    void SetSceneRecursive(Scene& scene);

    Engine* m_engine;
    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_underConstruction = false; // built by a template or scene builder: hooks wait until done
    bool m_destroyQueued = false;
    bool m_removed = false; // destroyed by the flush (or an unload); awaiting deletion
    int m_walkDepth = 0;
    std::uint32_t m_tweenCount = 0; // live tweens naming this object (kept by TweenManager)
    std::uint32_t m_componentsVersion = 0;
    SceneObject* m_parent = nullptr;
    std::vector<SceneObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    Transform m_transform{*this};
    struct DeferredParent
    {
        Ref<SceneObject> child;
        Ref<SceneObject> parent;
        bool toRoot;
        bool keepWorld;
    };
    std::vector<DeferredParent> m_deferredParents;
    friend class Transform;
    friend class TweenManager;
};

} // namespace pv
