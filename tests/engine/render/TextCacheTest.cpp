/*
 * Checks, on a headless 200 x 100 device, that text is rasterised once per distinct request,
 * wrapped to a width, dropped when idle and drawn with visible glyphs. The fixture's fonts and the
 * device's renderer feed the cache; tests then compare returned pointers and the raster counter to
 * tell a reuse from a new raster. The final test needs no device and passes strings straight to
 * the script detector.
 */
#include "engine/render/FontLibrary.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextScript.h"

#include <gtest/gtest.h>

namespace pv
{
namespace
{

class TextCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device comes first because the cache takes its renderer. A failed ASSERT leaves
        // SetUp at once, so a null device is not dereferenced on the next line.
        device = RenderDevice::Create({.width = 200, .height = 100, .headless = true});
        ASSERT_NE(device, nullptr);
        cache = std::make_unique<TextCache>(device->Renderer(), fonts);
    }

    // Members are destroyed in reverse order: the cache goes first, while the renderer and fonts
    // it was built with still exist.
    FontLibrary fonts;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<TextCache> cache;
};

TEST_F(TextCacheTest, EveryFaceResolvesToAnInstalledFont)
{
    for (int i = 0; i < kFontFaceCount; ++i)
    {
        const auto face = static_cast<FontFace>(i);
        EXPECT_TRUE(fonts.IsAvailable(face)) << FontFaceName(face);
        EXPECT_NE(fonts.Get(face, 20), nullptr) << FontFaceName(face);
    }
    EXPECT_TRUE(FontLibrary::HasShaping());
}

TEST_F(TextCacheTest, SameRequestReusesTextureAndChangesRasteriseAgain)
{
    const TextStyle style{.face = FontFace::Latin, .sizePx = 20};
    const TextTexture* first = cache->Get("Score 120", style);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->Get("Score 120", style), first);
    EXPECT_EQ(cache->RasterCount(), 1u);

    // `first` is read again after these insertions, so an entry must keep its address while the
    // cache grows.
    const TextTexture* bigger = cache->Get("Score 120", {.face = FontFace::Latin, .sizePx = 40});
    ASSERT_NE(bigger, nullptr);
    EXPECT_GT(bigger->height, first->height);
    EXPECT_NE(cache->Get("Score 121", style), first);
    EXPECT_NE(cache->Get("Score 120", {.face = FontFace::Korean, .sizePx = 20}), first);
    // Four rasters: the original, 40 px, "Score 121" and the Korean face. The repeated request
    // added none.
    EXPECT_EQ(cache->RasterCount(), 4u);
    EXPECT_EQ(cache->Get("", style), nullptr);
}

TEST_F(TextCacheTest, WrappingMakesTallerNarrowerText)
{
    const std::string text = "one two three four five six";
    const TextTexture* line = cache->Get(text, {.sizePx = 20});
    const TextTexture* wrapped = cache->Get(text, {.sizePx = 20, .wrapWidthPx = 80});
    ASSERT_NE(line, nullptr);
    ASSERT_NE(wrapped, nullptr);
    // No line may exceed 80 pixels, which must break this text into at least three lines; `line`
    // gives the height of one.
    EXPECT_LE(wrapped->width, 80);
    EXPECT_GE(wrapped->height, 3 * line->height);
}

TEST_F(TextCacheTest, TrimDropsOnlyIdleEntries)
{
    const TextStyle style{.sizePx = 16};
    cache->Get("kept", style);
    cache->Get("idle", style);
    // "kept" is asked for after each Trim, so it never stays unused for long. "idle" is not
    // requested again and passes the limit of 3 within the five rounds.
    for (int frame = 0; frame < 5; ++frame)
    {
        cache->Trim(3);
        cache->Get("kept", style);
    }
    EXPECT_EQ(cache->Size(), 1u);
    // Size alone would not show that "kept" survived untouched; an unchanged counter shows the
    // last Get did not rasterise.
    const std::uint64_t before = cache->RasterCount();
    cache->Get("kept", style);
    EXPECT_EQ(cache->RasterCount(), before);
}

TEST_F(TextCacheTest, EachScriptRendersVisibleGlyphsInItsFace)
{
    struct Case
    {
        const char* text;
        FontFace face;
    };
    const Case cases[] = {
        {"Hello", FontFace::Latin},       {"Привет", FontFace::Latin},        {"مرحبا", FontFace::Latin},
        {"안녕하세요", FontFace::Korean}, {"こんにちは", FontFace::Japanese}, {"你好", FontFace::Chinese},
        {"สวัสดี", FontFace::Thai}};
    for (const Case& c : cases)
    {
        const TextTexture* text = cache->Get(c.text, {.face = c.face, .sizePx = 24});
        ASSERT_NE(text, nullptr) << c.text;
        // An opaque black background means that bright pixels can only come from the white text.
        device->Clear({0, 0, 0, 255});
        TextCache::Draw(device->Renderer(), *text,
                        {0, 0, static_cast<float>(text->width), static_cast<float>(text->height)},
                        {255, 255, 255, 255});
        const SurfacePtr shot = device->ReadPixels();
        ASSERT_NE(shot, nullptr);
        int lit = 0;
        const auto* px = static_cast<const Uint8*>(shot->pixels);
        // The text may be larger than the 200 x 100 shot, so both loops stop at the smaller
        // extent.
        for (int y = 0; y < std::min(text->height, shot->h); ++y)
        {
            for (int x = 0; x < std::min(text->width, shot->w); ++x)
            {
                // Rows are `pitch` bytes apart, which can exceed width * 4; the first byte of each
                // four-byte pixel is tested.
                lit += px[y * shot->pitch + x * 4] > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 20) << c.text << " drew no glyphs";
    }
}

TEST(TextScriptTest, DetectsScriptOfFirstLetter)
{
    struct Case
    {
        const char* text;
        TextScript script;
    };
    // Digits, spaces and signs before the first letter do not decide: "123 abc" is Latin, while
    // "42 !?" has no letter and stays Common. The bytes ff fe are not valid UTF-8 and also give
    // Common.
    const Case cases[] = {
        {"123 abc", TextScript::Latin}, {"  -Ёж", TextScript::Cyrillic}, {"١٢ مرحبا", TextScript::Arabic},
        {"สวัสดี", TextScript::Thai},     {"점수", TextScript::Hangul},    {"ひらがな", TextScript::Kana},
        {"漢字", TextScript::Han},      {"42 !?", TextScript::Common},   {"\xff\xfe", TextScript::Common}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(DetectScript(c.text), c.script) << c.text;
    }
    EXPECT_TRUE(IsRightToLeft(TextScript::Arabic));
    EXPECT_FALSE(IsRightToLeft(TextScript::Thai));
}

} // namespace
} // namespace pv
