#pragma once

#include <SDL2/SDL.h>

namespace pv
{

/// Pixels at each edge of a sprite that keep their size when it is stretched (nine-slice drawing).
struct SpriteBorder
{
    int left = 0;   ///< pixels
    int top = 0;    ///< pixels
    int right = 0;  ///< pixels
    int bottom = 0; ///< pixels

    /// True when any edge is set.
    bool Any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

/// A region of a texture that renderers and interface images draw. Owned by the SpriteLibrary; renderers keep
/// a pointer, valid for the library's life.
struct Sprite
{
    SDL_Texture* texture = nullptr; ///< texture the region lies in
    SDL_Rect region{};              ///< pixels inside the texture
    SpriteBorder border;            ///< nine-slice border in texture pixels (none by default)
    float density = 1.0f;           ///< texture pixels per design pixel (the window's pixel density)
};

} // namespace pv
