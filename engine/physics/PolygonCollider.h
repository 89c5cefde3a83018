#pragma once

#include "engine/physics/Collider.h"

#include <vector>

namespace pv
{

/// A convex polygon of 3 to 8 points in the object's frame (the convex hull of the points is used). Other
/// point counts are logged when set and put no shape in the world; neither does a polygon that the world
/// scale shrinks to nothing (until it grows again).
class PolygonCollider : public Collider
{
public:
    /// Maximum number of points.
    static constexpr int kMaxPoints = 8;

    /// A polygon through `points` (own units); by default the unit square centred on the origin.
    explicit PolygonCollider(std::vector<Vector2> points = {
                                 {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});

    /// The points in own units.
    const std::vector<Vector2>& GetPoints() const { return m_points; }
    void SetPoints(std::vector<Vector2> points);

protected:
    ShapeSet BuildShapes(const Vector2& scale) const override;

private:
    std::vector<Vector2> m_points;
};

} // namespace pv
