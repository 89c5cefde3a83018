// Scaled copies on SDL's software renderer: drawn through the cache they are pixel for pixel what SDL's own
// scaled copy draws, and a steady frame makes nothing new.

#include "RenderFixture.h"

#include "engine/render/ScaledCopyCache.h"
#include "engine/render/SpriteLibrary.h"

#include <string>
#include <vector>

namespace pv
{
namespace
{

/// A picture with detail in every direction: gradients, a hard edge and a lattice of transparent pixels.
TexturePtr Picture(SDL_Renderer* renderer, int w, int h)
{
    return test::MakeTexture(
        renderer, w, h,
        [w, h](int x, int y)
        {
            const auto alpha = static_cast<Uint8>((x + y) % 7 == 0 ? 0 : 90 + 165 * x / (w - 1));
            return SDL_Color{static_cast<Uint8>(255 * x / (w - 1)), static_cast<Uint8>(255 * y / (h - 1)),
                             static_cast<Uint8>(x < w / 2 ? 255 : 50), alpha};
        });
}

struct CopyCase
{
    const char* name;
    SDL_ScaleMode mode;
    SDL_Rect src;
    SDL_FRect dst;
    SDL_BlendMode blend;
    SDL_Color tint;
};

const CopyCase kCases[] = {
    {"smooth, shrunk, inside",
     SDL_ScaleModeLinear,
     {0, 0, 40, 24},
     {10.4f, 20.7f, 27.9f, 15.2f},
     SDL_BLENDMODE_BLEND,
     {255, 200, 120, 180}},
    {"smooth, enlarged, inside",
     SDL_ScaleModeLinear,
     {4, 2, 20, 12},
     {30.0f, 40.0f, 71.3f, 45.8f},
     SDL_BLENDMODE_ADD,
     {255, 255, 255, 255}},
    {"smooth, past the left and top edges",
     SDL_ScaleModeLinear,
     {0, 0, 40, 24},
     {-12.6f, -5.2f, 60.5f, 33.0f},
     SDL_BLENDMODE_BLEND,
     {90, 255, 255, 230}},
    {"smooth, past the right edge, region",
     SDL_ScaleModeLinear,
     {8, 4, 24, 16},
     {100.2f, 60.0f, 40.0f, 25.5f},
     SDL_BLENDMODE_ADD,
     {255, 128, 64, 200}},
    {"nearest, past the left edge",
     SDL_ScaleModeNearest,
     {0, 0, 40, 24},
     {-8.0f, 12.0f, 37.0f, 15.0f},
     SDL_BLENDMODE_BLEND,
     {255, 255, 255, 255}},
    {"nearest, enlarged, past the top edge",
     SDL_ScaleModeNearest,
     {2, 2, 16, 16},
     {20.5f, -10.5f, 50.0f, 41.0f},
     SDL_BLENDMODE_ADD,
     {200, 220, 255, 128}},
    {"nearest, past the bottom edge",
     SDL_ScaleModeNearest,
     {0, 0, 40, 24},
     {40.0f, 100.0f, 60.0f, 43.0f},
     SDL_BLENDMODE_BLEND,
     {255, 255, 255, 255}},
    {"nearest, enlarged, inside, tinted",
     SDL_ScaleModeNearest,
     {2, 2, 16, 16},
     {20.5f, 30.5f, 52.0f, 41.0f},
     SDL_BLENDMODE_BLEND,
     {200, 220, 255, 128}},
    {"nearest, shrunk, inside, added",
     SDL_ScaleModeNearest,
     {0, 0, 40, 24},
     {40.7f, 40.2f, 27.0f, 15.0f},
     SDL_BLENDMODE_ADD,
     {255, 255, 255, 255}},
    {"nearest, at its own size",
     SDL_ScaleModeNearest,
     {4, 4, 20, 12},
     {50.3f, 60.6f, 20.0f, 12.0f},
     SDL_BLENDMODE_BLEND,
     {255, 255, 255, 255}},
};

class ScaledCopyCacheTest : public ::testing::Test
{
protected:
    ScaledCopyCacheTest() : world(128, 128)
    {
        texture =
            world.render->GetSprites().Add("test/picture", Picture(world.render->GetSdlRenderer(), 40, 24));
    }

    SDL_Renderer* Sdl() const { return world.render->GetSdlRenderer(); }

