/*
 * Polls the back key every frame, doing nothing while no action is set or the engine has no input
 * system.
 */
#include "client/screens/BackKeyAction.h"

#include "client/platform/AdServices.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

void BackKeyAction::OnUpdate()
{
    const pv::InputSystem* input = GetEngine().GetSystem<pv::InputSystem>();
    if (action && input != nullptr && input->GetInput().ScreenBackPressed() &&
        !AdServices::IsCoveringScreen())
        action();
}
