/*
 * Converts between the stretched 450 x 800 design space and screen pixels. The scales are fixed at
 * construction, so a canvas describes one screen size and a resize needs a new one.
 */
#include "engine/ui/DesignCanvas.h"

#include <algorithm>

namespace pv
{

DesignRect DesignRect::Intersect(const DesignRect& a, const DesignRect& b)
{
    const float left = std::max(a.x, b.x);
    const float bottom = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float top = std::min(a.y + a.height, b.y + b.height);
    // A gap gives a negative difference, clamped to zero: spans 0..10 and 20..30 give 10 - 20, so
    // width 0.
    return {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
}

// At least one pixel per side keeps ScreenToDesign from dividing by zero.
DesignCanvas::DesignCanvas(int screenWidth, int screenHeight)
    : m_width(std::max(1, screenWidth)), m_height(std::max(1, screenHeight)),
      m_scaleX(static_cast<float>(m_width) / kWidth), m_scaleY(static_cast<float>(m_height) / kHeight)
{
}

Vector2 DesignCanvas::DesignToScreen(const Vector2& design) const
{
    return {m_scaleX * (design.x + kWidth / 2), m_scaleY * (design.y + kHeight / 2)};
}

Vector2 DesignCanvas::ScreenToDesign(const Vector2& screen) const
{
    return {screen.x / static_cast<float>(m_width) * kWidth - kWidth / 2,
            screen.y / static_cast<float>(m_height) * kHeight - kHeight / 2};
}

SDL_FRect DesignCanvas::ToSdlRect(const DesignRect& rect) const
{
    const Vector2 lowerLeft = DesignToScreen({rect.x, rect.y});
    const float w = rect.width * m_scaleX;
    const float h = rect.height * m_scaleY;
    // SDL wants the top edge measured downwards: on a 1600-pixel-high screen, a lower edge at 800
    // with height 100 gives 1600 - 800 - 100 = 700.
    return {lowerLeft.x, static_cast<float>(m_height) - lowerLeft.y - h, w, h};
}

} // namespace pv
