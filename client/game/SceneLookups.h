#pragma once
// The lookups the gameplay objects make when they are created: the services on the main camera (the sound
// player, the camera shake) and the round controller on the object tagged "GameController".

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

class GameManager;

namespace SceneLookups
{
/// The component of type T on the main camera, or nullptr.
template <class T>
T* OnMainCamera(const pv::Engine& engine)
{
    const pv::Camera* camera = pv::Camera::Main(engine);
    return camera != nullptr ? camera->GetObject().GetComponent<T>() : nullptr;
}

/// Keeps `held` when it still refers to a live component, else takes the main camera's.
template <class T>
void HoldFromMainCamera(pv::Ref<T>& held, const pv::Engine& engine)
{
    if (!held)
        held = OnMainCamera<T>(engine);
}

/// The round controller of the object tagged "GameController", or nullptr.
GameManager* FindGameManager(const pv::Engine& engine);
} // namespace SceneLookups
