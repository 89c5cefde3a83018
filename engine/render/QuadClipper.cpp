/*
 * Cuts a quad to a rectangle by trimming it against the four sides in turn. Clip swaps two local
 * polygons between passes, so each CutBySide reads the result of the one before. Corners inside a
 * side are copied, and where an edge passes through the side, Crossing makes a new corner with
 * interpolated position, colour and texture coordinate.
 */
#include "engine/render/QuadClipper.h"

#include <cmath>

namespace pv
{

namespace
{

/// One side of the rectangle: keeps the points whose coordinate `axis` is on the inside of `limit`.
struct Side
{
    int axis; // 0: x, 1: y
    float limit;
    bool keepBelow; // inside is coordinate <= limit

    float Coordinate(const SDL_Vertex& v) const { return axis == 0 ? v.position.x : v.position.y; }
    bool Inside(const SDL_Vertex& v) const
    {
        // The limit itself counts as inside, so a corner lying exactly on a side is kept.
        return keepBelow ? Coordinate(v) <= limit : Coordinate(v) >= limit;
    }
};

Uint8 Mix(Uint8 a, Uint8 b, float t)
{
    // The difference is taken in float so that it can be negative: from 200 to 100 at t = 0.25
    // gives 175.
    return static_cast<Uint8>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - a) * t));
}

/// The point of segment a-b where it crosses the side.
SDL_Vertex Crossing(const SDL_Vertex& a, const SDL_Vertex& b, const Side& side)
{
    const float ca = side.Coordinate(a);
    const float cb = side.Coordinate(b);
    // For ca = -10, cb = 30 and a limit of 0, t is 0.25.
    const float t = cb != ca ? (side.limit - ca) / (cb - ca) : 0.0f;
    SDL_Vertex v;
    v.position = {a.position.x + (b.position.x - a.position.x) * t,
                  a.position.y + (b.position.y - a.position.y) * t};
    if (side.axis == 0)
    {
        v.position.x = side.limit; // exactly on the side
    }
    else
    {
        v.position.y = side.limit;
    }
    v.color = {Mix(a.color.r, b.color.r, t), Mix(a.color.g, b.color.g, t), Mix(a.color.b, b.color.b, t),
               Mix(a.color.a, b.color.a, t)};
    v.tex_coord = {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t,
                   a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t};
    return v;
}

/// One pass of the cut: the polygon `in` (count corners) against one side, into `out`.
int CutBySide(const QuadClipper::Polygon& in, int count, const Side& side, QuadClipper::Polygon& out)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const SDL_Vertex& current = in[static_cast<std::size_t>(i)];
        // The remainder joins the last corner to the first, closing the polygon.
        const SDL_Vertex& next = in[static_cast<std::size_t>((i + 1) % count)];
        const bool currentIn = side.Inside(current);
        const bool nextIn = side.Inside(next);
        if (currentIn && written < QuadClipper::kMaxCorners)
        {
            out[static_cast<std::size_t>(written++)] = current;
        }
        // Cutting off one corner drops it and adds two crossings. A convex polygon gains at most
        // one corner per side, so four sides take 4 corners to 8 at most.
        if (currentIn != nextIn && written < QuadClipper::kMaxCorners)
        {
            out[static_cast<std::size_t>(written++)] = Crossing(current, next, side);
        }
    }
    return written;
}

} // namespace

int QuadClipper::Clip(const SDL_Vertex (&quad)[4], const SDL_FRect& bounds, Polygon& out)
{
    Polygon a{};
    Polygon b{};
    for (int i = 0; i < 4; ++i)
    {
        a[static_cast<std::size_t>(i)] = quad[i];
    }
    int count = 4;
    const Side sides[4] = {{0, bounds.x, false},
                           {0, bounds.x + bounds.w, true},
                           {1, bounds.y, false},
                           {1, bounds.y + bounds.h, true}};
    Polygon* from = &a;
    Polygon* to = &b;
    for (const Side& side : sides)
    {
        count = CutBySide(*from, count, side, *to);
        // Fewer than three corners enclose no area; out is left untouched in this case.
        if (count < 3)
        {
            return 0;
        }
        // After the swap, from points to the newest result, also once the loop has ended.
        std::swap(from, to);
    }
    out = *from;
    return count;
}

} // namespace pv
