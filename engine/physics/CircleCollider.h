#pragma once

#include "engine/physics/Collider.h"

namespace pv
{

/// A circle; under a non-uniform scale the radius follows the larger axis.
class CircleCollider : public Collider
{
public:
    /// A circle of `radius` (own units, 0.5 by default).
    explicit CircleCollider(float radius = 0.5f) : m_radius(radius) {}

    /// Radius in own units.
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius);

protected:
    ShapeSet BuildShapes(const Vector2& scale) const override;

private:
    float m_radius;
};

} // namespace pv
