/*
 * Checks the app from command line to finished picture. The option tests feed argument lists to a
 * parser that returns either a filled set of options or nothing plus an error text, and probe the
 * limits on the target size. The run tests set the options by hand, call Init, build a scene in
 * the app's engine and then call Run, which returns once the frame limit is reached. They read the
 * captured PNG back from a temporary folder and judge the run by single pixels in it.
 */
#include "engine/app/App.h"
#include "engine/app/AppOptions.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/Body.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TempDir.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace pv
{
namespace
{

TEST(AppOptionsTest, ParsesTheCommonFlags)
{
    std::string error;
    const auto o = AppOptions::Parse({"--headless", "--frames", "120", "--capture", "out.png", "--data-dir",
                                      "/tmp/d", "--size", "1080x2400", "--fps", "30", "--never-sleep",
                                      "--show-fps", "--seed", "7", "--safe-area", "132,0,92,4"},
                                     error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->FrameLimit(), 120);
    EXPECT_EQ(o->capture, "out.png");
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->width, 1080);
    EXPECT_EQ(o->height, 2400);
    EXPECT_EQ(o->targetFrameRate, 30);
    EXPECT_TRUE(o->neverSleep);
    EXPECT_TRUE(o->showFps);
    EXPECT_EQ(o->seed, 7u);
    // The four numbers of --safe-area are taken in the order top, right, bottom, left.
    EXPECT_EQ((std::array{o->safeTop, o->safeRight, o->safeBottom, o->safeLeft}),
              (std::array{132, 0, 92, 4}));

    const auto defaults = AppOptions::Parse(std::vector<std::string_view>{}, error);
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->width, 450);
    EXPECT_EQ(defaults->height, 800);
    EXPECT_EQ(defaults->FrameLimit(), 0); // a window runs until closed
    // With no --frames given, a headless run is limited to one frame, while a window gets 0.
    EXPECT_EQ(AppOptions::Parse({"--headless"}, error)->FrameLimit(), 1);
}

// The last three cases sit exactly on the pixel bound: 8192 x 2048 and 4096 x 4096 both give
// 16777216 pixels. A limit on the side alone, or a comparison that leaves out the bound itself,
// would not pass both this test and the rejections in the next one.
TEST(AppOptionsTest, TargetSizesUpToTheBoundAreTaken)
{
    struct Case
    {
        const char* size;
        int width;
        int height;
    };
    for (const Case& c : {Case{"1x800", 1, 800}, Case{"8192x2048", 8192, 2048}, Case{"4096x4096", 4096, 4096},
                          Case{"2048x8192", 2048, 8192}})
    {
        std::string error;
        const auto o = AppOptions::Parse({"--size", c.size}, error);
        ASSERT_TRUE(o.has_value()) << c.size << ": " << error;
        EXPECT_EQ(o->width, c.width);
        EXPECT_EQ(o->height, c.height);
    }
    EXPECT_TRUE(AppOptions::IsTargetSizeAllowed(AppOptions::kMaxTargetSide, 1));
    EXPECT_FALSE(AppOptions::IsTargetSizeAllowed(1, AppOptions::kMaxTargetSide + 1));
    // 46341 is the smallest side whose square, 2147488281, passes the largest signed 32-bit value,
    // 2147483647. A product taken in int could turn negative and look small enough.
    EXPECT_FALSE(AppOptions::IsTargetSizeAllowed(46341, 46341)) << "its pixel count overflows 32 bits";
}

