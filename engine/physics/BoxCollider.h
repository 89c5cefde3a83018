#pragma once

#include "engine/physics/Collider.h"

namespace pv
{

/// An axis-aligned box in the object's frame.
class BoxCollider : public Collider
{
public:
    /// A box of full size `size` (own units, (1, 1) by default).
    explicit BoxCollider(const Vector2& size = {1.0f, 1.0f}) : m_size(size) {}

    /// Full width and height in own units.
    const Vector2& GetSize() const { return m_size; }
    void SetSize(const Vector2& size);

protected:
    ShapeSet BuildShapes(const Vector2& scale) const override;

private:
    Vector2 m_size;
};

} // namespace pv
