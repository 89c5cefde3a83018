/*
 * Builds a circle from its unscaled radius and offset plus the world scale; setting an equal
 * radius requests no rebuild.
 */
#include "engine/physics/CircleCollider.h"

#include "engine/physics/ShapeSet.h"

namespace pv
{

void CircleCollider::SetRadius(float radius)
{
    if (m_radius != radius)
    {
        m_radius = radius;
        MarkDirty();
    }
}

ShapeSet CircleCollider::BuildShapes(const Vector2& scale) const
{
    return ShapeSet::Circle(m_radius, {GetOffset().x, GetOffset().y}, {scale.x, scale.y});
}

} // namespace pv
