/*
 * Holds the points of a convex polygon collider and turns them into its shape on demand. SetPoints
 * stores the new list, warns when its size is wrong and marks the collider dirty; the points are
 * read again when BuildShapes is next called.
 */
#include "engine/physics/PolygonCollider.h"

#include "engine/physics/ShapeSet.h"

#include "engine/core/Log.h"

#include <array>
#include <string>

namespace pv
{

namespace
{

void CheckPointCount(std::size_t count)
{
    if (count < 3 || count > static_cast<std::size_t>(PolygonCollider::kMaxPoints))
    {
        Log::Warning("PolygonCollider: " + std::to_string(count) +
                     " points given, 3 to 8 are needed; the collider has no shape");
    }
}

} // namespace

PolygonCollider::PolygonCollider(std::vector<Vector2> points) : m_points(std::move(points))
{
    CheckPointCount(m_points.size());
}

void PolygonCollider::SetPoints(std::vector<Vector2> points)
{
    m_points = std::move(points);
    CheckPointCount(m_points.size());
    MarkDirty();
}

ShapeSet PolygonCollider::BuildShapes(const Vector2& scale) const
{
    std::array<b2Vec2, kMaxPoints> points{};
    // A list of 9 would run past the array of 8, so it gets an empty set here.
    if (m_points.size() > points.size())
    {
        return {};
    }
    for (std::size_t i = 0; i < m_points.size(); ++i)
    {
        points[i] = {m_points[i].x, m_points[i].y};
    }
    return ShapeSet::Polygon(std::span<const b2Vec2>(points.data(), m_points.size()),
                             {GetOffset().x, GetOffset().y}, {scale.x, scale.y});
}

} // namespace pv
