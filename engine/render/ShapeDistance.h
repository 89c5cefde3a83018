#pragma once
// Signed distance functions of 2D shapes, in pixels, negative inside. Used to paint sprites with exact
// anti-aliased edges.

#include <span>

namespace pv::shape
{

/// A point in canvas pixels (y down).
struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

/// Circle of radius r around c.
float Circle(Point p, Point c, float r);
/// Box centred at c with half extents (hx, hy) and corner radius r (r <= min(hx, hy)).
float RoundedBox(Point p, Point c, float hx, float hy, float r);
/// Ring around c: the band between radius r - t and r.
float Ring(Point p, Point c, float r, float t);
/// Capsule: the segment a-b thickened by r.
float Capsule(Point p, Point a, Point b, float r);
/// Simple polygon (convex or not) with vertices in order.
float Polygon(Point p, std::span<const Point> vertices);

} // namespace pv::shape
