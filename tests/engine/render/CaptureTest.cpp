/*
 * Draws known scenes and checks the pixels that come out, either from a PNG written on request or
 * from a frame read back directly. It covers boxes, labels, lines, sliced and tiled sprites,
 * colour tweens and overlays. Expected places follow from 80 pixels per unit with y flipped, so
 * world (x, y) is pixel (225 + 80x, 400 - 80y). Captures and overlays take effect while a frame is
 * stepped, so each test sets up first, steps, and only then looks.
 */
#include "RenderFixture.h"

#include "engine/render/FpsOverlay.h"
#include "engine/render/LineSprite.h"
#include "engine/render/OverlayDrawer.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"

#include <SDL2/SDL_image.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace pv
{
namespace
{

// Makes a solid box centred on a world position. The reference is returned so that a test can
// change blend mode, layer or rotation before the first frame.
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

    // A relative path; the callback is expected to report it resolved under the data folder.
    const std::filesystem::path file = "shots/frame.png";
    bool done = false;
    // The callback holds references to locals, so the frame that runs it must be stepped before
    // they go out of scope.
    world.render->RequestCapture(file, [&](const std::filesystem::path& path, bool ok)
                                 { done = ok && path == world.harness->GetDataDir() / file; });
    world.harness->StepFrames(1);
    ASSERT_TRUE(done);

    const SurfacePtr loaded(IMG_Load((world.harness->GetDataDir() / file).c_str()));
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    ASSERT_EQ(loaded->w, 450);
    ASSERT_EQ(loaded->h, 800);
    // The loader picks a surface format to suit the file, so the picture is converted to one fixed
    // byte order before pixels are read.
    const SurfacePtr png(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    const auto at = [&](int x, int y) { return test::RenderWorld::Pixel(*png, x, y); };

    test::ExpectRgbNear(at(5, 5), 51, 102, 153, 1, "background");
    test::ExpectRgbNear(at(100, 240), 255, 0, 0, 1, "red box");
    test::ExpectRgbNear(at(200, 240), 0, 255, 0, 1, "green box over the red one (higher order)");
    test::ExpectRgbNear(at(300, 240), 0, 255, 0, 1, "green box alone");
    // Half of the background plus half of the blue: (51 / 2, 102 / 2, (153 + 255) / 2) is about
    // (25, 51, 204). The tolerance of 2 allows for rounding.
    test::ExpectRgbNear(at(305, 560), 25, 51, 204, 2, "half-transparent blue over the background");
    // Only red rises: 51 + 0.5 x 255 is about 179, and nothing is taken from the background as
    // normal blending would.
    test::ExpectRgbNear(at(105, 560), 179, 102, 153, 2, "additive red adds to the background");
    test::ExpectRgbNear(at(385, 20), 255, 255, 0, 1, "upright bar, top");
    test::ExpectRgbNear(at(385, 140), 255, 255, 0, 1, "upright bar, bottom");
    // The bar's centre is pixel (385, 80). Lying flat it would reach x = 465 and cover this point,
    // so this shows that it was turned.
    test::ExpectRgbNear(at(420, 80), 51, 102, 153, 1, "beside the upright bar");
    EXPECT_EQ(at(5, 5).a, 255);

    // The label's centre is at row 400 + 4 x 80 = 720, inside the window scanned here. The
    // background's red is only 51, so just the near-white digits pass the test.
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
    // The last pixel of the last row, read to show that the clear and the capture reach the far
    // corner.
    test::ExpectRgbNear(test::RenderWorld::Pixel(*frame, 63, 31), 255, 0, 0, 0, "cleared to the background");
    const std::filesystem::path copy = world.harness->GetDataDir() / "copy.png";
    ASSERT_TRUE(RenderDevice::WritePng(*frame, copy.string()));
    const SurfacePtr reread(IMG_Load(copy.c_str()));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->w, 64);
    EXPECT_EQ(reread->h, 32);

    // A file where the folder should be: the write fails, the callback says so, the frame goes on.
    const std::filesystem::path blocker = world.harness->GetDataDir() / "blocked";
    {
        // Creates an empty regular file, so that "blocked/x.png" has a file where its folder would
        // have to be.
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // Both flags start at the opposite of what is expected, so a callback that never runs is told
    // apart from one that reports success.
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
    // The baseline is taken after three frames, once the text has been drawn.
    const auto rasterised = world.render->GetTextCache().RasterCount();
    label.SetColor({1, 0, 0, 0.5f});
    world.harness->StepFrames(3);
    // Three more frames and a new colour with a new alpha leave the count alone: colour is not
    // part of what is rasterised.
    EXPECT_EQ(world.render->GetTextCache().RasterCount(), rasterised);
    label.SetText("36");
    world.harness->StepFrames(1);
    // Changed text costs exactly one more rasterisation.
    EXPECT_EQ(world.render->GetTextCache().RasterCount(), rasterised + 1);
    const Vector2 size = label.GetWorldSize();
    EXPECT_GT(size.x, 0.3f); // two digits at 0.5 units per em
    EXPECT_LT(size.x, 1.0f);
    EXPECT_TRUE(label.IsVisible());
}

/// Fills a rectangle and notes when it ran.
class RectOverlay : public OverlayDrawer
{
public:
    RectOverlay(SDL_Rect rect, SDL_Color color, std::vector<int>& order, int id)
        : m_rect(rect), m_color(color), m_order(order), m_id(id)
    {
    }
    // Notes its id before drawing, so the list shows how often and in what order the overlays ran.
    // The rectangle is in screen pixels, not world units.
    void DrawOverlay(RenderSystem& system) override
    {
        m_order.push_back(m_id);
        SDL_SetRenderDrawColor(system.GetSdlRenderer(), m_color.r, m_color.g, m_color.b, m_color.a);
        SDL_RenderFillRect(system.GetSdlRenderer(), &m_rect);
    }

private:
    SDL_Rect m_rect;
    SDL_Color m_color;
    // Held by reference, so the vector must outlive the overlay.
    std::vector<int>& m_order;
    int m_id;
};

TEST(OverlayTest, OverlaysDrawOverTheWorldInTheOrderAdded)
{
    std::vector<int> order;
    test::RenderWorld world;
    world.AddCamera(10.0f);
    // A very high sorting layer, to show that overlays stand outside the sorting of world sprites.
    // The box covers pixels x 65 to 385 and y 240 to 560.
    AddBox(world, {0, 0}, {4, 4}, {1, 0, 0, 1}).SetSortingLayer(1000);
    RectOverlay blue({200, 380, 50, 50}, {0, 0, 255, 255}, order, 1);
    // Overlaps the blue one in x 225 to 250 and y 400 to 430, where the drawing order can be seen.
    RectOverlay green({225, 400, 50, 50}, {0, 255, 0, 255}, order, 2);
    world.render->AddOverlay(blue);
    world.render->AddOverlay(green);
    world.render->AddOverlay(blue); // added once only
    SurfacePtr frame = world.FrameAfter(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    test::ExpectRgbNear(test::RenderWorld::Pixel(*frame, 210, 390), 0, 0, 255, 0, "overlay over the world");
    // This pixel lies in the overlap, so green here means the later overlay was drawn last.
    test::ExpectRgbNear(test::RenderWorld::Pixel(*frame, 240, 420), 0, 255, 0, 0, "later overlay on top");
    test::ExpectRgbNear(test::RenderWorld::Pixel(*frame, 150, 300), 255, 0, 0, 0, "world elsewhere");

    world.render->RemoveOverlay(blue);
    frame = world.FrameAfter(1);
    // The second frame adds a single 2, since only the green overlay is left.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
    test::ExpectRgbNear(test::RenderWorld::Pixel(*frame, 210, 390), 255, 0, 0, 0, "removed overlay is gone");
    // Locals are destroyed in reverse order, so the overlay goes before the world; it is taken off
    // while both still exist.
    world.render->RemoveOverlay(green);
}

TEST(OverlayTest, FpsReadOutShowsSmoothedRateInYellowAtMidLeft)
{
    test::RenderWorld world;
    world.AddCamera(10.0f);
    FpsOverlay fps;
    world.render->AddOverlay(fps);
    const SurfacePtr frame = world.FrameAfter(30);
    world.render->RemoveOverlay(fps);
    // 30 frames of 1/60 s smoothed from 0 with factor 0.1: 1/60 x (1 - 0.9^30).
    EXPECT_NEAR(fps.GetSmoothedFrameTime(), (1.0f / 60.0f) * (1.0f - std::pow(0.9f, 30.0f)), 1e-5f);
    int yellow = 0;
    int elsewhere = 0;
    for (int y = 0; y < 800; ++y)
    {
        for (int x = 0; x < 450; ++x)
        {
            const SDL_Color c = test::RenderWorld::Pixel(*frame, x, y);
            // High red and green with low blue is yellow; white text would fail on blue.
            const bool lit = c.r > 150 && c.g > 150 && c.b < 60;
            const bool inBand = y >= 400 && y < 416 && x < 120; // 16 pixels tall, bottom at 400 + 16
            (inBand ? yellow : elsewhere) += lit ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 40);
    EXPECT_EQ(elsewhere, 0);
}

TEST(SlicedSpriteTest, CornersKeepTheirSizeWhenStretched)
{
    test::RenderWorld world;
    world.AddCamera(10.0f);
    // 5 x 1 units is 400 x 80 pixels, so a plain stretch would distort the square 64-pixel picture
    // five times more across than down.
    SpriteRenderer& box = AddBox(world, {0, 0}, {5, 1}, {1, 1, 1, 1});
    box.SetSprite("box"); // 64 x 64 rounded box, radius 14, border 16
    box.SetSliced(0.01f); // the 16-pixel border is 0.16 units = 12.8 pixels on screen
    const SurfacePtr frame = world.FrameAfter(1);
    // Box spans x 25 .. 425, y 360 .. 440. The rounded corner leaves its very corner empty; a plain stretch
    // would leave a corner 200 pixels wide and 40 tall empty, so the edge a few pixels in would be empty too.
    EXPECT_EQ(test::RenderWorld::Pixel(*frame, 25, 360).r, 0);
    // The corner radius of 14 texture pixels is 14 x 0.01 x 80 = 11.2 pixels on screen. This point
    // is 15 pixels in from the left, past the curve, so the top edge is already solid.
    EXPECT_GT(test::RenderWorld::Pixel(*frame, 40, 361).r, 200);
    // The same check down the left edge, 15 pixels below the top.
    EXPECT_GT(test::RenderWorld::Pixel(*frame, 26, 375).r, 200);
    EXPECT_GT(test::RenderWorld::Pixel(*frame, 225, 400).r, 200);
}

TEST(SlicedSpriteTest, PiecesMeetWithoutSeamsAtFractionalPlaces)
{
    test::RenderWorld world;
    world.AddCamera(10.0f);
    // Position and size are chosen to fall between whole pixels, and so is the border below: 16 x
    // 0.0123 x 80 is about 15.7 pixels.
    SpriteRenderer& box = AddBox(world, {0.0031f, 0.0047f}, {3.337f, 1.113f}, {1, 1, 1, 1});
    box.SetSprite("box");
    box.SetSliced(0.0123f);
    const SurfacePtr frame = world.FrameAfter(1);
    // The box spans about x 91.7 .. 358.7 and y 355.1 .. 444.2; walk through its middle both ways.
    for (int x = 110; x <= 340; ++x)
    {
        // Stops at the first dark pixel instead of reporting one failure per column.
        ASSERT_GT(test::RenderWorld::Pixel(*frame, x, 400).r, 200) << "seam at x = " << x;
    }
    for (int y = 372; y <= 428; ++y)
    {
        ASSERT_GT(test::RenderWorld::Pixel(*frame, 225, y).r, 200) << "seam at y = " << y;
    }
}

TEST(ColorTweenTest, FadeAndColourTweensDriveSpritesAndLabels)
{
    test::RenderWorld world;
    world.AddCamera(10.0f);
    SpriteRenderer& sprite = AddBox(world, {0, 0}, {1, 1}, {1, 1, 1, 1});
    TextLabel& label = world.Engine().CreateObject("label").AddComponent<TextLabel>();
    world.Engine().GetTweens().FadeTo(sprite, 0.0f, 0.5f);
    world.Engine().GetTweens().ColorTo(label, Color(1, 0, 0, 1), 0.5f);
    // Runs past the 0.5 s of both tweens, so the end values are read and not a step on the way.
    world.harness->StepSeconds(0.6);
    EXPECT_NEAR(sprite.GetColor().a, 0.0f, 1e-4f);
    EXPECT_NEAR(sprite.GetColor().r, 1.0f, 1e-4f); // a fade keeps the colour
    EXPECT_NEAR(label.GetColor().g, 0.0f, 1e-4f);
    EXPECT_NEAR(label.GetColor().r, 1.0f, 1e-4f);
    const SurfacePtr frame = world.FrameAfter(1);
    // The box was white on black, so any trace left of it would show in green.
    EXPECT_EQ(test::RenderWorld::Pixel(*frame, 225, 400).g, 0) << "a faded sprite draws nothing";
}

TEST(LineSpriteTest, SetLinePlacesTurnsAndSizesTheLine)
{
    test::RenderWorld world;
    world.AddCamera(10.0f);
    LineSprite& line = world.Engine().CreateObject("line").AddComponent<LineSprite>();
    line.SetLine({-1.0f, -1.0f}, {1.0f, 1.0f}, 0.1f);
    // The line runs 2 units along each axis, so its length is the square root of 8, about 2.83.
    EXPECT_NEAR(line.GetSize().x, 2.0f * std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(line.GetTransform().GetRotation(), 45.0f, 1e-4f);
    const SurfacePtr frame = world.FrameAfter(1);
    // The diagonal passes through (0.5, 0.5) = pixel (265, 360); (0.5, -0.5) = (265, 440) stays dark.
    EXPECT_GT(test::RenderWorld::Pixel(*frame, 265, 360).r, 200);
    EXPECT_EQ(test::RenderWorld::Pixel(*frame, 265, 440).r, 0);
}

TEST(TiledSpriteTest, OffsetScrollsTheTextureRoundAndTilingRepeatsIt)
{
    test::RenderWorld world;
    world.AddCamera(10.0f);
    PixelCanvas canvas(4, 4); // top half red, bottom half blue
    // The two fills split the canvas at y = 2 without overlap, so each pixel gets just one colour.
    canvas.FillCoverage([](float, float y) { return y < 2.0f ? 1.0f : 0.0f; }, {1, 0, 0, 1});
    canvas.FillCoverage([](float, float y) { return y >= 2.0f ? 1.0f : 0.0f; }, {0, 0, 1, 1});
    TexturePtr texture = canvas.ToTexture(world.device->Renderer());
    // Four texture rows are stretched over 160 pixels; nearest sampling keeps the edge between red
    // and blue sharp. This has to come before the texture is moved into the sprite store.
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    const Sprite* halves = world.render->GetSprites().Add("halves", std::move(texture));
    SpriteRenderer& background = AddBox(world, {0, 0}, {2, 2}, {1, 1, 1, 1}); // pixel rows 320 .. 480
    background.SetSprite(halves);

    struct Case
    {
        Vector2 offset;
        Vector2 tiling;
        const char* bands; // colour at rows 330, 370, 410, 450: r = red, b = blue
    };
    // Row 330 lies 0.0625 of the way down the box. An offset of 0.25 is taken away and wraps to
    // 0.8125, in the blue half, so that case starts with b. 3.25 gives the same bands because
    // whole turns drop out. A tiling of 2 doubles the position: row 370 at 0.3125 becomes 0.625,
    // blue.
    const Case cases[] = {{{0, 0}, {1, 1}, "rrbb"},
                          {{0, 0.5f}, {1, 1}, "bbrr"},
                          {{0, 0.25f}, {1, 1}, "brrb"},
                          {{0, 3.25f}, {1, 1}, "brrb"},
                          {{0, 0}, {1, 2}, "rbrb"}};
    for (const Case& c : cases)
    {
        background.SetTextureOffset(c.offset);
        background.SetTiling(c.tiling);
        const SurfacePtr frame = world.FrameAfter(1);
        // One row in each 40-pixel quarter of the box, clear of the edges between bands.
        const int rows[4] = {330, 370, 410, 450};
        for (int i = 0; i < 4; ++i)
        {
            const SDL_Color px = test::RenderWorld::Pixel(*frame, 225, rows[i]);
            // A mixed or missing colour becomes a question mark, which matches no expected band.
            const char got = px.r > 200 && px.b < 50 ? 'r' : px.b > 200 && px.r < 50 ? 'b' : '?';
            EXPECT_EQ(got, c.bands[i])
                << "offset " << c.offset.y << " tiling " << c.tiling.y << " row " << rows[i];
        }
    }
}

} // namespace
} // namespace pv
