#pragma once

#include <SDL2/SDL.h>

namespace pv
{

/// A texture's colour and alpha modulation and blend mode, read at construction and put back at the end of
/// the scope.
class TextureState
{
public:
    explicit TextureState(SDL_Texture* texture);
    ~TextureState();
    TextureState(const TextureState&) = delete;
    TextureState& operator=(const TextureState&) = delete;

    /// Gives `texture` the kept modulation and blend mode.
    void ApplyTo(SDL_Texture* texture) const;
    /// Sets the texture to draw its plain texels: no modulation, no blending.
    static void SetPlain(SDL_Texture* texture);

private:
    SDL_Texture* m_texture;
    Uint8 m_r = 255;
    Uint8 m_g = 255;
    Uint8 m_b = 255;
    Uint8 m_a = 255;
    SDL_BlendMode m_blend = SDL_BLENDMODE_NONE;
};

} // namespace pv
