#pragma once

#include "engine/physics/CapsuleDirection.h"
#include "engine/physics/Collider.h"

namespace pv
{

/// A capsule filling a box: a rectangle with two half-disc caps on the long axis. Built from one box and
/// two circles, so contacts with its round ends are exact.
class CapsuleCollider : public Collider
{
public:
    /// A capsule of full size `size` (own units, (0.5, 1) by default) along `direction`.
    explicit CapsuleCollider(const Vector2& size = {0.5f, 1.0f},
                             CapsuleDirection direction = CapsuleDirection::Vertical)
        : m_size(size), m_direction(direction)
    {
    }

    /// Full width and height in own units, caps included (the width is the x size whatever the direction).
    const Vector2& GetSize() const { return m_size; }
    void SetSize(const Vector2& size);
    /// Which axis is the long one.
    CapsuleDirection GetDirection() const { return m_direction; }
    void SetDirection(CapsuleDirection direction);

protected:
    ShapeSet BuildShapes(const Vector2& scale) const override;

private:
    Vector2 m_size;
    CapsuleDirection m_direction;
};

} // namespace pv
