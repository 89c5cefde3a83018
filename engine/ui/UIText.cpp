#include "engine/ui/UIText.h"

#include "engine/render/RenderSystem.h"
#include "engine/ui/UIElement.h"

#include <algorithm>
#include <cmath>

namespace pv
{

TextStyle UIText::CacheStyle(const UIDrawContext& context, const UITextStyle& style, float widthPx)
{
    TextStyle out;
    out.face = style.face;
    out.sizePx = std::clamp(static_cast<int>(std::lround(style.fontSize * context.canvas.ScaleY())), 1, 1000);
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
    const TextTexture* texture = context.render.GetTextCache().Get(text, CacheStyle(context, style, rect.w));
    if (texture == nullptr)
    {
        return {rect.x, rect.y, 0, 0};
    }
    const auto w = static_cast<float>(texture->width);
    const auto h = static_cast<float>(texture->height);
    float x = rect.x;
    if (style.align == TextAlign::Center)
    {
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

float UIText::MeasureWidth(const UIDrawContext& context, std::string_view text, const UITextStyle& style)
{
    if (text.empty())
    {
        return 0.0f;
    }
    UITextStyle oneLine = style;
    oneLine.wrap = false;
    return static_cast<float>(context.render.GetTextCache().Measure(text, CacheStyle(context, oneLine, 0)).x);
}

} // namespace pv
