#pragma once
// Copies of a texture region at its own size, written straight into the output surface of SDL's software
// renderer, pixel for pixel as that renderer blits them, four pixels at a time.
//
// SDL's software renderer blits such a copy (after cutting it to the output and the clip rectangle) with
// one of two functions for 32-bit ARGB pixels: alpha blending without any modulation goes through its MMX
// blitter (an untouched pixel where the alpha is 0, the source pixel where it is 255, else per channel
// s * a / 256 + d * (255 - a) / 256, each truncated, the alpha's lane with s weighed by 255); every other
// way (a tint, an alpha, additive blending) through its generated blitter, which modulates (c * m / 255),
// takes the alpha into the colour when it is below 255 (c * a / 255) and blends (c + d * (255 - a) / 255) or
// adds (clamped at 255), every division truncated; an output without alpha gets 0 in the spare byte there.
// Here the same arithmetic runs on four pixels at once in 16-bit lanes (x / 255 for x <= 65025 is exactly
// (x + 1 + x / 256) / 256). Other ways (no blending, the modulating blend modes) and other pixel formats are
// left to SDL.

#include <SDL2/SDL.h>

namespace pv
{

/// Pixels of a texture the engine keeps (TexturePixels): ARGB8888, `pitch` bytes a row.
struct TexelView
{
    const Uint32* pixels = nullptr;
    int pitch = 0;
    int w = 0;
    int h = 0;
};

/// Blits a texture region at its own size as SDL's software renderer does (see the file comment).
class SoftwareCopies
{
public:
    /// How the texture is drawn: its colour and alpha modulation and blend mode.
    struct Look
    {
        Uint8 r = 255;
        Uint8 g = 255;
        Uint8 b = 255;
        Uint8 a = 255;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    };

    /// True when Blit() draws a texture drawn this way into `output` (ARGB8888 or RGB888, alpha or additive
    /// blending); false means SDL is to draw it.
    static bool Handles(const SDL_Surface& output, const Look& look);
    /// Blits `src` of `texels` to `dst` (same size; whole output pixels) cut to the output and to `clip` (the
    /// renderer's clip rectangle, null for none), as SDL's blit would. Handles() must hold.
    static void Blit(SDL_Surface& output, const TexelView& texels, const SDL_Rect& src, const SDL_Rect& dst,
                     const SDL_Rect* clip, const Look& look);
};

} // namespace pv
