#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pv
{

class Engine;
class SceneObject;

/// A loaded (or loading) scene. Objects belong to exactly one scene; the persistent scene holds the
/// objects that survive scene loads. Scenes are owned by the engine.
class Scene
{
public:
    Scene(Engine& engine, std::string name, bool persistent)
        : m_engine(&engine), m_name(std::move(name)), m_persistent(persistent)
    {
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The registered name ("Persistent" for the scene of survivors).
    const std::string& GetName() const { return m_name; }
    /// True once activated (its objects take part in the frame and in lookups).
    bool IsLoaded() const { return m_loaded; }
    /// True for the scene of survivor objects.
    bool IsPersistent() const { return m_persistent; }
    /// The engine.
    Engine& GetEngine() const { return *m_engine; }

    /// Creates a root object in this scene (active, at the origin). While the scene is being built, its
    /// hooks wait until the scene is activated.
    SceneObject& CreateObject(std::string name);
    /// Appends the scene's root objects (in creation order) to out.
    void GetRootObjects(std::vector<SceneObject*>& out) const;
    /// The first root object of this scene with the name, active or not; null when there is none.
    SceneObject* FindRootObject(std::string_view name) const;

private:
    friend class Engine;
    friend class SceneObject;
    Engine* m_engine;
    std::string m_name;
    bool m_persistent;
    bool m_loaded = false;
    bool m_unloading = false;
};

} // namespace pv
