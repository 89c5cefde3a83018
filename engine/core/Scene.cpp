/*
 * Answers questions about a scene by filtering the engine's objects, since the scene keeps no
 * object list of its own. A root is simply an object without a parent, so the results follow
 * reparenting with nothing to update here.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"

namespace pv
{

SceneObject& Scene::CreateObject(std::string name)
{
    return m_engine->NewObject(*this, std::move(name));
}

void Scene::GetRootObjects(std::vector<SceneObject*>& out) const
{
    m_engine->ForEachObjectOfScene(*this,
                                   [&](SceneObject& object)
                                   {
                                       if (!object.GetParent())
                                       {
                                           out.push_back(&object);
                                       }
                                   });
}

SceneObject* Scene::FindRootObject(std::string_view name) const
{
    SceneObject* found = nullptr;
    m_engine->ForEachObjectOfScene(*this,
                                   [&](SceneObject& object)
                                   {
                                       // The visitor cannot stop the walk, so the null test keeps
                                       // the first match while the remaining objects are still
                                       // visited.
                                       if (found == nullptr && !object.GetParent() &&
                                           object.GetName() == name)
                                       {
                                           found = &object;
                                       }
                                   });
    return found;
}

} // namespace pv