    /// The output after clearing it and drawing `draw` with the case's tint and blending.
    template <class Draw>
    SurfacePtr Drawn(const CopyCase& c, Draw&& draw)
    {
        world.device->Clear({20, 30, 60, 255});
        SDL_SetTextureScaleMode(texture->texture, c.mode);
        SDL_SetTextureColorMod(texture->texture, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetTextureAlphaMod(texture->texture, c.tint.a);
        SDL_SetTextureBlendMode(texture->texture, c.blend);
        draw();
        return world.device->ReadPixels();
    }

    test::RenderWorld world;
    const Sprite* texture = nullptr;
};

TEST_F(ScaledCopyCacheTest, CopiesThroughTheCacheDrawWhatSdlsScaledCopyDraws)
{
    ScaledCopyCache& cache = world.render->GetScaledCopies();
    for (const CopyCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const SurfacePtr direct = Drawn(c, [&] { SDL_RenderCopyF(Sdl(), texture->texture, &c.src, &c.dst); });
        const std::size_t before = cache.Count();
        const SurfacePtr first = Drawn(c, [&] { cache.Copy(texture->texture, c.src, c.dst); });
        EXPECT_EQ(cache.Count(), before + 1) << "the size is kept";
        const SurfacePtr again = Drawn(c, [&] { cache.Copy(texture->texture, c.src, c.dst); });
        EXPECT_EQ(cache.Count(), before + 1) << "a second copy of the same size makes nothing";
        ASSERT_TRUE(direct && first && again);
        EXPECT_TRUE(test::SamePixels(*direct, *first));
        EXPECT_TRUE(test::SamePixels(*first, *again));
    }
}

TEST_F(ScaledCopyCacheTest, KeepsOnlyWhatItMaySafelyReuse)
{
    ScaledCopyCache& cache = world.render->GetScaledCopies();
    const CopyCase& c = kCases[0];
    // Smooth unscaled copies, copies cut by a clip, textures the library does not hold and nearest-pixel
    // copies scaled inside the output with plain alpha blending (SDL's scaled blit rounds that blend by a
    // level otherwise than a plain one) go straight to SDL.
    Drawn(c, [&] { cache.Copy(texture->texture, c.src, {5.0f, 5.0f, 40.0f, 24.0f}); });
    const CopyCase plain{"nearest, inside, plainly blended", SDL_ScaleModeNearest, {2, 2, 16, 16},
                         {20.5f, 30.5f, 50.0f, 41.0f},       SDL_BLENDMODE_BLEND,  {255, 255, 255, 255}};
    const SurfacePtr plainDirect =
        Drawn(plain, [&] { SDL_RenderCopyF(Sdl(), texture->texture, &plain.src, &plain.dst); });
    const SurfacePtr plainViaCache =
        Drawn(plain, [&] { cache.Copy(texture->texture, plain.src, plain.dst); });
    EXPECT_TRUE(test::SamePixels(*plainDirect, *plainViaCache));
    const SDL_Rect cutting{0, 0, 20, 64};
    SDL_RenderSetClipRect(Sdl(), &cutting);
    Drawn(c, [&] { cache.Copy(texture->texture, c.src, c.dst); });
    SDL_RenderSetClipRect(Sdl(), nullptr);
    const TexturePtr foreign = Picture(Sdl(), 40, 24);
    const SurfacePtr direct = Drawn(c, [&] { SDL_RenderCopyF(Sdl(), foreign.get(), &c.src, &c.dst); });
    const SurfacePtr viaCache = Drawn(c, [&] { cache.Copy(foreign.get(), c.src, c.dst); });
    EXPECT_TRUE(test::SamePixels(*direct, *viaCache));
    EXPECT_EQ(cache.Count(), 0u);

    // A kept size lasts while it is drawn and is dropped kKeepFrames frames after its last use.
    cache.Copy(texture->texture, c.src, c.dst);
    ASSERT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Pixels(), 27 * 15);
    for (std::uint64_t i = 0; i < 3 * ScaledCopyCache::kKeepFrames; ++i)
    {
        cache.Copy(texture->texture, c.src, c.dst);
        cache.Trim();
    }
    EXPECT_EQ(cache.Count(), 1u);
    for (std::uint64_t i = 0; i <= ScaledCopyCache::kKeepFrames; ++i)
        cache.Trim();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Pixels(), 0);
}

TEST_F(ScaledCopyCacheTest, ARegionScalingFrameByFrameIsKeptOnlyOnceItsSizeHolds)
{
    ScaledCopyCache& cache = world.render->GetScaledCopies();
    const CopyCase& c = kCases[0];
    // A picture scaling in: a new size every frame. Only the first is kept; each other draws what SDL draws.
    for (int frame = 0; frame < 12; ++frame)
    {
        const SDL_FRect dst{c.dst.x, c.dst.y, c.dst.w + 3.0f * frame, c.dst.h + 2.0f * frame};
        const SurfacePtr direct = Drawn(c, [&] { SDL_RenderCopyF(Sdl(), texture->texture, &c.src, &dst); });
        const SurfacePtr viaCache = Drawn(c, [&] { cache.Copy(texture->texture, c.src, dst); });
        ASSERT_TRUE(direct && viaCache);
        EXPECT_TRUE(test::SamePixels(*direct, *viaCache)) << "frame " << frame;
        cache.Trim();
    }
    EXPECT_EQ(cache.Count(), 1u);
    // Its last size held for a second frame is kept; two sizes of one region in the same frame are both kept.
    const SDL_FRect last{c.dst.x, c.dst.y, c.dst.w + 33.0f, c.dst.h + 22.0f};
    Drawn(c, [&] { cache.Copy(texture->texture, c.src, last); });
    EXPECT_EQ(cache.Count(), 2u);
    Drawn(c, [&] { cache.Copy(texture->texture, c.src, {0.0f, 0.0f, 20.0f, 12.0f}); });
    EXPECT_EQ(cache.Count(), 3u);
}

TEST_F(ScaledCopyCacheTest, ACopyWhollyInsideAClipIsKeptAndDrawsWhatSdlDraws)
{
    ScaledCopyCache& cache = world.render->GetScaledCopies();
    const CopyCase& c = kCases[0];
    const SDL_Rect clip{0, 0, 100, 100};
    SDL_RenderSetClipRect(Sdl(), &clip);
    const SurfacePtr direct = Drawn(c, [&] { SDL_RenderCopyF(Sdl(), texture->texture, &c.src, &c.dst); });
    const SurfacePtr viaCache = Drawn(c, [&] { cache.Copy(texture->texture, c.src, c.dst); });
    SDL_RenderSetClipRect(Sdl(), nullptr);
    ASSERT_TRUE(direct && viaCache);
    EXPECT_TRUE(test::SamePixels(*direct, *viaCache));
    EXPECT_EQ(cache.Count(), 1u);
}

} // namespace
} // namespace pv
