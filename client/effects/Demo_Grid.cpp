/*
 * Polls for a pointer release from both the physics step and the frame update, and turns it into a
 * directed force on the grid. The stored frame number tells the update whether a step has already
 * handled this frame.
 */
#include "client/effects/Demo_Grid.h"

#include "client/effects/WarpingGrid.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"

namespace WarpGrid
{

void Demo_Grid::OnPhysicsStep()
{
    m_lastStepFrame = GetEngine().GetClock().GetFrameCount();
    PushAtRelease();
}

void Demo_Grid::OnUpdate()
{
    // After two physics steps in one frame the push has run twice already, and the update adds no
    // third.
    if (m_lastStepFrame != GetEngine().GetClock().GetFrameCount())
        PushAtRelease();
}

void Demo_Grid::PushAtRelease()
{
    pv::Engine& engine = GetEngine();
    const pv::Input& input = pv::InputSystem::Of(engine).GetInput();
    if (!input.PointerReleasedThisFrame())
        return;
    WarpingGrid* target = grid.Get();
    const pv::Camera* camera = pv::Camera::Main(engine);
    if (target == nullptr || camera == nullptr)
        return;
    const pv::Vector2 screen = input.PointerPosition();
    const pv::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    target->ApplyDirectedForce(kReleaseForce, {world.x, world.y}, kReleaseRadius);
}

} // namespace WarpGrid
