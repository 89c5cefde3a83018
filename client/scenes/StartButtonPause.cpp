/*
 * Polls the gamepads each frame and turns a press of Start into Pause or Resume on the referenced
 * controller, ignoring presses while an ad covers the screen.
 */
#include "client/scenes/StartButtonPause.h"

#include "client/platform/AdServices.h"
#include "client/screens/PauseController.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

namespace
{
bool IsShown(const pv::Ref<pv::SceneObject>& screen)
{
    // An empty reference counts as not shown, as does a screen with an inactive parent.
    return screen && screen->IsActiveInHierarchy();
}
} // namespace

void StartButtonPause::OnUpdate()
{
    GameCore::PauseController* screens = pause.Get();
    const pv::Input& input = pv::InputSystem::Of(GetEngine()).GetInput();
    if (screens == nullptr || !input.GetGamepads().PressedThisFrame(pv::GamepadButton::Start) ||
        AdServices::IsCoveringScreen())
        return;
    if (screens->isResultPopedup || IsShown(screens->tobeContinuePopup) || IsShown(screens->resultPopup))
        return;
    if (screens->isPaused)
        screens->Resume();
    else
        screens->Pause();
}
