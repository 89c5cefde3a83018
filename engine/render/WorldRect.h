#pragma once

#include "engine/core/Vector2.h"

#include <algorithm>

namespace pv
{

/// An axis-aligned rectangle in world units (y up). An empty rectangle has min > max.
struct WorldRect
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = -1.0f;
    float maxY = -1.0f;

    /// The rectangle of a centre and a full size.
    static WorldRect FromCenter(Vector2 center, Vector2 size)
    {
        return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, center.x + size.x * 0.5f,
                center.y + size.y * 0.5f};
    }
    /// True when nothing is inside (min > max on an axis).
    bool IsEmpty() const { return minX > maxX || minY > maxY; }
    /// True when the two share at least one point (touching edges count); empty rectangles overlap nothing.
    bool Overlaps(const WorldRect& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && minX <= o.maxX && o.minX <= maxX && minY <= o.maxY &&
               o.minY <= maxY;
    }
    /// Grows the rectangle to hold a point.
    void Include(Vector2 p)
    {
        if (IsEmpty())
        {
            *this = {p.x, p.y, p.x, p.y};
            return;
        }
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    /// Grows every side by margin.
    WorldRect Expanded(float margin) const
    {
        return IsEmpty() ? *this : WorldRect{minX - margin, minY - margin, maxX + margin, maxY + margin};
    }
    Vector2 Center() const { return {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f}; }
    Vector2 Size() const { return {maxX - minX, maxY - minY}; }
};

} // namespace pv
