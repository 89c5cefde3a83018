/*
 * Creates textures and, for software renderers, keeps a table from texture pointer to the address,
 * pitch and size of its pixels. Make fills the table, Find reads it and TextureDestroying removes
 * the entry. The table does not own the pixels, so an entry must not outlive its texture, or a new
 * texture at the same address could be matched with stale pixels.
 */
#include "engine/render/TexturePixels.h"

#include "engine/render/FrameDigest.h"

#include <unordered_map>

namespace pv
{

namespace
{
std::unordered_map<const SDL_Texture*, TexelView>& Known()
{
    static std::unordered_map<const SDL_Texture*, TexelView> known;
    return known;
}
} // namespace

bool TexturePixels::IsSoftware(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

TexturePtr TexturePixels::Make(SDL_Renderer* renderer, SDL_Surface& picture)
{
    if (!IsSoftware(renderer))
    {
        TexturePtr texture(SDL_CreateTextureFromSurface(renderer, &picture));
        if (texture)
        {
            SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        }
        return texture;
    }
    SurfacePtr argb(SDL_ConvertSurfaceFormat(&picture, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb)
    {
        return nullptr;
    }
    TexturePtr texture(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h));
    if (!texture || SDL_UpdateTexture(texture.get(), nullptr, argb->pixels, argb->pitch) != 0)
    {
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    void* pixels = nullptr;
    int pitch = 0;
    // The lock serves only to learn the address and pitch, as the picture is already uploaded; if
    // it fails, the texture is still returned, just without an entry.
    if (SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) == 0)
    {
        // The software renderer's streaming texture is its surface: the pixels stay put once unlocked.
        SDL_UnlockTexture(texture.get());
        Known()[texture.get()] = {static_cast<const Uint32*>(pixels), pitch, argb->w, argb->h};
    }
    return texture;
}

const TexelView* TexturePixels::Find(const SDL_Texture* texture)
{
    const auto& known = Known();
    const auto it = known.find(texture);
    // The pointer leads into the table: later insertions leave it valid, erasing this entry does
    // not.
    return it != known.end() ? &it->second : nullptr;
}

void TexturePixels::Forget(const SDL_Texture* texture)
{
    Known().erase(texture);
}

void TextureDestroying(const SDL_Texture* texture)
{
    FrameDigest::NoteTextureDestroyed();
    TexturePixels::Forget(texture);
}

} // namespace pv
