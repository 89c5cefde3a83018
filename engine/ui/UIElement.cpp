/*
 * Works out an element's design rectangle from its transform, size and pivot.
 */
#include "engine/ui/UIElement.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace pv
{

DesignRect UIElement::GetDesignRect() const
{
    const Transform& transform = GetTransform();
    const Vector3 position = transform.GetPosition();
    const Vector3 scale = transform.GetLossyScale();
    // The absolute value keeps the size from going negative under a mirrored scale: 100 at scale
    // -2 gives 200.
    const float w = m_size.x * std::abs(scale.x);
    const float h = m_size.y * std::abs(scale.y);
    return {position.x - m_pivot.x * w, position.y - m_pivot.y * h, w, h};
}

} // namespace pv
