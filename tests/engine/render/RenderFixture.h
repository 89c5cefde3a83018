#pragma once
// A headless engine with a render system on an offscreen surface of a chosen size, and helpers to read the
// finished frame.

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <memory>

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

} // namespace pv::test
