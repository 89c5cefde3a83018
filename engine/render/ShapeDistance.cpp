/*
 * Computes signed distances from a point to the edges of simple shapes, with functions that keep
 * no state. Ring() builds on Circle(); the others work from the point's offsets to a centre,
 * segment or polygon edge.
 */
#include "engine/render/ShapeDistance.h"

#include <algorithm>
#include <cmath>

namespace pv::shape
{

float Circle(Point p, Point c, float r)
{
    return std::hypot(p.x - c.x, p.y - c.y) - r;
}

float RoundedBox(Point p, Point c, float hx, float hy, float r)
{
    const float qx = std::abs(p.x - c.x) - (hx - r);
    const float qy = std::abs(p.y - c.y) - (hy - r);
    // With hx = hy = 10 and r = 2, an offset of (11, 12) gives q = (3, 4), so 5 - 2 = 3; the
    // centre gives -8 - 2 = -10.
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float Ring(Point p, Point c, float r, float t)
{
    // For r = 10 and t = 4 the middle line is at 8, so a point 9 from c gives 1 - 2 = -1.
    return std::abs(Circle(p, c, r - t * 0.5f)) - t * 0.5f;
}

float Capsule(Point p, Point a, Point b, float r)
{
    const float bax = b.x - a.x;
    const float bay = b.y - a.y;
    const float pax = p.x - a.x;
    const float pay = p.y - a.y;
    const float len2 = bax * bax + bay * bay;
    // When a equals b, h stays 0 and the capsule becomes a circle around a.
    const float h = len2 > 0.0f ? std::clamp((pax * bax + pay * bay) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(pax - bax * h, pay - bay * h) - r;
}

float Polygon(Point p, std::span<const Point> v)
{
    if (v.size() < 3)
    {
        return 1e9f;
    }
    float d2 = 1e30f;
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
    {
        const float ex = v[j].x - v[i].x;
        const float ey = v[j].y - v[i].y;
        const float wx = p.x - v[i].x;
        const float wy = p.y - v[i].y;
        const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        const float bx = wx - ex * t;
        const float by = wy - ey * t;
        d2 = std::min(d2, bx * bx + by * by);
        // Crossing test along +x decides inside or outside.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
        {
            // An odd number of crossings means inside, whichever way the vertices run.
            inside = !inside;
        }
    }
    const float d = std::sqrt(d2);
    return inside ? -d : d;
}

} // namespace pv::shape
