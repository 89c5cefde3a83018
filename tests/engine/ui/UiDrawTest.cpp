/*
 * Draws interface elements through a headless device and checks the result by reading pixels back;
 * the text tests also count rasterised pictures and compare fitted font sizes. A pixel test calls
 * Open first, builds its elements, runs Frame and then asks Pixel for colours. Design positions
 * have their origin at the centre of the screen with y pointing up, while pixels count from the
 * top-left, so the expected numbers include both a flip and a scale. Reads of one frame share a
 * single capture.
 */
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextCache.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollList.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace pv
{
namespace
{

/// A headless 450 x 800 frame (or another size) with an interface canvas; reads pixels of the last frame.
class UiDrawTest : public ::testing::Test
{
protected:
    void Open(int width, int height)
    {
        m_device = RenderDevice::Create({.width = width, .height = height, .headless = true});
        ASSERT_NE(m_device, nullptr);
        m_harness = std::make_unique<testing::TestHarness>();
        Engine& engine = m_harness->GetEngine();
        InputSystem::Of(engine).GetInput().SetPollSdl(false);
        m_render = &engine.AddSystem<RenderSystem>(*m_device);
        m_canvas = &engine.CreateObject("Canvas");
        m_canvas->AddComponent<UICanvas>();
    }

    void TearDown() override
    {
        m_harness.reset(); // the engine's systems go before the device they draw on
        m_device.reset();
    }

    // The position is local to the parent, which is the canvas when none is given. Call order
    // becomes sibling order, which decides what is drawn on top.
    SceneObject& Add(const char* name, Vector2 position, SceneObject* parent = nullptr)
    {
        SceneObject& object = m_harness->GetEngine().CreateObject(name);
        object.SetParent(parent != nullptr ? parent : m_canvas, false);
        object.GetTransform().SetLocalPosition({position.x, position.y, 0});
        return object;
    }

    UIImage& AddImage(const char* name, Vector2 position, Vector2 size, Color color,
                      SceneObject* parent = nullptr)
    {
        UIImage& image = Add(name, position, parent).AddComponent<UIImage>();
        image.SetSize(size);
        image.SetColor(color);
        return image;
    }

    /// RGBA of the output pixel at (x, y), top-left origin.
    SDL_Color Pixel(int x, int y)
    {
        // The first read after a frame captures the picture and later reads reuse it. A property
        // changed after that becomes visible to Pixel only once Frame has run again.
        if (!m_shot)
        {
            m_shot = m_render->CaptureNow();
        }
        // Rows lie pitch bytes apart, which can be more than four times the width, so the offset
        // is counted in bytes. The caller must keep x and y inside the output.
        const auto* row = static_cast<const Uint8*>(m_shot->pixels) + y * m_shot->pitch;
        const Uint8* p = row + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    void Frame()
    {
        m_harness->StepFrames(1);
        m_shot.reset();
    }

    std::unique_ptr<RenderDevice> m_device;
    std::unique_ptr<testing::TestHarness> m_harness;
    RenderSystem* m_render = nullptr;
    SceneObject* m_canvas = nullptr;
    SurfacePtr m_shot;
};

bool IsColor(SDL_Color c, Uint8 r, Uint8 g, Uint8 b)
{
    // The channels are promoted to int before the subtraction, so the difference can be negative.
    // Small rounding is tolerated: for an expected 255, 253 passes and 252 does not. Alpha is not
    // compared.
    return std::abs(c.r - r) <= 2 && std::abs(c.g - g) <= 2 && std::abs(c.b - b) <= 2;
}

TEST_F(UiDrawTest, ImagesLandWhereTheStretchedCanvasPutsThem)
{
    Open(900, 800); // twice as wide: the canvas stretches horizontally
    // Centred at (-175, 350), the square covers design x -225 .. -125 and y 300 .. 400. Horizontal
    // scale is 2 and vertical scale 1, so it fills pixels 0 .. 200 by 0 .. 100.
    AddImage("Corner", {-175, 350}, {100, 100}, {1, 0, 0, 1}); // upper-left design corner
    UIImage& bar = AddImage("Bar", {0, 0}, {200, 100}, {0, 0, 1, 1});
    bar.SetFillAmount(0.25f); // left quarter only
    Frame();
    EXPECT_TRUE(IsColor(Pixel(5, 5), 255, 0, 0));
    EXPECT_TRUE(IsColor(Pixel(195, 95), 255, 0, 0));
    EXPECT_TRUE(IsColor(Pixel(205, 105), 0, 0, 0));
    // The bar spans pixels 250 .. 650 across; a quarter reaches 350.
    EXPECT_TRUE(IsColor(Pixel(260, 400), 0, 0, 255));
    EXPECT_TRUE(IsColor(Pixel(340, 400), 0, 0, 255));
    EXPECT_TRUE(IsColor(Pixel(360, 400), 0, 0, 0));
    EXPECT_TRUE(IsColor(Pixel(640, 400), 0, 0, 0));

    // Later siblings draw on top; a transparent colour draws nothing; a hidden object draws nothing.
    AddImage("Over", {-175, 350}, {50, 50}, {0, 1, 0, 1});
    AddImage("Clear", {-175, 350}, {100, 100}, {1, 1, 1, 0});
    bar.GetObject().SetActive(false);
    Frame();
    // "Over" covers pixels 50 .. 150 by 25 .. 75, so this point is its centre. The next one lies
    // outside it but under "Clear", and must stay red.
    EXPECT_TRUE(IsColor(Pixel(100, 50), 0, 255, 0));
    EXPECT_TRUE(IsColor(Pixel(5, 5), 255, 0, 0));
    EXPECT_TRUE(IsColor(Pixel(300, 400), 0, 0, 0));
}

TEST_F(UiDrawTest, ScrollListClipsRowsToItsViewport)
{
    Open(450, 800);
    SceneObject& listObject = Add("List", {0, 0});
    UIScrollList& list = listObject.AddComponent<UIScrollList>();
    list.SetSize({300, 100});
    SceneObject& content = Add("Content", {0, 0}, &listObject);
    // Both rows are placed at the same point; the list stacks them from the top of its viewport
    // during the frame.
    AddImage("Row0", {0, 0}, {300, 80}, {1, 0, 0, 1}, &content);
    AddImage("Row1", {0, 0}, {300, 80}, {0, 1, 0, 1}, &content);
    Frame();
    // Viewport: design y -50 .. 50, pixel rows 350 .. 450. Row 0 spans 350 .. 430, row 1 430 .. 510.
    EXPECT_TRUE(IsColor(Pixel(225, 360), 255, 0, 0));
    EXPECT_TRUE(IsColor(Pixel(225, 440), 0, 255, 0));
    EXPECT_TRUE(IsColor(Pixel(225, 470), 0, 0, 0)); // clipped
    EXPECT_TRUE(IsColor(Pixel(225, 340), 0, 0, 0));

    // The rows are 160 tall in a viewport of 100, so 60 is the furthest the list can scroll. Row 1
    // then covers pixel rows 370 .. 450 and ends exactly at the viewport's bottom.
    list.SetScrollOffset(60);
    Frame();
    EXPECT_TRUE(IsColor(Pixel(225, 360), 255, 0, 0)); // row 0 now 290 .. 370, cut at 350
    EXPECT_TRUE(IsColor(Pixel(225, 340), 0, 0, 0));
    EXPECT_TRUE(IsColor(Pixel(225, 400), 0, 255, 0));
}

TEST_F(UiDrawTest, LabelDrawsItsTextInsideItsRectangle)
{
    Open(450, 800);
    if (!m_render->GetFonts().IsAvailable(FontFace::Latin))
    {
        GTEST_SKIP() << "no Latin font installed";
    }
    UILabel& label = Add("Title", {0, 0}).AddComponent<UILabel>();
    label.SetSize({400, 100});
    label.SetText("PRISM");
    label.SetFontSize(60);
    label.SetColor({1, 1, 0, 1});
    Frame();
    // Some yellow ink in the label's rectangle (pixels 25 .. 425 x 350 .. 450), none outside it.
    int inside = 0;
    // Every second pixel each way gives 10,000 samples, of which more than 50 must be almost pure
    // yellow. Blended glyph edges do not count.
    for (int y = 350; y < 450; y += 2)
    {
        for (int x = 25; x < 425; x += 2)
        {
            inside += IsColor(Pixel(x, y), 255, 255, 0) ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 50);
    int outside = 0;
    // These two rows run 50 pixels above and below the box. Yellow ink would raise the red channel
    // over the black background.
    for (int x = 0; x < 450; x += 3)
    {
        outside += Pixel(x, 300).r > 20 ? 1 : 0;
        outside += Pixel(x, 500).r > 20 ? 1 : 0;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(UISystem::Of(m_harness->GetEngine()).GetDrawnCount(), 0);
}

TEST_F(UiDrawTest, ALabelOfAnyLengthShrinksThenEndsInAnEllipsisInsideItsBox)
{
    Open(450, 800);
    UILabel& label = Add("Name", {0, 0}).AddComponent<UILabel>();
    label.SetSize({200, 30});
    label.SetFontSize(20);
    label.SetWrap(false);
    label.SetMinFontSize(12);
    label.SetEllipsis(true);
    label.SetColor({1, 1, 0, 1});
    const std::string huge(900000, 'W');
    label.SetText(huge);
    TextCache& cache = m_render->GetTextCache();
    // Taken before the first frame, so the checks below count only the pictures this label causes.
    const std::uint64_t rasterised = cache.RasterCount();
    Frame();
    const DesignCanvas canvas(450, 800);
    const UIDrawContext context{*m_render, m_render->GetSdlRenderer(), canvas};
    const SDL_FRect box{0, 0, 200, 30};
    const std::string drawn = label.DrawnText(context, box);
    EXPECT_TRUE(drawn.ends_with("\u2026"));
    // The ellipsis takes three bytes in UTF-8, so dropping three must leave nothing but the letter
    // W.
    EXPECT_EQ(drawn.substr(0, drawn.size() - 3), std::string(drawn.size() - 3, 'W'));
    EXPECT_GT(drawn.size(), 8u);
    EXPECT_FLOAT_EQ(label.DrawnStyle(context, box).fontSize, 12.0f) << "it shrank as far as it may first";
    EXPECT_EQ(cache.RasterCount(), rasterised + 1) << "only the cut text is rasterised, once";
    // The lookup needs the cut text and the shrunken style; the label's own text and size 20 would
    // describe a different picture.
    const TextTexture* texture =
        cache.Get(drawn, UIText::CacheStyle(context, label.DrawnStyle(context, box), 200, drawn));
    ASSERT_NE(texture, nullptr);
    // The output has the same size as the design canvas, so texture pixels compare directly with
    // the box's units.
    EXPECT_LE(texture->width, 200);
    EXPECT_LE(texture->height, 30);
    // Ink inside the box (pixels 125 .. 325 x 385 .. 415) only.
    int outside = 0;
    // The row crosses the middle of the box, with two pixels of tolerance at either side.
    for (int x = 0; x < 450; ++x)
        outside += Pixel(x, 400).r > 20 && (x < 123 || x > 327) ? 1 : 0;
    EXPECT_EQ(outside, 0);
    Frame();
    EXPECT_EQ(cache.RasterCount(), rasterised + 1) << "a still label is not fitted or rasterised again";

    // A label that neither shrinks nor cuts still never makes a picture larger than the output allows.
    label.SetMinFontSize(0);
    label.SetEllipsis(false);
    label.SetWrap(true);
    label.SetSize({400, 100});
    Frame();
    // With shrinking and cutting off, the full text and the label's own style identify the
    // picture. The limits below are twice the output's width and height.
    const TextTexture* wrapped = cache.Get(huge, UIText::CacheStyle(context, label.GetStyle(), 400, huge));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_LE(wrapped->width, 900);
    EXPECT_LE(wrapped->height, 1600);
}

TEST_F(UiDrawTest, TheFittedSizeIsTheLargestThatFits)
{
    Open(450, 800);
    const DesignCanvas canvas(450, 800);
    const UIDrawContext context{*m_render, m_render->GetSdlRenderer(), canvas};
    struct Case
    {
        const char* text;
        float width;
        float height;
        int maxLines;
    };
    const Case cases[] = {
        {"Short", 200, 30, 1},
        {"Modus: Gegen die Uhr", 150, 40, 1},
        {"Weitere Level folgen bald, bleib dran!", 160, 80, 0},
        {"Unbreakablewordthatneverfits", 60, 40, 0},
    };
    for (const Case& c : cases)
    {
        const UITextStyle style{.fontSize = 30, .minFontSize = 10, .maxLines = c.maxLines};
        const SDL_FRect rect{0, 0, c.width, c.height};
        // Stays at the minimum when no larger size fits, so text too long for its box expects 10.
        float expected = style.minFontSize;
        // Walks down 30, 29 .. 11 and stops at the first size that fits. This plain search is the
        // reference for FittedFontSize, which must therefore land on the same whole steps.
        for (float size = style.fontSize; size > style.minFontSize; size -= 1.0f)
        {
            UITextStyle trial = style;
            trial.fontSize = size;
            if (UIText::Fits(context, trial, rect, c.text))
            {
                expected = size;
                break;
            }
        }
        EXPECT_FLOAT_EQ(UIText::FittedFontSize(context, style, rect, c.text), expected) << c.text;
    }
}

} // namespace
} // namespace pv
