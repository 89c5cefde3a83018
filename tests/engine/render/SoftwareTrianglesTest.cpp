// Added white triangles written straight into a software output: pixel for pixel what SDL's software
// renderer draws for the same geometry call, on outputs with and without an alpha channel.

#include "RenderFixture.h"

#include "engine/render/SoftwareTriangles.h"

#include <limits>
#include <random>
#include <vector>

namespace pv
{
namespace
{

// Builds triangle lists, draws each one twice over the same background, once through SDL's
// renderer and once by writing into the surface, and compares the two snapshots byte for byte.
// Both paths share one surface, so the order matters: paint, draw, flush, copy, then paint again
// before the second drawing. The fixture is parameterised by pixel format, so the comparison runs
// once per output layout. Two separate tests check the conditions on using the direct path: which
// surfaces it accepts and how far out a corner may lie.
struct Geometry
{
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

/// Triangles of every shape: corners anywhere (past the edges too, either winding), small ones like a
/// trail's, some with a level or an upright edge, and some of a single colour, opaque white among them.
Geometry Scattered(std::mt19937& random, float uv)
{
    std::uniform_real_distribution<float> across(-30.0f, 190.0f);
    std::uniform_real_distribution<float> near(-12.0f, 12.0f);
    // Draws int and casts afterwards, since the standard does not allow uniform_int_distribution
    // over an 8-bit type.
    std::uniform_int_distribution<int> byte(0, 255);
    Geometry g;
    for (int t = 0; t < 300; ++t)
    {
        const SDL_FPoint first{across(random), across(random) * 0.75f};
        SDL_Color colour{static_cast<Uint8>(byte(random)), static_cast<Uint8>(byte(random)),
                         static_cast<Uint8>(byte(random)), static_cast<Uint8>(byte(random))};
        for (int k = 0; k < 3; ++k)
        {
            SDL_FPoint p = first;
            if (k > 0)
                p = t % 2 == 0 ? SDL_FPoint{first.x + near(random), first.y + near(random)}
                               : SDL_FPoint{across(random), across(random) * 0.75f};
            // Colours are drawn afresh per corner except when t is a multiple of 5: t = 5 keeps
            // its one random colour for all three corners, t = 10 is opaque white.
            if (t % 5 != 0)
                colour = {static_cast<Uint8>(byte(random)), static_cast<Uint8>(byte(random)),
                          static_cast<Uint8>(byte(random)), static_cast<Uint8>(byte(random))};
            else if (t % 10 == 0)
                colour = {255, 255, 255, 255};
            if (k == 2 && t % 7 == 0)
                p.y = g.vertices.back().position.y; // a level edge, at the top or the bottom
            // Where t is a multiple of 77 both rules apply, so the third corner lands on the
            // second and the triangle has no area.
            if (k == 2 && t % 11 == 0)
                p.x = g.vertices.back().position.x; // an upright edge
            g.indices.push_back(static_cast<int>(g.vertices.size()));
            g.vertices.push_back({p, colour, {uv, uv}});
        }
    }
    return g;
}

/// A trail: a strip of quads along a bent path, narrowing and fading from head to tail.
Geometry Strip(float uv)
{
    Geometry g;
    constexpr int kPoints = 40;
    for (int i = 0; i < kPoints; ++i)
    {
        const float t = static_cast<float>(i) / (kPoints - 1);
        const SDL_FPoint at{20.0f + 110.0f * t, 100.0f - 70.0f * t * t};
        // Runs from 4.2 at the head to 0.2 at the tail, so the strip never closes to zero width.
        const float half = 0.2f + 4.0f * (1.0f - t);
        const SDL_Color c{static_cast<Uint8>(255 - 200 * t), static_cast<Uint8>(120 + 100 * t), 255,
                          static_cast<Uint8>(255 * (1.0f - t))};
        g.vertices.push_back({{at.x - half * t, at.y - half}, c, {uv, uv}});
        g.vertices.push_back({{at.x + half * t, at.y + half}, c, {uv, uv}});
        if (i > 0)
        {
            // First vertex of the previous pair. For i = 1, a is 0 and the quad becomes triangles
            // 0, 1, 2 and 2, 1, 3, which share the edge 1-2; under additive blending a pixel drawn
            // by both would be brightened twice.
            const int a = 2 * (i - 1);
            for (const int k : {a, a + 1, a + 2, a + 2, a + 1, a + 3})
                g.indices.push_back(k);
        }
    }
    return g;
}

class SoftwareTrianglesTest : public ::testing::TestWithParam<Uint32>
{
protected:
    SoftwareTrianglesTest()
        : surface(SDL_CreateRGBSurfaceWithFormat(0, 160, 120, 32, GetParam())),
          renderer(SDL_CreateSoftwareRenderer(surface.get()))
    {
        white = test::MakeTexture(renderer.get(), 8, 8,
                                  [](int, int) {
                                      return SDL_Color{255, 255, 255, 255};
                                  });
        SDL_SetTextureBlendMode(white.get(), SDL_BLENDMODE_ADD);
    }

