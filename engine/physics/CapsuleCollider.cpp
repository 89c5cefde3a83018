/*
 * Turns a capsule's full size and long axis into shapes, with each setter requesting a rebuild
 * only when its value differs.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/physics/ShapeSet.h"

namespace pv
{

void CapsuleCollider::SetSize(const Vector2& size)
{
    if (!(m_size == size))
    {
        m_size = size;
        MarkDirty();
    }
}

void CapsuleCollider::SetDirection(CapsuleDirection direction)
{
    if (m_direction != direction)
    {
        m_direction = direction;
        MarkDirty();
    }
}

// Size and offset go in unscaled; ShapeSet receives the world scale separately.
ShapeSet CapsuleCollider::BuildShapes(const Vector2& scale) const
{
    return ShapeSet::Capsule({m_size.x, m_size.y}, m_direction, {GetOffset().x, GetOffset().y},
                             {scale.x, scale.y});
}

} // namespace pv
