// Scaled copies on SDL's software renderer: drawn through the cache they are pixel for pixel what SDL's own
// scaled copy draws, and a steady frame makes nothing new.

#include "RenderFixture.h"

#include "engine/render/ScaledCopyCache.h"
#include "engine/render/SpriteLibrary.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pv
{
namespace
{

/// A w x h RGBA texture whose pixel (x, y) is colour(x, y).
template <class Colour>
TexturePtr Texture(SDL_Renderer* renderer, int w, int h, Colour&& colour)
{
    std::vector<Uint8> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const SDL_Color c = colour(x, y);
            Uint8* p = bytes.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    TexturePtr texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h));
    SDL_UpdateTexture(texture.get(), nullptr, bytes.data(), w * 4);
    return texture;
}

/// A picture with detail in every direction: gradients, a hard edge and a lattice of transparent pixels.
TexturePtr Picture(SDL_Renderer* renderer, int w, int h)
{
    return Texture(renderer, w, h,
                   [w, h](int x, int y)
                   {
                       const auto alpha = static_cast<Uint8>((x + y) % 7 == 0 ? 0 : 90 + 165 * x / (w - 1));
                       return SDL_Color{static_cast<Uint8>(255 * x / (w - 1)),
                                        static_cast<Uint8>(255 * y / (h - 1)),
                                        static_cast<Uint8>(x < w / 2 ? 255 : 50), alpha};
                   });
}

bool SamePixels(const SDL_Surface& a, const SDL_Surface& b)
{
    for (int y = 0; y < a.h; ++y)
    {
        if (std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                        static_cast<const Uint8*>(b.pixels) + y * b.pitch,
                        static_cast<std::size_t>(a.w) * 4) != 0)
            return false;
    }
    return a.w == b.w && a.h == b.h;
}

/// True when every pixel of b is a's pixel at the same place or at one of its eight neighbours.
bool WithinAPixel(const SDL_Surface& a, const SDL_Surface& b)
{
    const auto at = [](const SDL_Surface& s, int x, int y)
    {
        Uint32 v = 0;
        std::memcpy(&v, static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4, 4);
        return v;
    };
    for (int y = 0; y < b.h; ++y)
    {
        for (int x = 0; x < b.w; ++x)
        {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
            {
                for (int dx = -1; dx <= 1 && !near; ++dx)
                {
                    const int ax = std::clamp(x + dx, 0, a.w - 1);
                    const int ay = std::clamp(y + dy, 0, a.h - 1);
                    near = at(a, ax, ay) == at(b, x, y);
                }
            }
            if (!near)
                return false;
        }
    }
    return true;
}

struct CopyCase
{
    const char* name;
    SDL_ScaleMode mode;
    SDL_Rect src;
    SDL_FRect dst;
    SDL_BlendMode blend;
    SDL_Color tint;
    /// False where SDL's blit picks its nearest source pixels on its own (a nearest-pixel copy inside the
    /// output): the cache stretches as SDL does for a copy reaching past the edge, which may pick a pixel's
    /// neighbour instead, so a pixel may show its neighbour's colour (one pixel off, not visible as such).
    bool exact = true;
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
        EXPECT_TRUE(c.exact ? SamePixels(*direct, *first) : WithinAPixel(*direct, *first));
        EXPECT_TRUE(SamePixels(*first, *again));
    }
}

TEST_F(ScaledCopyCacheTest, KeepsOnlyWhatItMaySafelyReuse)
{
    ScaledCopyCache& cache = world.render->GetScaledCopies();
    const CopyCase& c = kCases[0];
    // Unscaled copies, copies inside a clip and textures the library does not hold go straight to SDL.
    Drawn(c, [&] { cache.Copy(texture->texture, c.src, {5.0f, 5.0f, 40.0f, 24.0f}); });
    const SDL_Rect clip{0, 0, 64, 64};
    SDL_RenderSetClipRect(Sdl(), &clip);
    Drawn(c, [&] { cache.Copy(texture->texture, c.src, c.dst); });
    SDL_RenderSetClipRect(Sdl(), nullptr);
    const TexturePtr foreign = Picture(Sdl(), 40, 24);
    const SurfacePtr direct = Drawn(c, [&] { SDL_RenderCopyF(Sdl(), foreign.get(), &c.src, &c.dst); });
    const SurfacePtr viaCache = Drawn(c, [&] { cache.Copy(foreign.get(), c.src, c.dst); });
    EXPECT_TRUE(SamePixels(*direct, *viaCache));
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

TEST_F(ScaledCopyCacheTest, AStretchedTileFindsItsInkedParts)
{
    // A 64 x 40 transparent picture with two dots, stretched to twice its size: only the two 16-pixel parts
    // under the dots are inked.
    const auto dots = [](int x, int y)
    {
        const bool dot = (x == 3 && y == 4) || (x == 50 && y == 30);
        return SDL_Color{255, 255, 255, static_cast<Uint8>(dot ? 200 : 0)};
    };
    const Sprite* stars = world.render->GetSprites().Add("test/stars", Texture(Sdl(), 64, 40, dots));
    const ScaledCopyCache::Tile* tile = world.render->GetScaledCopies().Stretched(*stars, 128, 80);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->sprite.region.w, 128);
    EXPECT_EQ(tile->sprite.region.h, 80);
    ASSERT_EQ(tile->inked.size(), 2u);
    EXPECT_EQ(tile->inked[0].x, 0);
    EXPECT_EQ(tile->inked[0].y, 0);
    EXPECT_EQ(tile->inked[1].x, 96);
    EXPECT_EQ(tile->inked[1].y, 48);
}

} // namespace
} // namespace pv
