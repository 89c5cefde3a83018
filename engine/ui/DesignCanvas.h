#pragma once
// The interface's coordinate system: a design canvas 450 x 800 units with the origin at the screen centre,
// y up, stretched to the screen on each axis separately (another aspect ratio stretches rather than
// letterboxes). Screen positions here are pixels from the lower-left corner; SDL drawing wants pixels from
// the top-left, which ToSdlRect gives.

#include "engine/core/Vector2.h"

#include <SDL_rect.h>

namespace pv
{

/// A rectangle in design units: lower-left corner and size.
struct DesignRect
{
    float x = 0.0f;      ///< left edge
    float y = 0.0f;      ///< bottom edge
    float width = 0.0f;  ///< >= 0
    float height = 0.0f; ///< >= 0

    /// True when the point lies inside or on the edge.
    constexpr bool Contains(const Vector2& p) const
    {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    /// Centre of the rectangle.
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// The overlap of two rectangles (zero size when they do not overlap).
    static DesignRect Intersect(const DesignRect& a, const DesignRect& b);
};

/// Conversions between design units and screen pixels for a screen of a given size.
class DesignCanvas
{
public:
    /// Design width in units.
    static constexpr float kWidth = 450.0f;
    /// Design height in units.
    static constexpr float kHeight = 800.0f;

    /// A canvas for a screen of width x height pixels (each at least 1).
    DesignCanvas(int screenWidth, int screenHeight);

    /// Screen pixels (lower-left origin) of a design point: (W / 450 (x + 225), H / 800 (y + 400)).
    Vector2 DesignToScreen(const Vector2& design) const;
    /// Design point of a screen position (lower-left origin): (x / W 450 - 225, y / H 800 - 400).
    Vector2 ScreenToDesign(const Vector2& screen) const;
    /// Screen pixels per design unit, horizontally.
    float ScaleX() const { return m_scaleX; }
    /// Screen pixels per design unit, vertically.
    float ScaleY() const { return m_scaleY; }
    /// A design rectangle as an SDL rectangle in output pixels (top-left origin).
    SDL_FRect ToSdlRect(const DesignRect& rect) const;
    /// The whole screen in design units: (-225, -400, 450, 800).
    static constexpr DesignRect Full() { return {-kWidth / 2, -kHeight / 2, kWidth, kHeight}; }

    int ScreenWidth() const { return m_width; }
    int ScreenHeight() const { return m_height; }

private:
    int m_width;
    int m_height;
    float m_scaleX;
    float m_scaleY;
};

} // namespace pv
