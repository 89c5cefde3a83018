/*
 * Builds the Box2D shapes of a collider from sizes in own units. Each builder scales its input
 * first, then clamps it or rejects what is too small, and fills the fixed slots through AddPolygon
 * and AddCircle. Callers read the result with Count and Get.
 */
#include "engine/physics/ShapeSet.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pv
{

namespace
{

b2Vec2 Scaled(b2Vec2 v, b2Vec2 scale)
{
    return {v.x * scale.x, v.y * scale.y};
}

float HalfExtent(float size, float scale)
{
    // The absolute value lets a mirrored (negative) scale give a valid size, and the floor keeps a
    // zero size from making a flat shape.
    return std::max(0.5f * std::fabs(size * scale), ShapeSet::kMinExtent);
}

// Twice the signed area of triangle o, a, b: positive for a left turn, zero when the points are
// collinear.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain; keeps only strict turns so collinear points drop out. Returns the hull size.
int ConvexHull(std::array<b2Vec2, b2_maxPolygonVertices>& pts, int count,
               std::array<b2Vec2, 2 * b2_maxPolygonVertices>& hull)
{
    // Ordering by x, then y, puts equal points side by side, so the zero cross product drops the
    // repeats.
    const auto less = [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    for (int i = 1; i < count; ++i) // insertion sort: at most eight points
    {
        for (int j = i; j > 0 && less(pts[j], pts[j - 1]); --j)
        {
            std::swap(pts[j], pts[j - 1]);
        }
    }
    int k = 0;
    for (int i = 0; i < count; ++i)
    {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.0f)
        {
            --k;
        }
        hull[k++] = pts[i];
    }
    // The upper chain starts from the last point of the lower one; this bound stops its pops from
    // eating into the finished lower chain.
    const int lower = k + 1;
    for (int i = count - 2; i >= 0; --i)
    {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.0f)
        {
            --k;
        }
        hull[k++] = pts[i];
    }
    // The upper chain ends by pushing the first point again, so it is not counted: a square leaves
    // k = 5 and returns 4. Three collinear points leave k = 3 and return 2, which Polygon rejects.
    return std::max(k - 1, 0);
}

} // namespace

ShapeSet ShapeSet::Box(b2Vec2 size, b2Vec2 offset, b2Vec2 scale)
{
    ShapeSet set;
    b2PolygonShape box;
    box.SetAsBox(HalfExtent(size.x, scale.x), HalfExtent(size.y, scale.y), Scaled(offset, scale), 0.0f);
    set.AddPolygon(box);
    return set;
}

ShapeSet ShapeSet::Circle(float radius, b2Vec2 offset, b2Vec2 scale)
{
    ShapeSet set;
    const float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
    set.AddCircle(Scaled(offset, scale), std::max(std::fabs(radius) * s, kMinExtent));
    return set;
}

ShapeSet ShapeSet::Capsule(b2Vec2 size, CapsuleDirection direction, b2Vec2 offset, b2Vec2 scale)
{
    ShapeSet set;
    const b2Vec2 center = Scaled(offset, scale);
    const float hx = HalfExtent(size.x, scale.x);
    const float hy = HalfExtent(size.y, scale.y);
    const bool horizontal = direction == CapsuleDirection::Horizontal;
    const float radius = horizontal ? hy : hx;
    const float halfLong = horizontal ? hx : hy;
    // Example: a vertical 1 x 2 capsule at scale 1 has radius 0.5 and halfCore 0.5, so the caps
    // sit 0.5 above and below the centre and reach the full half height of 1.
    const float halfCore = halfLong - radius;
    if (halfCore <= kMinExtent)
    {
        set.AddCircle(center, radius);
        return set;
    }
    b2PolygonShape core;
    core.SetAsBox(horizontal ? halfCore : radius, horizontal ? radius : halfCore, center, 0.0f);
    set.AddPolygon(core);
    const b2Vec2 axis = horizontal ? b2Vec2(halfCore, 0.0f) : b2Vec2(0.0f, halfCore);
    set.AddCircle(center - axis, radius);
    set.AddCircle(center + axis, radius);
    return set;
}

ShapeSet ShapeSet::Polygon(std::span<const b2Vec2> points, b2Vec2 offset, b2Vec2 scale)
{
    ShapeSet set;
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices)
    {
        return set;
    }
    std::array<b2Vec2, b2_maxPolygonVertices> pts{};
    int count = 0;
    for (const b2Vec2& p : points)
    {
        // The offset is added before scaling, so it is scaled and mirrored with the points. The
        // hull is taken afterwards, which keeps the winding counter-clockwise under a negative
        // scale.
        pts[count++] = Scaled(p + offset, scale);
    }
    std::array<b2Vec2, 2 * b2_maxPolygonVertices> hull{};
    const int hullCount = ConvexHull(pts, count, hull);
    if (hullCount < 3)
    {
        return set;
    }
    // Box2D welds points closer than half a linear slop and asserts on a hull it cannot build or on a tiny
    // area.
    const float weld = b2_linearSlop * b2_linearSlop;
    float area2 = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        const b2Vec2 a = hull[i];
        const b2Vec2 b = hull[(i + 1) % hullCount];
        if (b2DistanceSquared(a, b) < weld)
        {
            return set;
        }
        // Sums a triangle fan around hull[0], giving twice the hull's area. The area test catches
        // slivers whose edges are long enough: a right triangle with legs of 0.01 has area
        // 0.00005, below the limit of 0.0001 at a slop of 0.005.
        area2 += Cross(hull[0], a, b);
    }
    if (0.5f * area2 < 4.0f * weld)
    {
        return set;
    }
    b2PolygonShape polygon;
    polygon.Set(hull.data(), hullCount);
    set.AddPolygon(polygon);
    return set;
}

const b2Shape& ShapeSet::Get(int index) const
{
    assert(index >= 0 && index < Count() && "ShapeSet::Get: index out of range");
    if (index < m_polygonCount)
    {
        return m_polygons[static_cast<std::size_t>(index)];
    }
    return m_circles[static_cast<std::size_t>(index - m_polygonCount)];
}

// The slots are not bounds-checked here: a builder may add at most one polygon and two circles.
void ShapeSet::AddPolygon(const b2PolygonShape& polygon)
{
    m_polygons[static_cast<std::size_t>(m_polygonCount++)] = polygon;
}

void ShapeSet::AddCircle(b2Vec2 center, float radius)
{
    b2CircleShape& circle = m_circles[static_cast<std::size_t>(m_circleCount++)];
    circle.m_p = center;
    circle.m_radius = radius;
}

} // namespace pv
