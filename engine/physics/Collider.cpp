/*
 * Shared part of the colliders: registration with the PhysicsWorld and change tracking. Setters
 * only store values and mark the collider dirty; the world rebuilds the fixtures later, so until
 * then queries still see the old shape.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

namespace pv
{

Collider::~Collider()
{
    if (m_world != nullptr)
    {
        m_world->UnregisterCollider(*this);
    }
}

void Collider::SetTrigger(bool trigger)
{
    if (m_trigger != trigger)
    {
        m_trigger = trigger;
        MarkDirty();
    }
}

void Collider::SetOffset(const Vector2& offset)
{
    if (!(m_offset == offset))
    {
        m_offset = offset;
        MarkDirty();
    }
}

void Collider::SetDensity(float density)
{
    if (m_density != density)
    {
        m_density = density;
        MarkDirty();
    }
}

void Collider::SetMaterial(const PhysicsMaterial& material)
{
    m_material = material;
    MarkDirty();
}

bool Collider::OverlapPoint(const Vector2& point) const
{
    // Only the first m_fixtureCount entries are in use. With none built the loop is skipped and
    // the answer is false.
    for (int i = 0; i < m_fixtureCount; ++i)
    {
        if (m_fixtures[static_cast<std::size_t>(i)]->TestPoint({point.x, point.y}))
        {
            return true;
        }
    }
    return false;
}

void Collider::OnEnable()
{
    PhysicsWorld::Of(GetEngine()).RegisterCollider(*this);
}

void Collider::OnDisable()
{
    if (m_world != nullptr)
    {
        m_world->UnregisterCollider(*this);
    }
}

void Collider::MarkDirty()
{
    // Without a world the change is only stored.
    if (m_world != nullptr)
    {
        m_world->MarkDirty(*this);
    }
}

} // namespace pv
