// A quad cut to a rectangle: inside it stays as it is, across a side it gains corners on the side with the
// texture coordinate and colour of that point of the edge, outside it is gone.

#include "engine/render/QuadClipper.h"

#include <gtest/gtest.h>

namespace pv
{
namespace
{

SDL_Vertex At(float x, float y, float u, float v, Uint8 grey)
{
    return {{x, y}, {grey, grey, grey, 255}, {u, v}};
}

TEST(QuadClipper, KeepsWhatIsInsideAndTakesEdgePointsAlongTheEdges)
{
    const SDL_FRect bounds{0, 0, 100, 100};
    QuadClipper::Polygon out{};

    const SDL_Vertex inside[4] = {At(10, 10, 0, 0, 0), At(90, 10, 1, 0, 0), At(90, 90, 1, 1, 0),
                                  At(10, 90, 0, 1, 0)};
    ASSERT_EQ(QuadClipper::Clip(inside, bounds, out), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(out[static_cast<std::size_t>(i)].position.x, inside[i].position.x);
        EXPECT_EQ(out[static_cast<std::size_t>(i)].position.y, inside[i].position.y);
    }

    // From x = -100 to 100: the left half is cut off at x = 0, where u = 0.5 and the grey is half way.
    const SDL_Vertex across[4] = {At(-100, 20, 0, 0, 0), At(100, 20, 1, 0, 200), At(100, 80, 1, 1, 200),
                                  At(-100, 80, 0, 1, 0)};
    const int n = QuadClipper::Clip(across, bounds, out);
    ASSERT_EQ(n, 4);
    int onTheSide = 0;
    for (int i = 0; i < n; ++i)
    {
        const SDL_Vertex& v = out[static_cast<std::size_t>(i)];
        EXPECT_GE(v.position.x, 0.0f);
        if (v.position.x == 0.0f)
        {
            ++onTheSide;
            EXPECT_FLOAT_EQ(v.tex_coord.x, 0.5f);
            EXPECT_EQ(v.color.r, 100);
        }
    }
    EXPECT_EQ(onTheSide, 2);

    // A huge turned quad around the rectangle covers it whole: the cut is the rectangle itself.
    const SDL_Vertex around[4] = {At(50, -1e6f, 0, 0, 0), At(1e6f, 50, 1, 0, 0), At(50, 1e6f, 1, 1, 0),
                                  At(-1e6f, 50, 0, 1, 0)};
    ASSERT_EQ(QuadClipper::Clip(around, bounds, out), 4);
    for (int i = 0; i < 4; ++i)
    {
        const SDL_FPoint p = out[static_cast<std::size_t>(i)].position;
        EXPECT_TRUE((p.x == 0.0f || p.x == 100.0f) && (p.y == 0.0f || p.y == 100.0f)) << p.x << ", " << p.y;
    }

    const SDL_Vertex outside[4] = {At(200, 10, 0, 0, 0), At(300, 10, 1, 0, 0), At(300, 90, 1, 1, 0),
                                   At(200, 90, 0, 1, 0)};
    EXPECT_EQ(QuadClipper::Clip(outside, bounds, out), 0);
}

} // namespace
} // namespace pv
