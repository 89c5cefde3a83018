#pragma once

#include "client/core/TypeName.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

/// Reaches the one component of type T in the loaded scenes. The instance is kept as a weak handle and
/// looked up again once its object has been destroyed (for example by a scene change). Itself a component
/// type with no behaviour; T does not derive from it. Main thread only.
template <typename T>
class CSingletonScene : public pv::Component
{
public:
    /// The kept T, or the first active T found in the loaded scenes, or nullptr; never creates anything.
    static T* Instance()
    {
        if (!instance)
            instance = Find();
        return instance.Get();
    }

    /// Like Instance(), but when no T is found, creates a root object named after T's type name with a T
    /// component and keeps that. nullptr only when no engine runs.
    static T* newInstance()
    {
        if (T* found = Instance())
            return found;
        pv::Engine* engine = pv::Engine::Current();
        if (!engine)
            return nullptr;
        instance = &engine->CreateObject(TypeNameOf<T>()).template AddComponent<T>();
        return instance.Get();
    }

private:
    static T* Find()
    {
        const pv::Engine* engine = pv::Engine::Current();
        return engine ? engine->FindObjectOfType<T>() : nullptr;
    }

    static inline pv::Ref<T> instance;
};
