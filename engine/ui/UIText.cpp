/*
 * Turns a style in design units into a text cache style in pixels, and uses it to measure, fit and
 * draw interface text. CacheStyle is the common step: it picks the face from the letters in the
 * text, scales the size and sets the wrap width. Drawing and measuring both pass through it, so
 * they agree on these values for the same text and style. Nothing is kept here between calls; the
 * textures belong to the render system's text cache.
 */
#include "engine/ui/UIText.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/TextScript.h"
#include "engine/ui/UIElement.h"

#include <algorithm>
#include <cmath>

namespace pv
{

FontFace UIText::FaceFor(FontFace face, std::string_view text)
{
    // Only Latin is replaced; another face chosen by the style stands, whatever the text holds.
    if (face != FontFace::Latin)
    {
        return face;
    }
    bool hangul = false;
    bool kana = false;
    bool han = false;
    bool thai = false;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const unsigned char lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80)
        {
            ++pos; // ASCII: nothing to look up
            continue;
        }
        // DecodeUtf8 moves pos past the character it reads, which is what advances the loop for
        // non-ASCII text.
        switch (ScriptOf(DecodeUtf8(text, pos)))
        {
        case TextScript::Hangul:
            hangul = true;
            break;
        case TextScript::Kana:
            kana = true;
            break;
        case TextScript::Han:
            han = true;
            break;
        case TextScript::Thai:
            thai = true;
            break;
        default:
            break;
        }
    }
    // Kana is tested before Han because Japanese text usually mixes the two: Han with some Kana
    // gives the Japanese face, Han alone the Chinese one.
    return hangul ? FontFace::Korean
           : kana ? FontFace::Japanese
           : han  ? FontFace::Chinese
           : thai ? FontFace::Thai
                  : face;
}

namespace
{
/// True when every word of text fits the rectangle's width on one line and the wrapped text its height.
bool Fits(const UIDrawContext& context, const UITextStyle& style, const SDL_FRect& rect,
          std::string_view text)
{
    for (std::size_t start = 0; start < text.size();)
    {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
        {
            end = text.size();
        }
        // Two spaces in a row, or one at either end, make an empty word, which is skipped.
        if (end > start && UIText::MeasureWidth(context, text.substr(start, end - start), style) > rect.w)
        {
            return false;
        }
        start = end + 1;
    }
    // No more lines than the height holds at 1.25 times the size (and than the style's most), and always one.
    const TextStyle wrapped = UIText::CacheStyle(context, style, rect.w, text);
    TextStyle oneLine = wrapped;
    // A wrap width of 0 turns wrapping off, so this measures the height of the unwrapped text as
    // the unit for counting lines.
    oneLine.wrapWidthPx = 0;
    const int height = context.render.GetTextCache().Measure(text, wrapped).y;
    const int lineHeight = context.render.GetTextCache().Measure(text, oneLine).y;
    // Adding half a line rounds to the nearest count: a height of 70 with lines of 24 gives (70 +
    // 12) / 24 = 3.
    const int lines = lineHeight > 0 ? (height + lineHeight / 2) / lineHeight : 1;
    // A rectangle 60 pixels high at size 20 has room for 60 / 25 = 2.4, cut to 2 lines. The lower
    // bound of 1 lets a single line pass in a very flat rectangle.
    int room = std::max(1, static_cast<int>(rect.h / (static_cast<float>(wrapped.sizePx) * 1.25f)));
    if (style.maxLines > 0)
    {
        room = std::min(room, style.maxLines);
    }
    return lines <= room;
}
} // namespace

TextStyle UIText::CacheStyle(const UIDrawContext& context, const UITextStyle& style, float widthPx,
                             std::string_view text)
{
    TextStyle out;
    out.face = FaceFor(style.face, text);
    out.sizePx = std::clamp(static_cast<int>(std::lround(style.fontSize * context.canvas.ScaleY())), 1, 1000);
    // Kept at 1 or more when wrapping, because 0 would mean no wrapping at all.
    out.wrapWidthPx = style.wrap ? std::max(1, static_cast<int>(std::floor(widthPx))) : 0;
    out.align = style.align;
    return out;
}

SDL_FRect UIText::Draw(const UIDrawContext& context, std::string_view text, const UITextStyle& style,
                       const SDL_FRect& rect, const Color& tint)
{
    const Color c{style.color.r * tint.r, style.color.g * tint.g, style.color.b * tint.b,
                  style.color.a * tint.a};
    if (text.empty() || c.a <= 0.0f)
    {
        return {rect.x, rect.y, 0, 0};
    }
    const TextTexture* texture =
        context.render.GetTextCache().Get(text, CacheStyle(context, style, rect.w, text));
    if (texture == nullptr)
    {
        return {rect.x, rect.y, 0, 0};
    }
    const auto w = static_cast<float>(texture->width);
    const auto h = static_cast<float>(texture->height);
    float x = rect.x;
    if (style.align == TextAlign::Center)
    {
        // In a rectangle 100 wide, text 60 wide starts 20 in. Text wider than the rectangle gives
        // a negative offset and sticks out equally on both sides.
        x = rect.x + (rect.w - w) * 0.5f;
    }
    else if (style.align == TextAlign::Right)
    {
        x = rect.x + rect.w - w;
    }
    float y = rect.y + (rect.h - h) * 0.5f;
    if (style.verticalAlign == UIVerticalAlign::Top)
    {
        y = rect.y;
    }
    else if (style.verticalAlign == UIVerticalAlign::Bottom)
    {
        y = rect.y + rect.h - h;
    }
    // Whole pixels keep glyphs sharp.
    const SDL_FRect dst{std::round(x), std::round(y), w, h};
    TextCache::Draw(context.sdl, *texture, dst, ToSdlColor(c));
    return dst;
}

float UIText::FittedFontSize(const UIDrawContext& context, const UITextStyle& style, const SDL_FRect& rect,
                             std::string_view text)
{
    if (style.minFontSize <= 0.0f || style.minFontSize >= style.fontSize || text.empty())
    {
        return style.fontSize;
    }
    UITextStyle trial = style;
    // Steps down by one design unit from the full size. With size 24 and minimum 18 it tries 24 to
    // 19 and then returns 18 without testing it. Each try measures the words again, so the cost
    // grows with the gap between the sizes.
    for (float size = style.fontSize; size > style.minFontSize; size -= 1.0f)
    {
        trial.fontSize = size;
        if (Fits(context, trial, rect, text))
        {
            return size;
        }
    }
    return style.minFontSize;
}

float UIText::MeasureWidth(const UIDrawContext& context, std::string_view text, const UITextStyle& style)
{
    if (text.empty())
    {
        return 0.0f;
    }
    UITextStyle oneLine = style;
    // With wrapping off CacheStyle ignores the width, which is why 0 can be passed below.
    oneLine.wrap = false;
    return static_cast<float>(
        context.render.GetTextCache().Measure(text, CacheStyle(context, oneLine, 0, text)).x);
}

} // namespace pv
