#pragma once

#include "client/core/TypeName.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace GameCore
{
/// Base class of a scene component T (class T : public GameCore::Singleton<T>) reached as T::Instance():
/// the kept instance, else the first T of the loaded scenes, else a new root object named after T's type
/// name with a T component. Once the application is quitting (applicationIsQuitting, also set when the engine
/// has been asked to quit) Instance() gives nullptr so that nothing is created during shutdown.
template <typename T>
class Singleton : public pv::Component
{
public:
    /// The instance (found or created), or nullptr while quitting or without an engine.
    static T* Instance()
    {
        pv::Engine* engine = pv::Engine::Current();
        if (engine && engine->IsQuitRequested())
            applicationIsQuitting = true;
        if (applicationIsQuitting || !engine)
            return nullptr;
        if (!_instance)
        {
            _instance = engine->FindObjectOfType<T>();
            if (!_instance)
                _instance = &engine->CreateObject(TypeNameOf<T>()).template AddComponent<T>();
        }
        return _instance.Get();
    }

    /// True while a live instance is held.
    static bool HasInstance() { return static_cast<bool>(_instance); }
    /// True when no live instance is held (none yet, or its object was destroyed).
    static bool IsDestroyed() { return !HasInstance(); }

    /// Set once the application quits; Instance() then gives nullptr.
    static inline bool applicationIsQuitting = false;

protected:
    Singleton() = default;

private:
    static inline pv::Ref<T> _instance;
};
} // namespace GameCore
