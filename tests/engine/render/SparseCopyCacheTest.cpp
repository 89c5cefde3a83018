// Sparse additive copies on SDL's software renderer: a run of copies drawn texel by texel is pixel for pixel
// what SDL's own copies of the same parts draw, and the cache leaves to SDL what it cannot draw so.

#include "RenderFixture.h"

#include "engine/render/SparseCopyCache.h"
#include "engine/render/SpriteDraw.h"
#include "engine/render/SpriteLibrary.h"

#include <vector>

namespace pv
{
namespace
{

/// A w x h texture of colour(x, y) for additive, nearest-pixel copies.
template <class Colour>
TexturePtr Texture(SDL_Renderer* renderer, int w, int h, Colour&& colour)
{
    TexturePtr texture = test::MakeTexture(renderer, w, h, colour);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_ADD);
    return texture;
}

/// A 40 x 30 star field: scattered texels of a few colours and many alphas, one bright cross, a texel
/// with alpha but no colour and one with colour but no alpha (neither adds anything).
SDL_Color Star(int x, int y)
{
    if ((x * 7 + y * 13) % 37 == 0)
        return {255, 255, 255, static_cast<Uint8>(40 + (x * 29 + y * 11) % 216)};
    if ((x * 5 + y * 3) % 53 == 0)
        return {120, 200, 255, 200};
    if ((x == 20 && y >= 9 && y <= 11) || (y == 10 && x >= 19 && x <= 21))
        return {255, 240, 180, 255};
    if (x == 3 && y == 28)
        return {0, 0, 0, 255};
    if (x == 38 && y == 2)
        return {255, 255, 255, 0};
    return {0, 0, 0, 0};
}

struct Part
{
    SDL_Rect src;
    SDL_FRect dst;
};

struct RunCase
{
    const char* name;
    std::vector<Part> parts;
    SDL_Color tint;
    bool drawsAnything = true;
};

const RunCase kRuns[] = {
    {"enlarged 2x inside", {{{0, 0, 40, 30}, {10.0f, 12.0f, 80.0f, 60.0f}}}, {255, 255, 255, 255}},
    {"enlarged unevenly, fractional place",
     {{{5, 3, 30, 21}, {7.6f, 9.3f, 71.8f, 50.4f}}},
     {255, 255, 255, 255}},
    {"shrunk", {{{0, 0, 40, 30}, {20.0f, 30.0f, 27.0f, 19.0f}}}, {255, 255, 255, 255}},
    {"own size", {{{0, 0, 40, 30}, {33.7f, 41.2f, 40.0f, 30.0f}}}, {255, 255, 255, 255}},
    {"past the left and top edges", {{{0, 0, 40, 30}, {-23.5f, -17.2f, 93.0f, 70.0f}}}, {255, 255, 255, 255}},
    {"past the right and bottom edges",
     {{{2, 2, 36, 26}, {80.0f, 70.0f, 72.0f, 52.0f}}},
     {255, 255, 255, 255}},
    {"tinted, half opaque", {{{0, 0, 40, 30}, {10.0f, 12.0f, 80.0f, 60.0f}}}, {200, 90, 255, 128}},
    {"several parts of a repeat, tinted",
     {{{0, 13, 40, 17}, {-30.4f, -10.0f, 90.0f, 38.25f}},
      {{0, 0, 40, 30}, {-30.4f, 28.25f, 90.0f, 67.5f}},
      {{0, 13, 27, 17}, {59.6f, -10.0f, 60.75f, 38.25f}},
      {{0, 0, 27, 30}, {59.6f, 28.25f, 60.75f, 67.5f}}},
     {255, 255, 255, 210}},
    {"a part wholly outside and one of no width",
     {{{0, 0, 40, 30}, {130.0f, 10.0f, 40.0f, 30.0f}}, {{0, 0, 40, 30}, {10.0f, 10.0f, 0.6f, 30.0f}}},
     {255, 255, 255, 255},
     false},
};

class SparseCopyCacheTest : public ::testing::Test
{
protected:
    SparseCopyCacheTest() : world(128, 96)
    {
        stars = world.render->GetSprites().Add("test/stars", Texture(Sdl(), 40, 30, Star));
    }

    SDL_Renderer* Sdl() const { return world.render->GetSdlRenderer(); }

    /// The output after a background with a bright corner (where added stars clamp) and `draw`.
    template <class Draw>
    SurfacePtr Drawn(Draw&& draw)
    {
        world.device->Clear({30, 50, 90, 255});
        SDL_SetRenderDrawColor(Sdl(), 240, 250, 200, 255);
        const SDL_Rect bright{64, 0, 64, 48};
        SDL_RenderFillRect(Sdl(), &bright);
        draw();
        return world.device->ReadPixels();
    }

