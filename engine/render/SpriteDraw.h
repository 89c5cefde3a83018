#pragma once
// Drawing a sprite into output pixels: plain, rotated and flipped, repeated, or nine-sliced. Shared by world
// renderers and the interface. Unturned copies go through the ScaledCopyCache, so on SDL's software renderer
// a scaled copy is a plain blit of a kept stretched region.

#include "engine/render/BlendMode.h"
#include "engine/render/ScaledCopyCache.h"
#include "engine/render/Sprite.h"

#include <SDL2/SDL.h>

namespace pv
{

/// Helpers that draw sprites in output pixels (origin top left).
class SpriteDraw
{
public:
    /// Sets a texture's tint, opacity and blending for the next copies.
    static void Prepare(SDL_Texture* texture, SDL_Color color, BlendMode blend);
    /// Draws the sprite stretched into dst, rotated clockwise on screen by angleDegrees about dst's centre.
    static void Simple(ScaledCopyCache& copies, const Sprite& sprite, const SDL_FRect& dst,
                       double angleDegrees, SDL_RendererFlip flip, SDL_Color color, BlendMode blend);
    /// Fills dst with the sprite repeated: it samples texture coordinates offset .. offset + tiling (one unit
    /// = the whole sprite, v counted upwards), wrapping around, so raising the offset's v scrolls the picture
    /// down. Unrotated only.
    static void Tiled(ScaledCopyCache& copies, const Sprite& sprite, const SDL_FRect& dst, float offsetU,
                      float offsetV, float tilingU, float tilingV, SDL_Color color, BlendMode blend);
    /// Draws the sprite into dst keeping its border at borderScale output pixels per texture pixel (borders
    /// shrink when dst is smaller than both borders).
    static void Sliced(ScaledCopyCache& copies, const Sprite& sprite, const SDL_FRect& dst, float borderScale,
                       SDL_Color color, BlendMode blend);
};

} // namespace pv