    /// A background with every level in it, so sums clamp in places.
    void Paint()
    {
        // SDL may still hold queued drawing; it has to land before the pixels are overwritten by
        // hand, not after.
        SDL_RenderFlush(renderer.get());
        for (int y = 0; y < surface->h; ++y)
        {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x)
                row[x] = SDL_MapRGBA(surface->format, static_cast<Uint8>(x * 7), static_cast<Uint8>(y * 3),
                                     static_cast<Uint8>(x * y), 255);
        }
    }

    SurfacePtr Copy() const { return SurfacePtr(SDL_DuplicateSurface(surface.get())); }

    // Declaration order matters: members are destroyed in reverse, so the texture goes before its
    // renderer and the renderer before the surface it draws into.
    SurfacePtr surface;
    RendererPtr renderer;
    TexturePtr white;
};

TEST_P(SoftwareTrianglesTest, DrawsWhatSdlsSoftwareRendererDraws)
{
    ASSERT_TRUE(SoftwareTriangles::CanDraw(*surface));
    std::mt19937 random(11);
    // The centre of the first texel of the 8 x 8 white texture, 0.0625. With every corner there,
    // the texture adds no variation and the vertex colours alone decide the result.
    const float uv = 0.5f / 8.0f;
    for (const Geometry& g : {Scattered(random, uv), Scattered(random, uv), Strip(uv)})
    {
        Paint();
        SDL_RenderGeometry(renderer.get(), white.get(), g.vertices.data(),
                           static_cast<int>(g.vertices.size()), g.indices.data(),
                           static_cast<int>(g.indices.size()));
        // Without this the geometry could still be queued and the snapshot would show the bare
        // background.
        SDL_RenderFlush(renderer.get());
        const SurfacePtr bySdl = Copy();
        Paint();
        SoftwareTriangles::DrawAdded(*surface, g.vertices, g.indices);
        const SurfacePtr straight = Copy();
        ASSERT_TRUE(bySdl && straight);
        EXPECT_TRUE(test::SamePixels(*bySdl, *straight));
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, SoftwareTrianglesTest,
                         ::testing::Values(SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888,
                                           SDL_PIXELFORMAT_ABGR8888));

TEST(SoftwareTrianglesKindsTest, WritesOnlySurfacesOfEightBitChannels)
{
    // Also 32 bits per pixel, but with ten-bit colour channels, so pixel size alone cannot decide.
    const SurfacePtr wide(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB2101010));
    const SurfacePtr narrow(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 16, SDL_PIXELFORMAT_RGB565));
    const SurfacePtr plain(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_BGRA8888));
    EXPECT_FALSE(SoftwareTriangles::CanDraw(*wide));
    EXPECT_FALSE(SoftwareTriangles::CanDraw(*narrow));
    EXPECT_TRUE(SoftwareTriangles::CanDraw(*plain));
}

TEST(SoftwareTrianglesKindsTest, TakesOnlyCornersWithinReach)
{
    // The first corner is always in reach and the second varies, so a check of the first corner
    // alone would fail here.
    const auto one = [](float x, float y) {
        return std::vector<SDL_Vertex>{{{10.0f, 10.0f}, {}, {}}, {{x, y}, {}, {}}};
    };
    EXPECT_TRUE(SoftwareTriangles::Reaches(one(-16000.0f, 16000.0f)));
    EXPECT_FALSE(SoftwareTriangles::Reaches(one(20000.0f, 5.0f)));
    EXPECT_FALSE(SoftwareTriangles::Reaches(one(5.0f, -1.0e12f)));
    // Every ordered comparison with NaN is false, so a test for "beyond the limit" alone would let
    // it through.
    EXPECT_FALSE(SoftwareTriangles::Reaches(one(std::numeric_limits<float>::quiet_NaN(), 5.0f)));
}

} // namespace
} // namespace pv
