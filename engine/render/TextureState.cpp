/*
 * Keeps a texture's modulation and blend mode for a scope, so the code in between can change them
 * freely.
 */
#include "engine/render/TextureState.h"

namespace pv
{

TextureState::TextureState(SDL_Texture* texture) : m_texture(texture)
{
    SDL_GetTextureColorMod(texture, &m_r, &m_g, &m_b);
    SDL_GetTextureAlphaMod(texture, &m_a);
    SDL_GetTextureBlendMode(texture, &m_blend);
}

TextureState::~TextureState()
{
    // The texture is held by plain pointer and must still exist here.
    ApplyTo(m_texture);
}

void TextureState::ApplyTo(SDL_Texture* texture) const
{
    SDL_SetTextureColorMod(texture, m_r, m_g, m_b);
    SDL_SetTextureAlphaMod(texture, m_a);
    SDL_SetTextureBlendMode(texture, m_blend);
}

void TextureState::SetPlain(SDL_Texture* texture)
{
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
}

} // namespace pv
