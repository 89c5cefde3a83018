/*
 * Draws an interface picture as a plain rectangle, a stretched sprite or a nine-sliced one, cut at
 * the fill fraction. A sprite given by name is only recorded at first; DrawElement resolves it
 * through ResolveSprite, which keeps the result for later frames. DrawElement then sets the colour
 * on the texture and picks one of three ways to draw: whole, cropped at the source, or whole under
 * a temporary clip.
 */
#include "engine/ui/UIImage.h"
#include "engine/render/DrawCalls.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/ScaledCopyCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteLibrary.h"

#include <SDL_render.h>

#include <algorithm>
#include <cmath>

namespace pv
{

void UIImage::SetSprite(const Sprite* sprite)
{
    m_sprite = sprite;
    m_spriteName.clear();
    m_spriteLooked = true;
}

void UIImage::SetSprite(std::string_view name)
{
    // Setting the same name every frame costs no new lookup, even when the last one found nothing.
    // An empty name goes on, so that it also clears a sprite set by pointer.
    if (name == m_spriteName && !name.empty())
    {
        return;
    }
    m_spriteName.assign(name);
    m_sprite = nullptr;
    m_spriteLooked = name.empty();
}

void UIImage::SetFillAmount(float amount)
{
    m_fill = std::clamp(amount, 0.0f, 1.0f);
}

const Sprite* UIImage::ResolveSprite(const UIDrawContext& context)
{
    if (!m_spriteLooked)
    {
        // A null result counts as looked up too, so a missing sprite is not searched for on each
        // draw.
        m_sprite = context.render.GetSprites().Get(m_spriteName);
        m_spriteLooked = true;
    }
    return m_sprite;
}

namespace
{

/// Draws a sprite region stretched over dst, nine-sliced when it has a border.
void DrawSprite(ScaledCopyCache& copies, const Sprite& sprite, const SDL_FRect& dst, float pixelsPerDesign)
{
    const SpriteBorder& b = sprite.border;
    if (!b.Any())
    {
        copies.Copy(sprite.texture, sprite.region, dst);
        return;
    }
    // One scale serves both axes, so corners keep their shape when the canvas stretches unevenly.
    // With 3 pixels per unit and density 2, a 20 pixel border becomes 30 on screen.
    const float toScreen = pixelsPerDesign / std::max(0.01f, sprite.density);
    // Screen sizes of the fixed edges, shrunk together when the rectangle is smaller than the border.
    float left = static_cast<float>(b.left) * toScreen;
    float right = static_cast<float>(b.right) * toScreen;
    float top = static_cast<float>(b.top) * toScreen;
    float bottom = static_cast<float>(b.bottom) * toScreen;
    // Two 30 pixel edges in a width of 40 give k = 40 / 60, so each shrinks to 20 and the middle
    // column, now empty, is skipped below.
    if (left + right > dst.w && left + right > 0)
    {
        const float k = dst.w / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > dst.h && top + bottom > 0)
    {
        const float k = dst.h / (top + bottom);
        top *= k;
        bottom *= k;
    }
    const SDL_Rect& r = sprite.region;
    // Cut lines in texture pixels: a region at x 10, 64 wide, with borders of 20 gives 10, 30, 54,
    // 74.
    const int sx[4] = {r.x, r.x + b.left, r.x + r.w - b.right, r.x + r.w};
    const int sy[4] = {r.y, r.y + b.top, r.y + r.h - b.bottom, r.y + r.h};
    // Edges snapped to whole pixels so neighbouring pieces meet without a seam (the software renderer cuts
    // fractions off each piece on its own).
    const float dx[4] = {std::round(dst.x), std::round(dst.x + left), std::round(dst.x + dst.w - right),
                         std::round(dst.x + dst.w)};
    const float dy[4] = {std::round(dst.y), std::round(dst.y + top), std::round(dst.y + dst.h - bottom),
                         std::round(dst.y + dst.h)};
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            const SDL_Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            const SDL_FRect out{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            if (src.w > 0 && src.h > 0 && out.w > 0 && out.h > 0)
            {
                copies.Copy(sprite.texture, src, out);
            }
        }
    }
}

} // namespace

void UIImage::DrawElement(const UIDrawContext& context, const SDL_FRect& rect)
{
    const Color c{m_color.r * GetTint().r, m_color.g * GetTint().g, m_color.b * GetTint().b,
                  m_color.a * GetTint().a};
    // Leaving before ResolveSprite means an invisible image does not trigger its sprite lookup.
    if (c.a <= 0.0f || m_fill <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f)
    {
        return;
    }
    const SDL_Color color = ToSdlColor(c);
    const Sprite* sprite = ResolveSprite(context);
    SDL_Renderer* sdl = context.sdl;
    if (sprite == nullptr || sprite->texture == nullptr)
    {
        if (m_hideWithoutSprite)
        {
            return;
        }
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, color.a);
        const SDL_FRect filled{rect.x, rect.y, rect.w * m_fill, rect.h};
        DrawCalls::FillRect(sdl, &filled);
        return;
    }
    // SDL keeps these settings on the texture, which several images may share, so they are set
    // again before each draw.
    SDL_SetTextureBlendMode(sprite->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(sprite->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(sprite->texture, color.a);
    if (m_fill >= 1.0f)
    {
        DrawSprite(context.render.GetScaledCopies(), *sprite, rect, context.canvas.ScaleY());
        return;
    }
    if (!sprite->border.Any())
    {
        // Crop the source with the destination so the picture is cut, not squeezed.
        SDL_Rect src = sprite->region;
        // At least one source column remains for a tiny fill. The target width follows the rounded
        // column count, not m_fill, to keep the scale exact: 64 columns at 0.3 give 19, so a 128
        // pixel rectangle draws 38 pixels.
        src.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(src.w) * m_fill)));
        const SDL_FRect dst{rect.x, rect.y,
                            rect.w * static_cast<float>(src.w) / static_cast<float>(sprite->region.w),
                            rect.h};
        context.render.GetScaledCopies().Copy(sprite->texture, src, dst);
        return;
    }
    // A sliced picture is drawn whole and clipped at the fill line (inside any clip already set).
    SDL_Rect previous{};
    const bool hadClip = SDL_RenderIsClipEnabled(sdl) == SDL_TRUE;
    SDL_RenderGetClipRect(sdl, &previous);
    // The extra row covers a fractional position: y 10.6 with height 20.2 ends at 30.8, and the
    // clip runs from 10 to 32. Only the right edge is meant to cut.
    SDL_Rect fill{static_cast<int>(std::floor(rect.x)), static_cast<int>(std::floor(rect.y)),
                  static_cast<int>(std::lround(rect.w * m_fill)), static_cast<int>(std::ceil(rect.h)) + 1};
    if (hadClip)
    {
        SDL_IntersectRect(&fill, &previous, &fill);
    }
    DrawCalls::SetClipRect(sdl, &fill);
    DrawSprite(context.render.GetScaledCopies(), *sprite, rect, context.canvas.ScaleY());
    // Passing null turns clipping off again; the saved rectangle means something only if a clip
    // was enabled before.
    DrawCalls::SetClipRect(sdl, hadClip ? &previous : nullptr);
}

} // namespace pv
