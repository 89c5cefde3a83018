// Text layout: the order runs stand in on screen (right-to-left text with numbers and Latin names inside),
// fallback fonts for characters a face lacks, line breaking, and the bounds a text of any length is held to.

#include "engine/render/FontLibrary.h"
#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

namespace pv
{
namespace
{

// "points" and "best" in Arabic, and the Arabic name Ahmad.
const std::string kPoints = "\xd8\xa7\xd9\x84\xd9\x86\xd9\x82\xd8\xa7\xd8\xb7";
const std::string kAhmad = "\xd8\xa3\xd8\xad\xd9\x85\xd8\xaf";

class TextLayoutTest : public ::testing::Test
{
protected:
    /// The runs of line `index`, left to right, as their texts.
    std::vector<std::string> VisualRuns(std::size_t index = 0) const
    {
        std::vector<std::string> texts;
        const TextLine& line = layout.Lines().at(index);
        for (std::uint32_t r = line.firstRun; r < line.firstRun + line.runCount; ++r)
            texts.emplace_back(layout.RunText(layout.Runs()[r]));
        return texts;
    }

    FontLibrary fonts;
    TextLayout layout;
};

TEST_F(TextLayoutTest, RightToLeftTextPlacesItsRunsFromTheRight)
{
    struct Case
    {
        std::string text;
        bool rightToLeft;               // the paragraph's direction
        std::vector<std::string> shown; // runs from left to right on the screen
    };
    const Case cases[] = {
        {"Score : 120", false, {"Score : 120"}},
        // A number after an Arabic word stands at its left, read left to right.
        {kPoints + " : 120", true, {"120", kPoints + " : "}},
        // A Latin name inside Arabic keeps its letters in order; the Arabic around it reads from the right.
        {kAhmad + " Neon Fox " + kPoints, true, {kPoints, " ", "Neon Fox", kAhmad + " "}},
        // An Arabic name inside a Latin line.
        {"Signed in as " + kAhmad, false, {"Signed in as ", kAhmad}},
    };
    for (const Case& c : cases)
    {
        layout.Build(fonts, c.text, {.face = FontFace::Latin, .sizePx = 20});
        ASSERT_EQ(layout.Lines().size(), 1u) << c.text;
        EXPECT_EQ(layout.Lines()[0].rightToLeft, c.rightToLeft) << c.text;
        EXPECT_EQ(VisualRuns(), c.shown) << c.text;
        int x = 0;
        for (const TextRun& run : layout.Runs())
        {
            EXPECT_EQ(run.x, x) << c.text << ": runs follow each other";
            EXPECT_GT(run.width, 0) << c.text;
            const TextScript script = DetectScript(layout.RunText(run));
            if (script != TextScript::Common)
            {
                EXPECT_EQ(run.rightToLeft, IsRightToLeft(script)) << c.text;
            }
            x += run.width;
        }
        EXPECT_EQ(layout.Width(), x);
    }
}

TEST_F(TextLayoutTest, CharactersTheFaceLacksComeFromAnotherInstalledFont)
{
    // The Japanese face has no wave dash (U+301C): it falls back to a font that has one.
    const std::string text = "2\xe3\x80\x9c"
                             "16\xe6\x96\x87\xe5\xad\x97";
    ASSERT_FALSE(fonts.Provides(FontLibrary::SlotOf(FontFace::Japanese), U'\u301C'))
        << "the Japanese face gained the glyph: pick another character for this test";
    layout.Build(fonts, text, {.face = FontFace::Japanese, .sizePx = 20});
    EXPECT_FALSE(layout.HasMissingGlyph());
    ASSERT_EQ(layout.Runs().size(), 3u);
    const TextRun& dash = layout.Runs()[1];
    EXPECT_EQ(layout.RunText(dash), "\xe3\x80\x9c");
    EXPECT_NE(dash.slot, FontLibrary::SlotOf(FontFace::Japanese));
    EXPECT_TRUE(fonts.Provides(dash.slot, U'\u301C'));
    EXPECT_EQ(layout.Runs()[0].slot, FontLibrary::SlotOf(FontFace::Japanese)) << "digits stay in the face";
    EXPECT_EQ(layout.Runs()[2].slot, FontLibrary::SlotOf(FontFace::Japanese));

    // A character no installed font has is reported.
    layout.Build(fonts, "\xf0\x9f\x82\xa1 \xee\x80\x80", {.face = FontFace::Latin, .sizePx = 20});
    EXPECT_TRUE(layout.HasMissingGlyph());
}

TEST_F(TextLayoutTest, LinesBreakAtSpacesBetweenIdeographsAndInsideTooLongWords)
{
    struct Case
    {
        std::string text;
        FontFace face;
        int wrapPx;
        bool brokeWord;
    };
    const Case cases[] = {
        {"one two three four five six", FontFace::Latin, 90, false},
        {"\xe3\x83\xac\xe3\x83\xbc\xe3\x82\xb6\xe3\x83\xbc\xe3\x82\x92\xe3\x83\x90\xe3\x83\xbc\xe3\x81\xa7"
         "\xe8\xb7\xb3\xe3\x81\xad\xe8\xbf\x94\xe3\x81\x99",
         FontFace::Japanese, 110, false},
        {"WWWWWWWWWWWWWWWW", FontFace::Latin, 90, true},
    };
    for (const Case& c : cases)
    {
        layout.Build(fonts, c.text, {.face = c.face, .sizePx = 20, .wrapWidthPx = c.wrapPx});
        EXPECT_GE(layout.Lines().size(), 2u) << c.text;
        EXPECT_EQ(layout.BrokeWord(), c.brokeWord) << c.text;
        std::string joined;
        for (const TextLine& line : layout.Lines())
        {
            EXPECT_LE(line.width, c.wrapPx) << c.text;
            joined += layout.Text().substr(line.begin, line.end - line.begin);
        }
        std::string unspaced = c.text;
        std::erase(unspaced, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, unspaced) << c.text << ": every character is on a line";
    }
    // Japanese breaks between phrases: a katakana word stays whole and the kana after a word stay with it.
    // "Nicknames can be set only once": three phrases on three lines.
    const std::string once[] = {
        "\xe3\x83\x8b\xe3\x83\x83\xe3\x82\xaf\xe3\x83\x8d\xe3\x83\xbc\xe3\x83\xa0\xe3\x81\xaf",
        "\xe4\xb8\x80\xe5\xba\xa6\xe3\x81\x97\xe3\x81\x8b",
        "\xe8\xa8\xad\xe5\xae\x9a\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93"};
    layout.Build(fonts, once[0] + once[1] + once[2],
                 {.face = FontFace::Japanese, .sizePx = 20, .wrapWidthPx = 150});
    std::vector<std::string> lines;
    for (const TextLine& line : layout.Lines())
        lines.push_back(layout.Text().substr(line.begin, line.end - line.begin));
    EXPECT_EQ(lines, (std::vector<std::string>{once[0], once[1], once[2]}));
    // A closing mark never starts a line: "。" stays with the letter before it.
    layout.Build(fonts, "\xe6\x96\x87\xe5\xad\x97\xe3\x80\x82",
                 {.face = FontFace::Japanese, .sizePx = 20, .wrapWidthPx = 45});
    ASSERT_EQ(layout.Lines().size(), 2u);
    EXPECT_EQ(layout.Text().substr(layout.Lines()[1].begin), "\xe5\xad\x97\xe3\x80\x82");
}

TEST_F(TextLayoutTest, ATextOfAnyLengthStaysWithinTheLimits)
{
    const std::string huge(900000, 'W');
    const TextLimits limits{.maxWidthPx = 1000, .maxHeightPx = 300};
    layout.Build(fonts, huge, {.face = FontFace::Latin, .sizePx = 24}, limits);
    EXPECT_TRUE(layout.IsClipped());
    EXPECT_LE(layout.Text().size(), TextLayout::kMaxBytes);
    EXPECT_LE(layout.Width(), limits.maxWidthPx);
    EXPECT_GT(layout.Width(), limits.maxWidthPx - 40);

    layout.Build(fonts, huge, {.face = FontFace::Latin, .sizePx = 24, .wrapWidthPx = 200}, limits);
    EXPECT_TRUE(layout.IsClipped());
    EXPECT_LE(layout.Height(), limits.maxHeightPx);
    const SurfacePtr picture = layout.Render(fonts);
    ASSERT_NE(picture, nullptr);
    EXPECT_LE(picture->w, 200);
    EXPECT_LE(picture->h, limits.maxHeightPx);

    layout.Build(fonts, "fits", {.face = FontFace::Latin, .sizePx = 24}, limits);
    EXPECT_FALSE(layout.IsClipped());
}

TEST_F(TextLayoutTest, RenderDrawsEveryRunWhereTheLayoutPutsIt)
{
    // Two runs in two fonts: each lights up its own part of the picture.
    layout.Build(fonts, "2\xe3\x80\x9c", {.face = FontFace::Japanese, .sizePx = 30});
    ASSERT_EQ(layout.Runs().size(), 2u);
    const SurfacePtr picture = layout.Render(fonts);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->format->format, SDL_PIXELFORMAT_ARGB8888);
    const auto covered = [&](int from, int to)
    {
        int lit = 0;
        for (int y = 0; y < picture->h; ++y)
            for (int x = from; x < to; ++x)
            {
                const auto* row = static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch;
                lit += row[x * 4 + 3] > 128 ? 1 : 0;
            }
        return lit;
    };
    for (const TextRun& run : layout.Runs())
        EXPECT_GT(covered(run.x, run.x + run.width), 20) << layout.RunText(run);
}

TEST_F(TextLayoutTest, GlyphsThatReachPastTheAscentOrDescentAreDrawnWhole)
{
    struct Case
    {
        std::string text;
        FontFace face;
        const char* script;
        bool rtl;
    };
    const Case cases[] = {
        // A shadda over a tall letter and a deep final mim; Vietnamese letters with two marks above.
        {"\xd9\x88\xd8\xad\xd8\xb7\xd9\x91\xd9\x85", FontFace::Latin, "Arab", true},
        {"\xe1\xba\xaa\xe1\xba\xb6 \xe1\xbb\x84", FontFace::Latin, "Latn", false},
    };
    // Rows with ink: blending rounds coverage a little, but a row cut off is gone.
    const auto inkRows = [](const SDL_Surface& picture)
    {
        int rows = 0;
        for (int y = 0; y < picture.h; ++y)
        {
            bool ink = false;
            for (int x = 0; x < picture.w && !ink; ++x)
                ink = static_cast<const std::uint8_t*>(picture.pixels)[y * picture.pitch + x * 4 + 3] > 0;
            rows += ink ? 1 : 0;
        }
        return rows;
    };
    for (const Case& c : cases)
    {
        layout.Build(fonts, c.text, {.face = c.face, .sizePx = 32});
        ASSERT_EQ(layout.Runs().size(), 1u) << c.text;
        const SurfacePtr picture = layout.Render(fonts);
        ASSERT_NE(picture, nullptr) << c.text;
        // The same run drawn on its own by SDL_ttf: the layout's picture holds all of its ink.
        TTF_Font* font = fonts.Get(c.face, 32);
        TTF_SetFontScriptName(font, c.script);
        TTF_SetFontDirection(font, c.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        const SurfacePtr alone(TTF_RenderUTF8_Blended(font, c.text.c_str(), SDL_Color{255, 255, 255, 255}));
        ASSERT_NE(alone, nullptr) << c.text;
        EXPECT_GT(alone->h, TTF_FontHeight(font)) << c.text << ": the glyphs reach past the font's height";
        EXPECT_EQ(inkRows(*picture), inkRows(*alone)) << c.text << ": no ink cut off";
        EXPECT_GE(picture->h, alone->h) << c.text;
    }
}

} // namespace
} // namespace pv
