/*
 * Checks how the camera converts between world units and pixels, and which camera is chosen as the
 * main one. Screen points have their origin at the lower left, while the pixels used for drawing
 * start at the top left, so the two conversions are tested apart. The expected values are worked
 * out from the screen size and view height alone.
 */
#include "RenderFixture.h"

#include "engine/render/CameraView.h"

namespace pv
{
namespace
{

struct ScreenShape
{
    int width;
    int height;
    // Height of the visible area in world units; its width follows from the screen's aspect ratio.
    float viewHeight;
};

class CameraShapeTest : public ::testing::TestWithParam<ScreenShape>
{
};

TEST_P(CameraShapeTest, CentreAndCornersMapBothWays)
{
    const ScreenShape shape = GetParam();
    test::RenderWorld world(shape.width, shape.height);
    Camera& camera = world.AddCamera(shape.viewHeight);
    // Off the origin on both axes, so a conversion that forgets the camera's position fails.
    camera.GetTransform().SetPosition({1.5f, -2.0f, -10.0f});
    world.harness->StepFrames(1);

    const float halfH = shape.viewHeight * 0.5f;
    // For 450 x 800 and height 10 this is 5 x 450 / 800 = 2.8125, which puts the lower-left corner
    // at world (-1.3125, -7).
    const float halfW = halfH * static_cast<float>(shape.width) / static_cast<float>(shape.height);
    struct Case
    {
        float sx, sy; // screen pixels, lower-left origin
        float wx, wy; // world
    };
    const float w = static_cast<float>(shape.width);
    const float h = static_cast<float>(shape.height);
    const Case cases[] = {
        {w / 2, h / 2, 1.5f, -2.0f},         {0, 0, 1.5f - halfW, -2.0f - halfH},
        {w, 0, 1.5f + halfW, -2.0f - halfH}, {0, h, 1.5f - halfW, -2.0f + halfH},
        {w, h, 1.5f + halfW, -2.0f + halfH},
    };
    for (const Case& c : cases)
    {
        const Vector3 world3 = camera.ScreenToWorldPoint({c.sx, c.sy, 7.0f});
        EXPECT_NEAR(world3.x, c.wx, 1e-4f) << c.sx << "," << c.sy;
        EXPECT_NEAR(world3.y, c.wy, 1e-4f) << c.sx << "," << c.sy;
        // The depth passed in comes back unchanged, whatever the camera's own z of -10.
        EXPECT_FLOAT_EQ(world3.z, 7.0f);
        const Vector3 back = camera.WorldToScreenPoint({c.wx, c.wy, 0.0f});
        // The tolerance is in pixels here: at 80 pixels per unit, 0.01 pixel is 0.000125 units.
        EXPECT_NEAR(back.x, c.sx, 1e-2f);
        EXPECT_NEAR(back.y, c.sy, 1e-2f);
    }
    const WorldRect view = camera.GetView().ViewRect();
    EXPECT_NEAR(view.minX, 1.5f - halfW, 1e-4f);
    EXPECT_NEAR(view.maxY, -2.0f + halfH, 1e-4f);
}

// Two portrait shapes and one landscape, where half the width (5.33) exceeds half the height (3).
INSTANTIATE_TEST_SUITE_P(Shapes, CameraShapeTest,
                         ::testing::Values(ScreenShape{450, 800, 10.0f}, ScreenShape{1080, 2400, 10.0f},
                                           ScreenShape{800, 450, 6.0f}));

TEST(CameraViewTest, DrawingPixelsHaveTheirOriginTopLeft)
{
    CameraView view;
    view.viewHeight = 10.0f;
    view.screenWidth = 450;
    view.screenHeight = 800;
    const SDL_FPoint top = view.WorldToPixel({0.0f, 5.0f});
    EXPECT_FLOAT_EQ(top.x, 225.0f);
    // World y = 5 is the top of a 10-unit view, so it lands on row 0, not 800.
    EXPECT_FLOAT_EQ(top.y, 0.0f);
    EXPECT_FLOAT_EQ(view.PixelsPerUnit(), 80.0f);
}

TEST(CameraMainTest, FirstEnabledMainCameraWins)
{
    test::RenderWorld world;
    Camera& first = world.AddCamera(10.0f);
    Camera& second = world.AddCamera(20.0f);
    EXPECT_EQ(Camera::Main(world.Engine()), &first);
    // Clearing the flag and deactivating the object each rule a camera out; with none left, the
    // result is null.
    first.SetMain(false);
    EXPECT_EQ(Camera::Main(world.Engine()), &second);
    second.GetObject().SetActive(false);
    EXPECT_EQ(Camera::Main(world.Engine()), nullptr);
}

} // namespace
} // namespace pv
