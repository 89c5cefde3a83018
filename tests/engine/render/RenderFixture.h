#pragma once
// A headless engine with a render system on an offscreen surface of a chosen size, and helpers to read the
// finished frame.

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TexturePixels.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace pv::test
{

/// Owns the device first so it outlives the engine's systems.
class RenderWorld
{
public:
    explicit RenderWorld(int width = 450, int height = 800)
        : device(RenderDevice::Create({.width = width, .height = height, .headless = true})),
          harness(std::make_unique<testing::TestHarness>())
    {
        render = &Engine().AddSystem<RenderSystem>(*device);
    }
    ~RenderWorld() { harness.reset(); }

    pv::Engine& Engine() { return harness->GetEngine(); }

    /// A main camera at the origin with the given view height and background.
    Camera& AddCamera(float viewHeight = 10.0f, Color background = Color::Black())
    {
        SceneObject& object = Engine().CreateObject("Main Camera");
        Camera& camera = object.AddComponent<Camera>();
        camera.SetViewHeight(viewHeight);
        camera.SetBackgroundColor(background);
        return camera;
    }

    /// Runs frames and returns a copy of the last finished frame (RGBA).
    SurfacePtr FrameAfter(int frames = 1)
    {
        harness->StepFrames(frames);
        return render->CaptureNow();
    }

    static SDL_Color Pixel(const SDL_Surface& s, int x, int y)
    {
        const auto* p = static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<testing::TestHarness> harness;
    RenderSystem* render = nullptr;
};

/// Expects a pixel to be within tolerance of an RGB value.
inline void ExpectRgbNear(SDL_Color actual, int r, int g, int b, int tolerance, const char* what)
{
    EXPECT_NEAR(actual.r, r, tolerance) << what;
    EXPECT_NEAR(actual.g, g, tolerance) << what;
    EXPECT_NEAR(actual.b, b, tolerance) << what;
}

/// True when both surfaces have the same size and the same 32-bit pixels.
inline bool SamePixels(const SDL_Surface& a, const SDL_Surface& b)
{
    if (a.w != b.w || a.h != b.h)
        return false;
    for (int y = 0; y < a.h; ++y)
    {
        if (std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                        static_cast<const Uint8*>(b.pixels) + y * b.pitch,
                        static_cast<std::size_t>(a.w) * 4) != 0)
            return false;
    }
    return true;
}

/// A static w x h RGBA texture whose texel (x, y) is colour(x, y).
template <class Colour>
TexturePtr MakeTexture(SDL_Renderer* renderer, int w, int h, Colour&& colour)
{
    std::vector<SDL_Color> texels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
            texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x] = colour(x, y);
    }
    // Made as the engine makes its pictures (with SDL's software renderer: ARGB8888 pixels it knows).
    SurfacePtr picture(
        SDL_CreateRGBSurfaceWithFormatFrom(texels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32));
    return TexturePixels::Make(renderer, *picture);
}

} // namespace pv::test
