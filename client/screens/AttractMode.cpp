/*
 * Adds up real time without input and, at the limit, starts a demo game if the lobby's main screen
 * is showing.
 */
#include "client/screens/AttractMode.h"

#include "client/core/CScene.h"
#include "client/game/AutoPlayer.h"
#include "client/screens/MenuController.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

void AttractMode::OnUpdate()
{
    const pv::Input& input = pv::InputSystem::Of(GetEngine()).GetInput();
    if (input.RawTouchCount() > 0 || !input.KeysThisFrame().empty() ||
        input.GetGamepads().AnyPressedThisFrame())
    {
        idle = 0.0f;
        return;
    }
    // Time also counts while the main screen is hidden, since only input resets it.
    idle += GetEngine().GetClock().GetRealDeltaTime();
    const GameCore::MenuController* menu = lobby.Get();
    if (idle >= kIdleSeconds && menu != nullptr && menu->IsMainScreenShown())
        StartDemo();
}

void AttractMode::StartDemo()
{
    idle = 0.0f;
    // Both flags are set before the scene load is requested, so the new scene can already read
    // them.
    AutoPlayer::requested = true;
    AutoPlayer::attract = true;
    CScene::Load("ChallengeMode", "mode", "Challenge");
}
