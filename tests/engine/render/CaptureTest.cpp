#include "RenderFixture.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"

#include <SDL2/SDL_image.h>

#include <filesystem>

namespace pv
{
namespace
{

SpriteRenderer& AddBox(test::RenderWorld& world, Vector2 at, Vector2 size, Color color, int order = 0)
{
    SceneObject& o = world.Engine().CreateObject("box");
    o.GetTransform().SetPosition({at.x, at.y, 0.0f});
    SpriteRenderer& r = o.AddComponent<SpriteRenderer>();
    r.SetSprite("white");
    r.SetSize(size);
    r.SetColor(color);
    r.SetSortingOrder(order);
    return r;
}

// 450 x 800 pixels, view height 10: 80 pixels per unit, world origin at pixel (225, 400).
TEST(CaptureTest, FinishedFrameOfAKnownSceneIsWrittenAsPng)
{
    test::RenderWorld world;
    world.AddCamera(10.0f, Color(0.2f, 0.4f, 0.6f));             // (51, 102, 153)
    AddBox(world, {0.0f, 2.0f}, {2.0f, 2.0f}, {0, 1, 0, 1}, 1);  // green, drawn above the red box
    AddBox(world, {-1.0f, 2.0f}, {2.0f, 2.0f}, {1, 0, 0, 1}, 0); // red
    AddBox(world, {1.0f, -2.0f}, {1.0f, 1.0f}, {0, 0, 1, 0.5f}); // half-transparent blue
    AddBox(world, {-1.5f, -2.0f}, {1.0f, 1.0f}, {0.5f, 0, 0, 1}).SetBlendMode(BlendMode::Additive);
    SpriteRenderer& bar = AddBox(world, {2.0f, 4.0f}, {2.0f, 0.5f}, {1, 1, 0, 1});
    bar.GetTransform().SetRotation(90.0f); // stands upright: 40 pixels wide, 160 tall
    SceneObject& labelObject = world.Engine().CreateObject("label");
    labelObject.GetTransform().SetPosition({0.0f, -4.0f, 0.0f});
    TextLabel& label = labelObject.AddComponent<TextLabel>();
    label.SetText("88");
    label.SetFontSize(0.8f);

    const std::filesystem::path file = "shots/frame.png";
    bool done = false;
    world.render->RequestCapture(file, [&](const std::filesystem::path& path, bool ok)
                                 { done = ok && path == world.harness->GetDataDir() / file; });
    world.harness->StepFrames(1);
    ASSERT_TRUE(done);

    const SurfacePtr loaded(IMG_Load((world.harness->GetDataDir() / file).c_str()));
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    ASSERT_EQ(loaded->w, 450);
    ASSERT_EQ(loaded->h, 800);
    const SurfacePtr png(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    const auto at = [&](int x, int y) { return test::RenderWorld::Pixel(*png, x, y); };

    test::ExpectRgbNear(at(5, 5), 51, 102, 153, 1, "background");
    test::ExpectRgbNear(at(100, 240), 255, 0, 0, 1, "red box");
    test::ExpectRgbNear(at(200, 240), 0, 255, 0, 1, "green box over the red one (higher order)");
    test::ExpectRgbNear(at(300, 240), 0, 255, 0, 1, "green box alone");
    test::ExpectRgbNear(at(305, 560), 25, 51, 204, 2, "half-transparent blue over the background");
    test::ExpectRgbNear(at(105, 560), 179, 102, 153, 2, "additive red adds to the background");
    test::ExpectRgbNear(at(385, 20), 255, 255, 0, 1, "upright bar, top");
    test::ExpectRgbNear(at(385, 140), 255, 255, 0, 1, "upright bar, bottom");
    test::ExpectRgbNear(at(420, 80), 51, 102, 153, 1, "beside the upright bar");
    EXPECT_EQ(at(5, 5).a, 255);

    int lit = 0;
    for (int y = 690; y < 750; ++y)
    {
        for (int x = 190; x < 260; ++x)
        {
            const SDL_Color c = at(x, y);
            lit += (c.r > 200 && c.g > 200 && c.b > 200) ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100) << "the label's digits";
}

TEST(CaptureTest, CaptureNowReadsWhatIsDrawnAndAFailedWriteIsReported)
{
    test::RenderWorld world(64, 32);
    world.AddCamera(4.0f, Color(1, 0, 0, 1));
    const SurfacePtr frame = world.FrameAfter(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->w, 64);
    test::ExpectRgbNear(test::RenderWorld::Pixel(*frame, 63, 31), 255, 0, 0, 0, "cleared to the background");

    // A file where the folder should be: the write fails, the callback says so, the frame goes on.
    const std::filesystem::path blocker = world.harness->GetDataDir() / "blocked";
    {
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    bool called = false;
    bool result = true;
    world.render->RequestCapture(blocker / "x.png",
                                 [&](const std::filesystem::path&, bool ok)
                                 {
                                     called = true;
                                     result = ok;
                                 });
    world.harness->StepFrames(1);
    EXPECT_TRUE(called);
    EXPECT_FALSE(result);
}

TEST(LabelTest, TextIsRasterisedOnceAndColourChangesDoNotRasteriseAgain)
{
    test::RenderWorld world;
    world.AddCamera(10.0f);
    TextLabel& label = world.Engine().CreateObject("n").AddComponent<TextLabel>();
    label.SetText("37");
    world.harness->StepFrames(3);
    const auto rasterised = world.render->GetTextCache().RasterCount();
    label.SetColor({1, 0, 0, 0.5f});
    world.harness->StepFrames(3);
    EXPECT_EQ(world.render->GetTextCache().RasterCount(), rasterised);
    label.SetText("36");
    world.harness->StepFrames(1);
    EXPECT_EQ(world.render->GetTextCache().RasterCount(), rasterised + 1);
    const Vector2 size = label.GetWorldSize();
    EXPECT_GT(size.x, 0.3f); // two digits at 0.5 units per em
    EXPECT_LT(size.x, 1.0f);
    EXPECT_TRUE(label.IsVisible());
}

} // namespace
} // namespace pv
