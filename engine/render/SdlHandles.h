#pragma once
// RAII owners for SDL objects: every SDL resource the renderer keeps lives in one of these.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <memory>

namespace pv
{

/// Called just before a texture is destroyed: what knew it by its address forgets it (the frame digest,
/// TexturePixels).
void TextureDestroying(const SDL_Texture* texture);

/// Releases an SDL object with the matching SDL call; safe on null.
struct SdlDeleter
{
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const
    {
        if (p != nullptr)
        {
            TextureDestroying(p);
        }
        SDL_DestroyTexture(p);
    }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;

} // namespace pv