TEST(AppOptionsTest, RejectsBadArgumentsWithAReason)
{
    const std::vector<std::vector<std::string_view>> bad = {
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "12x"},
        {"--size", "450"},
        {"--size", "0x800"},
        {"--capture", ""},
        {"--what"},
        {"--fps", "-1"},
        {"--safe-area", "1,2,3"},
        {"--safe-area", "1,2,3,-4"},
        {"--safe-area", "1,2,3,4,5"},
        // The target bound: a side past 8192, or more than 4096 x 4096 pixels in all.
        {"--size", "8193x100"},
        {"--size", "450x16384"},
        {"--size", "4097x4097"},
        {"--size", "46341x46341"}};
    for (const auto& args : bad)
    {
        // A fresh string for each case, so that a reason left by an earlier case cannot satisfy
        // the check below.
        std::string error;
        EXPECT_FALSE(AppOptions::Parse(args, error).has_value()) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(AppTest, HeadlessRunStepsTheFramesAndCapturesTheLastOne)
{
    // Declared before the app so that it is destroyed after it: the data folder and the capture
    // lie inside.
    testing::TempDir dir;
    AppOptions options;
    options.headless = true;
    options.frames = 30;
    options.width = 120;
    options.height = 200;
    options.dataDir = dir.GetPath() / "data";
    options.capture = dir.GetPath() / "last.png";
    App app(options, "test");
    ASSERT_TRUE(app.Init());

    Engine& engine = app.GetEngine();
    SceneObject& cam = engine.CreateObject("Main Camera");
    // Blue is the channel that tells background from ball: the background has it full, the yellow
    // ball has none.
    cam.AddComponent<Camera>().SetBackgroundColor({0, 0, 1, 1});
    // A falling ball drawn at its body's interpolated pose.
    SceneObject& ball = engine.CreateObject("ball");
    ball.GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    Body& body = ball.AddComponent<Body>();
    // Without gravity the speed stays at 6 units/s, so the end position is plain arithmetic: 2 - 6
    // x 0.5 = -1.
    body.SetGravityScale(0.0f);
    body.SetVelocity({0.0f, -6.0f});
    ball.AddComponent<CircleCollider>();
    SpriteRenderer& sprite = ball.AddComponent<SpriteRenderer>();
    sprite.SetSprite("circle");
    sprite.SetColor({1, 1, 0, 1});

    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.GetFramesRun(), 30);
    EXPECT_EQ(engine.GetClock().GetFrameCount(), 30);

    const SurfacePtr loaded(IMG_Load(options.capture.c_str()));
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 120);
    EXPECT_EQ(loaded->h, 200);
    // Converted so that the bytes of a pixel are red, green, blue, alpha in memory, whatever
    // layout the PNG was loaded in.
    const SurfacePtr png(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    // After 0.5 s at 6 units/s the ball is at y = -1: pixel row 100 + 20 = 120 (20 pixels per unit).
    const Vector2 drawn = body.GetInterpolatedPosition();
    // The row follows the pose the body reports, not the ideal -1, so a small lag from
    // interpolation does not move the sample off the ball. World y points up and rows count down,
    // hence the minus sign.
    const int row = static_cast<int>(100 - drawn.y * 20);
    // Column 60 is the middle of the 120 pixel width, at 4 bytes a pixel. Rows are stepped by
    // pitch because a surface may pad them.
    const auto* p = static_cast<const Uint8*>(png->pixels) + row * png->pitch + 60 * 4;
    EXPECT_GT(p[0], 200);
    EXPECT_GT(p[1], 200);
    EXPECT_LT(p[2], 50);
    // The tolerance of 0.15 units is 3 pixels here, or 0.025 s of travel at 6 units/s.
    EXPECT_NEAR(drawn.y, -1.0f, 0.15f);
}

TEST(AppTest, WindowedRunOpensAWindowAndCapturesWithoutADisplay)
{
    // Must be set before Init, since SDL picks its drivers when its subsystems start. The values
    // stay set for the rest of the process.
    setenv("SDL_VIDEODRIVER", "dummy", 1); // SDL's display-less video driver still makes real windows
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::TempDir dir;
    AppOptions options;
    // Needed for Run to return: a window without a frame limit runs until it is closed.
    options.frames = 3;
    options.targetFrameRate = 0; // unpaced: no sleeping in a test
    options.dataDir = dir.GetPath() / "data";
    options.capture = dir.GetPath() / "window.png";
    App app(options, "windowed test");
    ASSERT_TRUE(app.Init());
    ASSERT_NE(app.GetDevice().Window(), nullptr);
    EXPECT_EQ(app.GetDevice().Width(), 450);
    EXPECT_EQ(app.GetDevice().Height(), 800);
    app.GetEngine().CreateObject("Main Camera").AddComponent<Camera>().SetBackgroundColor({0, 1, 0, 1});
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.GetFramesRun(), 3);
    const SurfacePtr loaded(IMG_Load(options.capture.c_str()));
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    const SurfacePtr png(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    // The middle of the default 450 x 800 window, where nothing but the green camera background is
    // drawn.
    const auto* p = static_cast<const Uint8*>(png->pixels) + 400 * png->pitch + 225 * 4;
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
}

} // namespace
} // namespace pv
