#include "engine/render/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace pv
{

void Renderer::OnEnable()
{
    m_visible = false; // a renderer that becomes active starts not visible
    if (RenderSystem* system = GetEngine().GetSystem<RenderSystem>())
    {
        system->Register(*this);
    }
}

void Renderer::OnDisable()
{
    // Leaving the active hierarchy while seen counts as becoming invisible.
    SetVisible(false);
    if (m_system != nullptr)
    {
        m_system->Unregister(*this);
    }
}

void Renderer::GetDrawPose(Vector2& position, float& rotationDegrees) const
{
    if (m_system != nullptr)
    {
        m_system->GetDrawPose(GetObject(), m_poseSlot, position, rotationDegrees);
        return;
    }
    const Vector3 p = GetTransform().GetPosition();
    position = {p.x, p.y};
    rotationDegrees = GetTransform().GetRotation();
}

void Renderer::GetDrawPlacement(Vector2& position, float& rotationDegrees, Vector2& scale) const
{
    Vector3 worldPosition;
    float worldRotation = 0.0f;
    Vector3 worldScale;
    GetTransform().GetWorld(worldPosition, worldRotation, worldScale);
    scale = {worldScale.x, worldScale.y};
    if (m_system != nullptr && m_system->GetSourcedPose(GetObject(), m_poseSlot, position, rotationDegrees))
    {
        return;
    }
    position = {worldPosition.x, worldPosition.y};
    rotationDegrees = worldRotation;
}

Vector2 Renderer::GetWorldScale2D() const
{
    const Vector3 s = GetTransform().GetLossyScale();
    return {s.x, s.y};
}

void Renderer::SetVisible(bool visible)
{
    if (visible == m_visible)
    {
        return;
    }
    m_visible = visible;
    SceneObject& object = GetObject();
    // Index loop: a handler may add components to the object.
    for (std::size_t i = 0; i < object.GetComponentCount(); ++i)
    {
        Component& component = object.GetComponentAt(i);
        if (!component.IsEnabled())
        {
            continue; // components being destroyed still hear it: their object is still valid this frame
        }
        if (visible)
        {
            component.OnBecameVisible();
        }
        else
        {
            component.OnBecameInvisible();
        }
        if (m_visible != visible)
        {
            return; // a handler changed the state again (e.g. deactivated the object); stop this round
        }
    }
}

} // namespace pv
