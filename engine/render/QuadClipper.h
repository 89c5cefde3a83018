#pragma once

#include <SDL2/SDL.h>

#include <array>

namespace pv
{

/// Cuts a convex quad of vertices (position, colour, texture coordinate) to a rectangle: what remains is a
/// convex polygon of at most eight corners, each colour and texture coordinate taken along the edge it lies
/// on, so the part drawn looks exactly as that part of the whole quad. Keeps the coordinates a rasteriser
/// works with near the output, however far the quad reaches.
class QuadClipper
{
public:
    /// Corners a cut quad can have at most.
    static constexpr int kMaxCorners = 8;
    using Polygon = std::array<SDL_Vertex, kMaxCorners>;

    /// Writes the part of `quad` (corners in order round it) inside `bounds` to `out`; returns its number of
    /// corners (0 when nothing is inside, else 3 to kMaxCorners).
    static int Clip(const SDL_Vertex (&quad)[4], const SDL_FRect& bounds, Polygon& out);
};

} // namespace pv
