#pragma once

#include "engine/physics/CapsuleDirection.h"

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <span>

namespace pv
{

/// Up to three Box2D shapes that together form one collider, already scaled and offset into the body's frame.
/// A box or polygon is one polygon, a circle one circle, a capsule a box plus two circles (Box2D 2.4 has no
/// capsule). A set may be empty when the scaled shape is too small for Box2D to hold (a polygon whose
/// points weld together); every builder clamps sizes so that Box2D's own asserts never fire.
class ShapeSet
{
public:
    /// Smallest half extent or radius a built shape gets, in world units.
    static constexpr float kMinExtent = 0.5f * b2_linearSlop;

    /// A box of full size `size` centred at `offset`; both in own units, multiplied by `scale`.
    static ShapeSet Box(b2Vec2 size, b2Vec2 offset, b2Vec2 scale);
    /// A circle of `radius` (own units) at `offset`; the radius takes the larger of |scale.x| and |scale.y|.
    static ShapeSet Circle(float radius, b2Vec2 offset, b2Vec2 scale);
    /// A capsule filling the box `size` (own units): the short side is the diameter of its caps. When the
    /// scaled long side is not longer than the short side the capsule is a single circle.
    static ShapeSet Capsule(b2Vec2 size, CapsuleDirection direction, b2Vec2 offset, b2Vec2 scale);
    /// The convex hull of `points` (own units, at most b2_maxPolygonVertices), moved by `offset`, scaled.
    /// Returns an empty set when there are too many points or the scaled hull is degenerate.
    static ShapeSet Polygon(std::span<const b2Vec2> points, b2Vec2 offset, b2Vec2 scale);

    /// Number of shapes held, 0 to 3.
    int Count() const { return m_polygonCount + m_circleCount; }
    /// Shape `index` (0 <= index < Count()); polygons come first.
    const b2Shape& Get(int index) const;

private:
    void AddPolygon(const b2PolygonShape& polygon);
    void AddCircle(b2Vec2 center, float radius);

    std::array<b2PolygonShape, 1> m_polygons{};
    std::array<b2CircleShape, 2> m_circles{};
    int m_polygonCount = 0;
    int m_circleCount = 0;
};

} // namespace pv
