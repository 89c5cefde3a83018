/*
 * Supplies the view that maps between world and screen, and keeps the camera registered with the
 * render system while it is enabled. The view is built afresh on each call, so conversions follow
 * the object's current position and the current output size.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace pv
{

Camera* Camera::Main(const Engine& engine)
{
    if (const RenderSystem* system = engine.GetSystem<RenderSystem>())
    {
        return system->GetMainCamera();
    }
    // Without a render system there is no registration to consult, so this takes a camera found by
    // type, without checking IsMain.
    return engine.FindObjectOfType<Camera>();
}

void Camera::SetViewHeight(float worldUnits)
{
    // The projection divides by the view height, so it must stay above zero.
    if (worldUnits > 0.0f)
    {
        m_viewHeight = worldUnits;
    }
}

CameraView Camera::GetView() const
{
    CameraView view;
    const Vector3 p = GetTransform().GetPosition();
    view.position = {p.x, p.y};
    view.viewHeight = m_viewHeight;
    // Without a render system the view keeps CameraView's default size.
    if (const RenderSystem* system = GetEngine().GetSystem<RenderSystem>())
    {
        view.screenWidth = system->GetScreenWidth();
        view.screenHeight = system->GetScreenHeight();
    }
    return view;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const
{
    const Vector2 w = GetView().ScreenToWorld({screen.x, screen.y});
    return {w.x, w.y, screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const
{
    const Vector2 s = GetView().WorldToScreen({world.x, world.y});
    return {s.x, s.y, world.z};
}

void Camera::OnEnable()
{
    if (RenderSystem* system = GetEngine().GetSystem<RenderSystem>())
    {
        system->Register(*this);
    }
}

void Camera::OnDisable()
{
    if (RenderSystem* system = GetEngine().GetSystem<RenderSystem>())
    {
        system->Unregister(*this);
    }
}

} // namespace pv
