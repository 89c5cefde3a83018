#pragma once
// Orthographic projection between world units (y up) and screen pixels. Screen points use the input
// convention: pixels from the lower-left corner of the output, y up. Drawing uses SDL pixels (origin top
// left, y down); WorldToPixel gives those.

#include "engine/core/Vector2.h"
#include "engine/render/WorldRect.h"

#include <SDL2/SDL_rect.h>

namespace pv
{

/// What a camera sees: its position, the world height the view spans and the output size.
struct CameraView
{
    Vector2 position;         ///< world point at the centre of the screen
    float viewHeight = 10.0f; ///< world units from the bottom to the top of the screen (> 0)
    int screenWidth = 450;    ///< output pixels
    int screenHeight = 800;   ///< output pixels

    /// Output pixels per world unit.
    float PixelsPerUnit() const { return static_cast<float>(screenHeight) / viewHeight; }
    /// World units from the left to the right of the screen.
    float ViewWidth() const
    {
        return viewHeight * static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    }
    /// The world rectangle the screen shows.
    WorldRect ViewRect() const { return WorldRect::FromCenter(position, {ViewWidth(), viewHeight}); }

    /// World point -> screen point (pixels, lower-left origin).
    Vector2 WorldToScreen(Vector2 world) const
    {
        const float ppu = PixelsPerUnit();
        return {(world.x - position.x) * ppu + screenWidth * 0.5f,
                (world.y - position.y) * ppu + screenHeight * 0.5f};
    }
    /// Screen point (pixels, lower-left origin) -> world point.
    Vector2 ScreenToWorld(Vector2 screen) const
    {
        const float ppu = PixelsPerUnit();
        return {(screen.x - screenWidth * 0.5f) / ppu + position.x,
                (screen.y - screenHeight * 0.5f) / ppu + position.y};
    }
    /// World point -> SDL drawing pixel (top-left origin, y down).
    SDL_FPoint WorldToPixel(Vector2 world) const
    {
        const Vector2 s = WorldToScreen(world);
        return {s.x, static_cast<float>(screenHeight) - s.y};
    }
};

} // namespace pv
