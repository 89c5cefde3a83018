#pragma once
// Added triangles of solid white texels, written straight into the output surface of SDL's software
// renderer, pixel for pixel as that renderer draws them.
//
// SDL's software renderer draws every triangle of a geometry call as a command of its own, and every pixel of
// a triangle with colours at its corners through its general blitter: two 64-bit divisions for the texture
// coordinate, four for the colour, the texel read and taken apart, modulated, blended and put together again.
// For a solid white texture added to the output (trails, the warping grid's lines) the texel is known, so
// the same pixels need only the colour. The rules are SDL's (SDL_triangle.c, FP_BITS = 1): corners cut to
// whole pixels (truncated towards zero) in a fixed point of one fraction bit; the bounding box of the corners
// (its right and bottom edges left out) cut to the output; edge functions sampled at pixel centres with the
// top-left fill rule; each colour channel the barycentric sum (w0 c0 + w1 c1 + w2 c2) / area, truncated;
// the white texel modulated by it (c * 255 / 255), premultiplied (c * a / 255) and added, clamped at 255.
// Here the two or three sloping edges give each row's span of inside pixels at once (a level edge lies on a
// row boundary of the box and never cuts a row), their ends step from row to row, and the channels along a
// span, by a quotient and a remainder, so every truncated division comes out exact without dividing per row
// or per pixel.
//
// Not SDL's: a pair of triangles forming an upright rectangle of one colour, which SDL turns into a tinted
// copy of the white texture, is drawn as its two triangles (the world pass fills upright white sprites
// itself, so its batches hold none).

#include <SDL2/SDL.h>

#include <span>

namespace pv
{

/// Draws white-textured additive triangles into a surface as SDL's software renderer does (see the file
/// comment).
class SoftwareTriangles
{
public:
    /// Pixels from the surface's origin a corner may lie at most (SDL's own integer arithmetic and the exact
    /// divisions here hold well inside it).
    static constexpr float kReach = 16384.0f;

    /// True for a surface of 32-bit pixels with 8-bit channels (the only kind DrawAdded() writes).
    static bool CanDraw(const SDL_Surface& surface);
    /// True when every vertex lies within kReach pixels each way (false for a position that is not a number).
    static bool Reaches(std::span<const SDL_Vertex> vertices);
    /// Adds the triangles given by `indices` (three to a triangle, into `vertices`; positions in surface
    /// pixels, colours with alpha) to the surface, clipped to it; a triangle with an index out of range or a
    /// corner out of reach is left out. The surface must be locked when it needs it.
    static void DrawAdded(SDL_Surface& surface, std::span<const SDL_Vertex> vertices,
                          std::span<const int> indices);
};

} // namespace pv
