/*
 * Turns a sprite, a tint and a blend mode into SDL draw calls. The sprite paths drop out on zero
 * alpha or a null texture, then call Prepare, whose settings stay on the texture, and work out
 * source and destination rectangles. Plain and sliced pieces go to the ScaledCopyCache, turned or
 * flipped ones to CopyEx, and tiles either to a SparseCopyCache run or straight to the renderer.
 * Filled uses no texture and works through the renderer's draw state instead.
 */
#include "engine/render/SpriteDraw.h"
#include "engine/render/DrawCalls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pv
{

// The settings live on the texture, not on the sprite, so sprites that share a texture overwrite
// each other's, and each draw has to set them again before its copies.
void SpriteDraw::Prepare(SDL_Texture* texture, SDL_Color color, BlendMode blend)
{
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_SetTextureBlendMode(texture, blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

void SpriteDraw::Simple(ScaledCopyCache& copies, const Sprite& sprite, const SDL_FRect& dst,
                        double angleDegrees, SDL_RendererFlip flip, SDL_Color color, BlendMode blend)
{
    if (color.a == 0 || sprite.texture == nullptr)
    {
        return;
    }
    Prepare(sprite.texture, color, blend);
    // The comparison is exact, so 360 degrees still takes the CopyEx path. The null centre there
    // makes SDL turn the picture about the middle of dst.
    if (angleDegrees == 0.0 && flip == SDL_FLIP_NONE)
    {
        copies.Copy(sprite.texture, sprite.region, dst);
    }
    else
    {
        DrawCalls::CopyEx(copies.Renderer(), sprite.texture, &sprite.region, &dst, angleDegrees, nullptr,
                          flip);
    }
}

void SpriteDraw::Filled(SDL_Renderer* renderer, const SDL_FRect& dst, SDL_Color color, BlendMode blend)
{
    // A fill narrower than a pixel still fills one, where a copy draws nothing.
    const SDL_FRect cut{std::trunc(dst.x), std::trunc(dst.y), std::trunc(dst.w), std::trunc(dst.h)};
    // After truncation a width of 2.7 fills 2 pixels, while 0.9 becomes 0 and is dropped here.
    if (color.a == 0 || cut.w < 1.0f || cut.h < 1.0f)
    {
        return;
    }
    // The blend mode is put back after the fill but the draw colour is not, so later drawing has
    // to set its own.
    SDL_BlendMode previous = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(renderer, &previous);
    SDL_SetRenderDrawBlendMode(renderer,
                               blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    DrawCalls::FillRect(renderer, &cut);
    SDL_SetRenderDrawBlendMode(renderer, previous);
}

void SpriteDraw::Tiled(ScaledCopyCache& copies, SparseCopyCache& sparse, const Sprite& sprite,
                       const SDL_FRect& dst, float offsetU, float offsetV, float tilingU, float tilingV,
                       SDL_Color color, BlendMode blend)
{
    constexpr float kMaxTiles = 64.0f;
    if (color.a == 0 || sprite.texture == nullptr || tilingU <= 0.0f || tilingV <= 0.0f)
    {
        return;
    }
    // Bounds the number of copies: 64 repeats with a fractional offset touch at most 65 cells per
    // axis. A larger tiling still fills dst, with bigger pictures.
    tilingU = std::min(tilingU, kMaxTiles);
    tilingV = std::min(tilingV, kMaxTiles);
    Prepare(sprite.texture, color, blend);
    // Begin takes the tint as it stands on the texture, so Prepare has to come first.
    const bool texelByTexel = sparse.Begin(sprite.texture);
    const SDL_Rect& r = sprite.region;
    // Walk the sampled range cell by cell; each cell is one copy of part of the sprite.
    const float u0 = offsetU - std::floor(offsetU);
    // Whole units change nothing in a repeating picture, so an offset of -0.25 starts at 0.75.
    const float v0 = offsetV - std::floor(offsetV);
    for (float v = v0; v < v0 + tilingV - 1e-6f;)
    {
        const float vCell = std::floor(v);
        const float vEnd = std::min(vCell + 1.0f, v0 + tilingV);
        const float fv0 = v - vCell;
        const float fv1 = vEnd - vCell;
        // v counts upwards but texture rows count downwards, hence the 1 - v. With a 16-row
        // sprite, v0 = 0.25, tiling 1 and dst.h = 100, the first cell takes rows 0 to 12 and fills
        // the lower 75 pixels; the second takes rows 12 to 16 and fills the upper 25.
        const int srcY = r.y + static_cast<int>(std::lround((1.0f - fv1) * r.h));
        const int srcH = static_cast<int>(std::lround((1.0f - fv0) * r.h)) -
                         static_cast<int>(std::lround((1.0f - fv1) * r.h));
        const float top = dst.y + (1.0f - (vEnd - v0) / tilingV) * dst.h;
        const float height = (vEnd - v) / tilingV * dst.h;
        for (float u = u0; u < u0 + tilingU - 1e-6f;)
        {
            const float uCell = std::floor(u);
            const float uEnd = std::min(uCell + 1.0f, u0 + tilingU);
            // u runs the same way as x, so nothing is flipped. Both ends are rounded before
            // subtracting, so the width matches the rounded edges.
            const int srcX = r.x + static_cast<int>(std::lround((u - uCell) * r.w));
            const int srcW = static_cast<int>(std::lround((uEnd - uCell) * r.w)) -
                             static_cast<int>(std::lround((u - uCell) * r.w));
            const SDL_Rect src{srcX, srcY, srcW, srcH};
            const SDL_FRect part{dst.x + (u - u0) / tilingU * dst.w, top, (uEnd - u) / tilingU * dst.w,
                                 height};
            // A cell so thin that both ends round to the same texel has nothing to copy.
            if (src.w > 0 && src.h > 0 && texelByTexel)
            {
                sparse.Add(src, part);
            }
            else if (src.w > 0 && src.h > 0)
            {
                DrawCalls::Copy(copies.Renderer(), sprite.texture, &src, &part);
            }
            u = uEnd;
        }
        v = vEnd;
    }
    if (texelByTexel)
    {
        sparse.End();
    }
}

void SpriteDraw::Sliced(ScaledCopyCache& copies, const Sprite& sprite, const SDL_FRect& dst,
                        float borderScale, SDL_Color color, BlendMode blend)
{
    if (color.a == 0 || sprite.texture == nullptr)
    {
        return;
    }
    const SpriteBorder& b = sprite.border;
    if (!b.Any())
    {
        Simple(copies, sprite, dst, 0.0, SDL_FLIP_NONE, color, blend);
        return;
    }
    Prepare(sprite.texture, color, blend);
    // Output border sizes, shrunk together when the box is too small for them.
    float left = b.left * borderScale;
    float right = b.right * borderScale;
    float top = b.top * borderScale;
    float bottom = b.bottom * borderScale;
    // Borders of 20 + 20 in a box 30 wide get 30 / 40 = 0.75, so 15 each and no middle. The axes
    // shrink independently.
    const float fitX = (left + right) > dst.w ? dst.w / (left + right) : 1.0f;
    const float fitY = (top + bottom) > dst.h ? dst.h / (top + bottom) : 1.0f;
    left *= fitX;
    right *= fitX;
    top *= fitY;
    bottom *= fitY;
    const SDL_Rect& r = sprite.region;
    // Four cut lines give three columns. The source borders stay whole even when the drawn ones
    // shrink.
    const int srcX[4] = {r.x, r.x + b.left, r.x + r.w - b.right, r.x + r.w};
    const int srcY[4] = {r.y, r.y + b.top, r.y + r.h - b.bottom, r.y + r.h};
    // Edges snapped to whole pixels so neighbouring pieces meet without a seam.
    const float dstX[4] = {std::round(dst.x), std::round(dst.x + left), std::round(dst.x + dst.w - right),
                           std::round(dst.x + dst.w)};
    const float dstY[4] = {std::round(dst.y), std::round(dst.y + top), std::round(dst.y + dst.h - bottom),
                           std::round(dst.y + dst.h)};
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            const SDL_Rect src{srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]};
            const SDL_FRect part{dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]};
            // Skips the empty pieces that a zero border or a box filled by its borders leaves.
            if (src.w > 0 && src.h > 0 && part.w > 0.0f && part.h > 0.0f)
            {
                copies.Copy(sprite.texture, src, part);
            }
        }
    }
}

} // namespace pv
