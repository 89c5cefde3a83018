#pragma once
// The pixels of the textures the engine makes for SDL's software renderer and never changes afterwards
// (the sprite library's pictures, the kept scaled copies), so that the engine can blit them itself
// (SoftwareCopies). Such a texture is a streaming ARGB8888 texture: with the software renderer its pixels
// are a surface of its own that stays where it is for the texture's life, read here once through
// SDL_LockTexture. A texture forgets its entry when it is destroyed (SdlHandles' deleter).

#include "engine/render/SdlHandles.h"
#include "engine/render/SoftwareCopies.h"

namespace pv
{

/// Textures whose pixels the engine knows (see the file comment). Main thread only.
class TexturePixels
{
public:
    /// A texture of `picture` for `renderer`: with SDL's software renderer a streaming ARGB8888 texture
    /// whose pixels are known from then on; otherwise what SDL_CreateTextureFromSurface makes. Null (with
    /// SDL's error) on failure. Its blend mode is alpha blending.
    static TexturePtr Make(SDL_Renderer* renderer, SDL_Surface& picture);
    /// True for SDL's software renderer.
    static bool IsSoftware(SDL_Renderer* renderer);
    /// The known pixels of a texture, or null.
    static const TexelView* Find(const SDL_Texture* texture);
    /// Drops a texture's entry (its destruction).
    static void Forget(const SDL_Texture* texture);
};

} // namespace pv
