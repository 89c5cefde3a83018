/*
 * Turns held keys or a controller axis into one injected touch that goes down, moves and lifts.
 * Each update reads the direction, places the finger at the bar on the first held frame, slides it
 * in world units and injects its screen position. m_down remembers whether the finger is down and
 * so picks between down and move.
 */
#include "client/game/DesktopBarKeys.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"

#include <algorithm>

namespace
{
pv::Input& InputOf(pv::Engine& engine)
{
    return pv::InputSystem::Of(engine).GetInput();
}
} // namespace

float DesktopBarKeys::HeldDirection(bool& anyHeld) const
{
    const pv::Input& input = InputOf(GetEngine());
    const bool left = input.IsKeyDown(SDLK_LEFT) || input.IsKeyDown(SDLK_a);
    const bool right = input.IsKeyDown(SDLK_RIGHT) || input.IsKeyDown(SDLK_d);
    // The controller steers only while the game clock runs; otherwise its d-pad is moving between buttons.
    const bool running = GetEngine().GetClock().GetTimeScale() != 0.0f;
    const float pad = running ? input.GetGamepads().HorizontalAxis() : 0.0f;
    anyHeld = left || right || pad != 0.0f;
    // Left and right together cancel to 0 and leave the pad to decide. anyHeld stays true, so with
    // the pad at rest the finger stays down and still.
    const int keys = (right ? 1 : 0) - (left ? 1 : 0);
    return keys != 0 ? static_cast<float>(keys) : pad;
}

void DesktopBarKeys::ShareController() const
{
    pv::UISystem::Of(GetEngine()).SetNavigationEnabled(GetEngine().GetClock().GetTimeScale() == 0.0f);
}

void DesktopBarKeys::OnUpdate()
{
    // Runs before the early return, so navigation follows the clock even without a camera or bar.
    ShareController();
    const pv::Camera* camera = pv::Camera::Main(GetEngine());
    const pv::SceneObject* bar = swipeBar.Get();
    if (camera == nullptr || bar == nullptr)
        return;
    bool held = false;
    const float direction = HeldDirection(held);
    if (!held)
    {
        Lift();
        return;
    }
    const float halfWidth = camera->GetView().ViewWidth() * 0.5f;
    const float centreX = camera->GetTransform().GetPosition().x;
    if (!m_down)
    {
        const pv::Vector3 at = bar->GetTransform().GetPosition();
        m_worldX = at.x;
        // Keeps the finger at least half a unit below the camera's centre: with the camera at 0, a
        // bar at -3 gives -3 and a bar at 1 gives -0.5.
        m_worldY = std::min(at.y, camera->GetTransform().GetPosition().y - 0.5f);
    }
    // Real time keeps the slide speed the same while the game is slowed: 0.1 seconds at full push
    // is 0.65 units.
    m_worldX += direction * kSlideSpeed * GetEngine().GetClock().GetRealDeltaTime();
    m_worldX = std::clamp(m_worldX, centreX - halfWidth, centreX + halfWidth);
    const pv::Vector3 screen = camera->WorldToScreenPoint({m_worldX, m_worldY, 0.0f});
    pv::Input& input = InputOf(GetEngine());
    if (!m_down)
        input.InjectTouchDown({screen.x, screen.y}, kFingerId);
    else
        input.InjectTouchMove({screen.x, screen.y}, kFingerId);
    m_down = true;
}

void DesktopBarKeys::Lift()
{
    if (!m_down)
        return;
    m_down = false;
    const pv::Camera* camera = pv::Camera::Main(GetEngine());
    if (camera == nullptr)
    {
        // Without a camera there is no screen position to lift at, so the touch is cancelled.
        InputOf(GetEngine()).InjectTouchCancel(kFingerId);
        return;
    }
    const pv::Vector3 screen = camera->WorldToScreenPoint({m_worldX, m_worldY, 0.0f});
    InputOf(GetEngine()).InjectTouchUp({screen.x, screen.y}, kFingerId);
}

void DesktopBarKeys::OnDisable()
{
    // Updates stop here, so a finger still down would stay down, and navigation could stay
    // switched off.
    Lift();
    pv::UISystem::Of(GetEngine()).SetNavigationEnabled(true);
}
