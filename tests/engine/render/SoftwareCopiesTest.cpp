// The engine's own blits of texture regions at their size against SDL's software renderer drawing the same
// copies: every look (plain alpha blending, tinted, faded, additive), into outputs with and without an alpha
// channel, cut by the output's edges and by a clip rectangle, over pixels of every alpha. And the division
// the blits rest on, for every product of two channels.

#include "RenderFixture.h"

#include "engine/render/DrawCalls.h"
#include "engine/render/SoftwareCopies.h"

#include <string>

namespace pv
{
namespace
{

TEST(SoftwareCopies, TheDivisionBy255IsExactForEveryProductOfTwoChannels)
{
    for (Uint32 x = 0; x <= 255u * 255u; ++x)
    {
        ASSERT_EQ((x + 1 + (x >> 8)) >> 8, x / 255) << x;
    }
}

/// Random-looking texels with every alpha, 0 and 255 among them.
SDL_Color Texel(int x, int y)
{
    const unsigned k = static_cast<unsigned>(x * 73 + y * 151 + x * y * 7);
    const Uint8 alpha = (x + y) % 5 == 0 ? 0 : ((x * 3 + y) % 7 == 0 ? 255 : static_cast<Uint8>(k * 29));
    return {static_cast<Uint8>(k * 13), static_cast<Uint8>(k * 41 + 7), static_cast<Uint8>(k * 97 + 3),
            alpha};
}

/// An output filled with pixels of every value (also its alpha or spare byte).
void Scramble(SDL_Surface& output)
{
    for (int y = 0; y < output.h; ++y)
    {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(output.pixels) + y * output.pitch);
        for (int x = 0; x < output.w; ++x)
            row[x] = static_cast<Uint32>(x * 2654435761u ^ y * 40503u);
    }
}

TEST(SoftwareCopies, BlitWhatSdlsSoftwareRendererBlits)
{
    struct Look
    {
        const char* name;
        SDL_Color tint;
        SDL_BlendMode blend;
    };
    const Look looks[] = {
        {"plain", {255, 255, 255, 255}, SDL_BLENDMODE_BLEND},
        {"tinted", {200, 90, 255, 255}, SDL_BLENDMODE_BLEND},
        {"faded", {255, 255, 255, 140}, SDL_BLENDMODE_BLEND},
        {"tinted and faded", {30, 255, 180, 77}, SDL_BLENDMODE_BLEND},
        {"added", {255, 255, 255, 255}, SDL_BLENDMODE_ADD},
        {"added, tinted", {255, 120, 40, 200}, SDL_BLENDMODE_ADD},
    };
    struct Place
    {
        const char* name;
        SDL_Rect src;
        SDL_FRect dst;
        bool clipped;
    };
    const Place places[] = {
        {"inside", {0, 0, 37, 23}, {5.6f, 9.2f, 37.0f, 23.0f}, false},
        {"past the left and top edges", {3, 2, 30, 20}, {-7.0f, -4.5f, 30.0f, 20.0f}, false},
        {"past the right and bottom edges", {0, 0, 37, 23}, {50.0f, 40.0f, 37.0f, 23.0f}, false},
        {"cut by a clip", {0, 0, 37, 23}, {10.0f, 10.0f, 37.0f, 23.0f}, true},
    };
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888})
    {
        SurfacePtr output(SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, format));
        RendererPtr renderer(SDL_CreateSoftwareRenderer(output.get()));
        ASSERT_TRUE(output && renderer);
        const TexturePtr texture = test::MakeTexture(renderer.get(), 37, 23, Texel);
        ASSERT_NE(texture, nullptr);
        for (const Look& look : looks)
        {
            for (const Place& place : places)
            {
                SCOPED_TRACE(std::string(look.name) + ", " + place.name +
                             (format == SDL_PIXELFORMAT_RGB888 ? ", no alpha" : ", alpha"));
                SDL_SetTextureColorMod(texture.get(), look.tint.r, look.tint.g, look.tint.b);
                SDL_SetTextureAlphaMod(texture.get(), look.tint.a);
                SDL_SetTextureBlendMode(texture.get(), look.blend);
                const SDL_Rect clip{16, 12, 20, 14};
                const auto draw = [&](bool ours)
                {
                    Scramble(*output);
                    SDL_RenderSetClipRect(renderer.get(), place.clipped ? &clip : nullptr);
                    DrawCalls::SetSoftwareOutput(
                        renderer.get(), ours ? std::function<SDL_Surface*()>([&] { return output.get(); })
                                             : std::function<SDL_Surface*()>());
                    DrawCalls::Copy(renderer.get(), texture.get(), &place.src, &place.dst);
                    SDL_RenderFlush(renderer.get());
                    DrawCalls::SetSoftwareOutput(renderer.get(), {});
                    SDL_RenderSetClipRect(renderer.get(), nullptr);
                    SurfacePtr copy(SDL_ConvertSurfaceFormat(output.get(), format, 0));
                    return copy;
                };
                const SurfacePtr sdl = draw(false);
                const SurfacePtr ours = draw(true);
                ASSERT_TRUE(sdl && ours);
                EXPECT_TRUE(test::SamePixels(*sdl, *ours));
            }
        }
    }
}

} // namespace
} // namespace pv