    test::RenderWorld world;
    const Sprite* stars = nullptr;
};

TEST_F(SparseCopyCacheTest, ARunDrawsWhatSdlsCopiesOfItsPartsDraw)
{
    SparseCopyCache& cache = world.render->GetSparseCopies();
    for (const RunCase& run : kRuns)
    {
        SCOPED_TRACE(run.name);
        SDL_SetTextureColorMod(stars->texture, run.tint.r, run.tint.g, run.tint.b);
        SDL_SetTextureAlphaMod(stars->texture, run.tint.a);
        const SurfacePtr copied = Drawn(
            [&]
            {
                for (const Part& part : run.parts)
                    SDL_RenderCopyF(Sdl(), stars->texture, &part.src, &part.dst);
            });
        bool began = false;
        const SurfacePtr sparse = Drawn(
            [&]
            {
                began = cache.Begin(stars->texture);
                for (const Part& part : run.parts)
                    cache.Add(part.src, part.dst);
                cache.End();
            });
        ASSERT_TRUE(began);
        ASSERT_TRUE(copied && sparse);
        EXPECT_TRUE(test::SamePixels(*copied, *sparse));
        // Texels of one colour go out together: far fewer fills than the parts' hundreds of texels.
        EXPECT_LT(cache.LastFills(), 60);
        EXPECT_EQ(cache.LastFills() > 0, run.drawsAnything);
    }
    EXPECT_EQ(cache.Count(), 1u) << "the texels are read once";
}

TEST_F(SparseCopyCacheTest, LeavesToSdlWhatItCannotDrawTexelByTexel)
{
    SparseCopyCache& cache = world.render->GetSparseCopies();
    const Sprite* dense = world.render->GetSprites().Add(
        "test/dense",
        Texture(Sdl(), 40, 30,
                [](int x, int y) {
                    return SDL_Color{255, 255, 255, static_cast<Uint8>((x + y) % 3 == 0 ? 90 : 0)};
                }));
    const TexturePtr foreign = Texture(Sdl(), 40, 30, Star);
    const SDL_Rect clip{0, 0, 64, 64};
    struct Refusal
    {
        const char* name;
        SDL_Texture* texture;
        SDL_BlendMode blend;
        SDL_ScaleMode mode;
        const SDL_Rect* clip;
    };
    const Refusal refusals[] = {
        {"more than one texel in 16 inked", dense->texture, SDL_BLENDMODE_ADD, SDL_ScaleModeNearest, nullptr},
        {"not the library's", foreign.get(), SDL_BLENDMODE_ADD, SDL_ScaleModeNearest, nullptr},
        {"alpha-blended", stars->texture, SDL_BLENDMODE_BLEND, SDL_ScaleModeNearest, nullptr},
        {"smoothly scaled", stars->texture, SDL_BLENDMODE_ADD, SDL_ScaleModeLinear, nullptr},
        {"inside a clip rectangle", stars->texture, SDL_BLENDMODE_ADD, SDL_ScaleModeNearest, &clip},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.name);
        SDL_SetTextureBlendMode(r.texture, r.blend);
        SDL_SetTextureScaleMode(r.texture, r.mode);
        SDL_RenderSetClipRect(Sdl(), r.clip);
        EXPECT_FALSE(cache.Begin(r.texture));
        SDL_RenderSetClipRect(Sdl(), nullptr);
        SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_ADD);
        SDL_SetTextureScaleMode(r.texture, SDL_ScaleModeNearest);
    }
    EXPECT_TRUE(cache.Begin(stars->texture));
    cache.End();

    SparseCopyCache elsewhere(Sdl(), false, [](const SDL_Texture*) { return true; });
    EXPECT_FALSE(elsewhere.Begin(stars->texture)) << "only SDL's software renderer is drawn for";
}

TEST_F(SparseCopyCacheTest, ARepeatedScrollingStarFieldLooksAsItsCopiesDid)
{
    // The star background's way of drawing: a picture repeated 1.4 x 1.1 times across a box that overhangs
    // the output, scrolled by fractions of a repeat.
    SparseCopyCache off(Sdl(), false, {});
    const SDL_FRect box{-20.3f, -6.6f, 171.0f, 110.0f};
    for (const float offsetV : {0.0f, 0.137f, 0.5f, 0.861f})
    {
        SCOPED_TRACE(offsetV);
        const auto draw = [&](SparseCopyCache& sparse)
        {
            return Drawn(
                [&]
                {
                    SpriteDraw::Tiled(world.render->GetScaledCopies(), sparse, *stars, box, 0.25f, offsetV,
                                      1.4f, 1.1f, {255, 255, 255, 255}, BlendMode::Additive);
                });
        };
        const SurfacePtr copied = draw(off);
        const SurfacePtr sparse = draw(world.render->GetSparseCopies());
        ASSERT_TRUE(copied && sparse);
        EXPECT_TRUE(test::SamePixels(*copied, *sparse));
        EXPECT_GT(world.render->GetSparseCopies().LastFills(), 0) << "drawn texel by texel";
    }
}

} // namespace
} // namespace pv
