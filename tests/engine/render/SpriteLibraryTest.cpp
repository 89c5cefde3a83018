/*
 * Checks sprites from the bottom up: signed distances to shapes, the soft edges a canvas makes
 * from them, then finished textures fetched by name. The first two need no device. The sprite
 * tests share a fixture that builds a headless device, a factory on its renderer and a library on
 * that factory; they look sprites up in the library, and those that judge pixels draw one sprite
 * on black and read the frame back.
 */
#include "engine/render/PixelCanvas.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ShapeDistance.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteLibrary.h"

#include <gtest/gtest.h>

#include <array>

namespace pv
{
namespace
{

/// Draws a sprite's texture 1:1 at the origin of a cleared headless frame and reads the frame back.
class SpriteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame bounds what can be checked: Pixel does no range check, so sprites and sample
        // points must fit within 256 x 256.
        device = RenderDevice::Create({.width = 256, .height = 256, .headless = true});
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null device.
        ASSERT_NE(device, nullptr);
        factory = std::make_unique<SpriteFactory>(device->Renderer(), 1.0f);
        library = std::make_unique<SpriteLibrary>(device->Renderer(), *factory);
    }

    // Copies only the sprite's region, stretched to dst. Any colour other than black in the result
    // comes from the sprite.
    SurfacePtr DrawAlone(const Sprite& sprite, SDL_FRect dst)
    {
        device->Clear({0, 0, 0, 255});
        SDL_RenderCopyF(device->Renderer(), sprite.texture, &sprite.region, &dst);
        return device->ReadPixels();
    }

    static SDL_Color Pixel(const SDL_Surface& s, int x, int y)
    {
        // Rows are stepped by pitch, which may exceed four bytes times the width.
        const auto* p = static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // Members are destroyed in reverse, so the library and factory go before the device whose
    // renderer they were given.
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<SpriteFactory> factory;
    std::unique_ptr<SpriteLibrary> library;
};

TEST(ShapeDistanceTest, SignsAndDistances)
{
    using shape::Point;
    // Negative means inside: the point is 3 from the centre, and 3 - 5 = -2.
    EXPECT_FLOAT_EQ(shape::Circle({13, 10}, {10, 10}, 5), -2.0f);
    // The two fives are half extents: 10 from the centre less 5 leaves 5.
    EXPECT_FLOAT_EQ(shape::RoundedBox({20, 10}, {10, 10}, 5, 5, 0), 5.0f);
    // The last argument is half the band's width: |0 - 5| - 1 = 4. At x = 14.5 below it is |4.5 -
    // 5| - 1 = -0.5, inside.
    EXPECT_FLOAT_EQ(shape::Ring({10, 10}, {10, 10}, 5, 1), 4.0f); // centre is outside the band
    EXPECT_LT(shape::Ring({14.5f, 10}, {10, 10}, 5, 1), 0.0f);
    const std::array<Point, 4> square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    EXPECT_FLOAT_EQ(shape::Polygon({5, 5}, square), -5.0f);
    EXPECT_FLOAT_EQ(shape::Polygon({13, 5}, square), 3.0f);
    // A concave "L": the notch is outside.
    const std::array<Point, 6> ell{{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}};
    // (8, 8) lies within the bounding box but beyond both arms, while (2, 8) is in the upright
    // arm.
    EXPECT_GT(shape::Polygon({8, 8}, ell), 0.0f);
    EXPECT_LT(shape::Polygon({2, 8}, ell), 0.0f);
}

TEST(PixelCanvasTest, EdgesAreAntiAliased)
{
    PixelCanvas canvas(20, 20);
    // Radius 7.5 puts the edge near x = 2.5 and 17.5 on the middle row, halfway through pixels 2
    // and 17, so each is about half covered.
    canvas.Fill([](float x, float y) { return shape::Circle({x, y}, {10, 10}, 7.5f); }, Color::White());
    EXPECT_FLOAT_EQ(canvas.At(10, 10).a, 1.0f);
    EXPECT_FLOAT_EQ(canvas.At(0, 0).a, 0.0f);
    int partial = 0;
    for (int x = 0; x < 20; ++x)
    {
        const float a = canvas.At(x, 10).a;
        partial += (a > 0.05f && a < 0.95f) ? 1 : 0;
    }
    EXPECT_EQ(partial, 2); // one soft pixel at each side of the disc on the middle row
}

TEST_F(SpriteFixture, BuiltInShapesHaveTheirOutline)
{
    struct Case
    {
        const char* name;
        float insideU, insideV;   // a point inside, in region fractions
        float outsideU, outsideV; // a point outside
    };
    // The ring is sampled the other way round: its inside point is near the rim and its outside
    // point is the hollow centre.
    const Case cases[] = {
        {"circle", 0.5f, 0.5f, 0.02f, 0.02f},  {"ring", 0.98f, 0.5f, 0.5f, 0.5f},
        {"arrow", 0.5f, 0.2f, 0.1f, 0.9f},     {"capsule", 0.5f, 0.5f, 0.01f, 0.05f},
        {"box", 0.5f, 0.5f, 0.005f, 0.005f},   {"glow", 0.5f, 0.5f, 0.02f, 0.02f},
        {"medal_1", 0.5f, 0.5f, 0.01f, 0.01f}, {"button", 0.5f, 0.5f, 0.005f, 0.005f},
    };
    for (const Case& c : cases)
    {
        const Sprite* sprite = library->Get(c.name);
        ASSERT_NE(sprite, nullptr) << c.name;
        const float w = static_cast<float>(sprite->region.w);
        const float h = static_cast<float>(sprite->region.h);
        const SurfacePtr shot = DrawAlone(*sprite, {0, 0, w, h});
        ASSERT_NE(shot, nullptr);
        const SDL_Color in = Pixel(*shot, static_cast<int>(c.insideU * w), static_cast<int>(c.insideV * h));
        const SDL_Color out =
            Pixel(*shot, static_cast<int>(c.outsideU * w), static_cast<int>(c.outsideV * h));
        // The sum runs to 765, so 400 asks for a clearly bright pixel without fixing its shade;
        // outside, even a faint trace of the sprite fails.
        EXPECT_GT(in.r + in.g + in.b, 400) << c.name;
        EXPECT_EQ(out.r + out.g + out.b, 0) << c.name;
    }
}

TEST_F(SpriteFixture, DensityScalesTexturePixels)
{
    // A second factory at twice the density, on the same renderer, is compared with the fixture's
    // at 1.0. Borders are measured in texture pixels and must grow along with the region.
    SpriteFactory dense(device->Renderer(), 2.0f);
    SpriteLibrary denseLibrary(device->Renderer(), dense);
    EXPECT_EQ(denseLibrary.Get("circle")->region.w, 2 * library->Get("circle")->region.w);
    EXPECT_EQ(denseLibrary.Get("box")->border.left, 2 * library->Get("box")->border.left);
}

TEST_F(SpriteFixture, FlagsLoadByCountryCodeAndScaleWithoutBlur)
{
    const Sprite* flag = library->Get("nation/flag_kr");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->region.w, 16);
    EXPECT_EQ(flag->region.h, 11);
    EXPECT_EQ(library->Get("nation/flag_KR") == nullptr, false); // upper-case codes map to the same file
    // Starts as the wrong answer, so a query that fails to set it cannot pass.
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    SDL_GetTextureScaleMode(flag->texture, &mode);
    EXPECT_EQ(mode, SDL_ScaleModeNearest);

