#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <cstdint>

namespace pv
{

/// Remembers what SceneObject::GetComponent<T>() found on one object and answers the same until the object's
/// components change (a component added or removed) or the one found starts being destroyed, so a lookup made
/// every frame costs a comparison instead of a walk over the object's components. A slot serves one object
/// and one type T. Main thread only.
class ComponentSlot
{
public:
    /// The first component of type T on `object` that is not being destroyed, or nullptr: what
    /// object.GetComponent<T>() returns now.
    template <class T>
    T* Get(const SceneObject& object)
    {
        Component* held = m_found.Get();
        const bool stale = m_object != &object || m_version != object.GetComponentsVersion() ||
                           (m_hadOne && (held == nullptr || SceneObject::IsComponentDestroying(*held)));
        if (stale)
        {
            T* found = object.GetComponent<T>();
            held = found;
            m_found = held;
            m_hadOne = held != nullptr;
            m_object = &object;
            m_version = object.GetComponentsVersion();
        }
        return static_cast<T*>(held);
    }

private:
    Ref<Component> m_found;
    const SceneObject* m_object = nullptr;
    std::uint32_t m_version = 0;
    bool m_hadOne = false;
};

} // namespace pv
