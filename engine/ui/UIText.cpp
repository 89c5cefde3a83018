/*
 * Works out how interface text is laid out and shown, in output pixels. A design style becomes a
 * TextStyle in CacheStyle, and measuring, fitting and drawing all go through it, so a text is
 * measured at the same face, pixel size and wrap width it is later drawn with. Draw neither
 * shrinks nor cuts: a caller that wants that first asks FittedFontSize for a size or CutToFit for
 * a shorter string, then passes the result on. No state is kept here; textures and layouts come
 * from the render system's text cache.
 */
#include "engine/ui/UIText.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/TextScript.h"
#include "engine/ui/UIElement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pv
{

FontFace UIText::FaceFor(FontFace face, std::string_view text)
{
    // A face other than Latin comes back as it is, so a face already chosen by this method can be
    // passed through it again without changing.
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
        // DecodeUtf8 moves pos past the character it reads, so the loop advances here without a
        // step of its own.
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
    // Kana is tested before Han because Japanese text mixes the two: a name with three Han
    // characters and one kana gets the Japanese face, and only Han without kana or Hangul gets the
    // Chinese one.
    return hangul ? FontFace::Korean
           : kana ? FontFace::Japanese
           : han  ? FontFace::Chinese
           : thai ? FontFace::Thai
                  : face;
}

namespace
{
constexpr std::string_view kEllipsis = "\u2026";
} // namespace

float UIText::TextScale(const UIDrawContext& context)
{
    return std::min(context.canvas.ScaleX(), context.canvas.ScaleY());
}

int UIText::LineRoom(const UITextStyle& style, int sizePx, float heightPx)
{
    // A height of 100 at size 36 gives 100 / 45 = 2.2, so 2 lines; a height of 30 gives 0, raised
    // to 1.
    int room = std::max(1, static_cast<int>(heightPx / (static_cast<float>(sizePx) * 1.25f)));
    if (style.maxLines > 0)
    {
        room = std::min(room, style.maxLines);
    }
    return room;
}

bool UIText::Fits(const UIDrawContext& context, const UITextStyle& style, const SDL_FRect& rect,
                  std::string_view text)
{
    const TextStyle cache = CacheStyle(context, style, rect.w, text);
    const TextExtent extent = context.render.GetTextCache().Measure(text, cache);
    // The half pixel of slack keeps a text from failing over a fraction, as the measured width is
    // in whole pixels and the rectangle's need not be.
    return !extent.brokeWord && static_cast<float>(extent.width) <= rect.w + 0.5f &&
           extent.lines <= LineRoom(style, cache.sizePx, rect.h);
}

bool UIText::CutToFit(const UIDrawContext& context, const UITextStyle& style, const SDL_FRect& rect,
                      std::string_view text, std::string& shown)
{
    if (!style.ellipsis || text.empty() || Fits(context, style, rect, text))
    {
        shown.assign(text);
        return false;
    }
    // Start the search from what a layout holds at all: nothing past that is ever drawn.
    text = TextLayout::CutAtCharacter(text, TextLayout::kMaxBytes);
    TextCache& cache = context.render.GetTextCache();
    // Builds the candidate in shown and tests it with the ellipsis included. Trailing spaces go
    // first, so the ellipsis follows a letter. Unlike Fits, a word broken across lines is accepted
    // here, since the cut may fall inside a word anyway.
    const auto fitsWith = [&](std::size_t bytes)
    {
        shown.assign(text.substr(0, bytes));
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        shown += kEllipsis;
        const TextStyle wrapped = CacheStyle(context, style, rect.w, shown);
        const int room = LineRoom(style, wrapped.sizePx, rect.h);
        const TextLayout& layout = cache.Layout(shown, wrapped);
        return static_cast<float>(layout.Width()) <= rect.w + 0.5f &&
               static_cast<int>(layout.Lines().size()) <= room;
    };
    // The longest start of whole characters (a letter with its marks) that fits.
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size();)
    {
        const std::size_t start = pos;
        // A mark adds no start of its own, so a cut never separates it from the letter before it.
        if (!IsMark(DecodeUtf8(text, pos)))
            starts.push_back(start);
    }
    std::size_t lo = 0;             // characters that fit (none: the ellipsis alone)
    std::size_t hi = starts.size(); // the whole text does not fit
    // With 5 characters the probes may go 2 (fits), 3 (does not), which leaves lo at 2 and hi at
    // 3.
    while (hi - lo > 1)
    {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (fitsWith(starts[mid]))
            lo = mid;
        else
            hi = mid;
    }
    // The last probe may have been one that failed, so shown is written again for the length that
    // won.
    fitsWith(lo < starts.size() ? starts[lo] : text.size());
    return true;
}

TextStyle UIText::CacheStyle(const UIDrawContext& context, const UITextStyle& style, float widthPx,
                             std::string_view text)
{
    TextStyle out;
    out.face = FaceFor(style.face, text);
    // Size 24 at a scale of 1.5 becomes 36 pixels.
    out.sizePx = std::clamp(static_cast<int>(std::lround(style.fontSize * TextScale(context))), 1, 1000);
    // Zero stands for no wrapping, so a very narrow wrapping rectangle is held at 1 rather than
    // turning into an unwrapped one.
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
        // For a text wider than the rectangle the offset is negative, and it sticks out equally on
        // both sides.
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
    const auto fitsAt = [&](float size)
    {
        trial.fontSize = size;
        return Fits(context, trial, rect, text);
    };
    if (fitsAt(style.fontSize))
    {
        return style.fontSize;
    }
    // Sizes step down by one from the style's; a smaller size fits whenever a larger one does, so the
    // largest that fits is found by halving.
    const int steps = static_cast<int>(std::ceil(style.fontSize - style.minFontSize)) - 1;
    // From 24 down to 14, steps is 9 and the smallest trial is 15. If 15 fits, 20 is tried next;
    // if that fits but 22 does not, 21 decides the result.
    int lo = 0;     // style.fontSize - lo does not fit
    int hi = steps; // the first size above the minimum
    // When the sizes are at most one apart there is nothing between them to try, and the minimum
    // is returned without being measured.
    if (hi < 1 || !fitsAt(style.fontSize - static_cast<float>(hi)))
    {
        return style.minFontSize;
    }
    while (hi - lo > 1)
    {
        const int mid = lo + (hi - lo) / 2;
        if (fitsAt(style.fontSize - static_cast<float>(mid)))
            hi = mid;
        else
            lo = mid;
    }
    return style.fontSize - static_cast<float>(hi);
}

float UIText::MeasureWidth(const UIDrawContext& context, std::string_view text, const UITextStyle& style)
{
    if (text.empty())
    {
        return 0.0f;
    }
    UITextStyle oneLine = style;
    // With wrapping off CacheStyle ignores the width, so the 0 passed below has no effect.
    oneLine.wrap = false;
    return static_cast<float>(
        context.render.GetTextCache().Measure(text, CacheStyle(context, oneLine, 0, text)).width);
}

} // namespace pv
