/*
 * Describes a box by its full size and offset, leaving scaling to ShapeSet; setting an equal size
 * requests no rebuild.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/physics/ShapeSet.h"

namespace pv
{

void BoxCollider::SetSize(const Vector2& size)
{
    if (!(m_size == size))
    {
        m_size = size;
        MarkDirty();
    }
}

ShapeSet BoxCollider::BuildShapes(const Vector2& scale) const
{
    return ShapeSet::Box({m_size.x, m_size.y}, {GetOffset().x, GetOffset().y}, {scale.x, scale.y});
}

} // namespace pv