    // Enlarged 8x, every pixel of the output equals one of the 16 x 11 source pixels: no blended edges.
    const SurfacePtr small = DrawAlone(*flag, {0, 0, 16, 11});
    const SurfacePtr big = DrawAlone(*flag, {0, 0, 128, 88});
    // Steps of 3 against blocks of 8 reach every offset within a block, its first and last pixels
    // included, where blending would show.
    for (int y = 0; y < 88; y += 3)
    {
        for (int x = 0; x < 128; x += 3)
        {
            const SDL_Color b = Pixel(*big, x, y);
            // Integer division finds the source pixel: x = 15 belongs to column 1, x = 16 to
            // column 2.
            const SDL_Color s = Pixel(*small, x / 8, y / 8);
            ASSERT_EQ(b.r, s.r);
            ASSERT_EQ(b.g, s.g);
            ASSERT_EQ(b.b, s.b);
        }
    }
}

TEST_F(SpriteFixture, UnknownNamesAndUnsafeFlagCodesGiveNothing)
{
    // Well formed but without a flag, unlike the codes below with dots, slashes, a digit or no
    // letters; Get answers null for both kinds.
    EXPECT_EQ(library->Get("nation/flag_zz"), nullptr);
    EXPECT_EQ(library->Get("nation/flag_../../../etc/passwd"), nullptr);
    EXPECT_EQ(library->Get("nation/flag_k1"), nullptr);
    EXPECT_EQ(library->Get("nation/flag_"), nullptr);
    EXPECT_EQ(library->Get("no such sprite"), nullptr);
    // Asked directly, because a null from Get does not tell a refused spelling from a missing
    // flag. "england" shows that codes may be longer than two letters.
    EXPECT_FALSE(SpriteLibrary::IsFlagCode("a/"));
    EXPECT_TRUE(SpriteLibrary::IsFlagCode("england"));
}

} // namespace
} // namespace pv
