/*
 * Paints a tiling star picture from a recipe and files it as a sprite under a name. Opacity is
 * gathered in a float canvas, turned into a white surface and uploaded as a texture, which is
 * handed to the sprite library. While the library finds that name, further calls return the stored
 * sprite without painting.
 */
#include "client/effects/StarField.h"

#include "engine/core/Random.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlHandles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/// RGBA pixels (straight alpha) that wrap round at the edges.
class Canvas
{
public:
    Canvas(int width, int height)
        : m_width(width), m_height(height), m_alpha(std::size_t(width) * height, 0.0f)
    {
    }

    /// Adds opacity at (x, y), wrapping round.
    void Add(int x, int y, float alpha)
    {
        // The second remainder handles negative positions: at width 256, x = -1 gives -1, then
        // 255, so a star's arm continues on the opposite edge.
        const int wx = ((x % m_width) + m_width) % m_width;
        const int wy = ((y % m_height) + m_height) % m_height;
        float& a = m_alpha[std::size_t(wy) * m_width + wx];
        // Overlapping stars add up, and the cap keeps the later conversion to a byte within 255.
        a = std::min(1.0f, a + alpha);
    }
    /// White pixels with the gathered opacity, as a surface the renderer can upload.
    pv::SurfacePtr ToSurface() const
    {
        pv::SurfacePtr surface(
            SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32));
        if (!surface)
            return surface;
        auto* row = static_cast<Uint8*>(surface->pixels);
        // Rows advance by the surface's pitch, which may be larger than width x 4 bytes.
        for (int y = 0; y < m_height; ++y, row += surface->pitch)
        {
            for (int x = 0; x < m_width; ++x)
            {
                Uint8* p = row + x * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<Uint8>(std::lround(m_alpha[std::size_t(y) * m_width + x] * 255.0f));
            }
        }
        return surface;
    }

private:
    int m_width;
    int m_height;
    std::vector<float> m_alpha;
};

void PaintStars(Canvas& canvas, const StarField::Recipe& recipe)
{
    // A generator of its own, seeded by the recipe, repeats the same picture for the same recipe.
    // The order of draws matters: one more draw per star would shift all later stars.
    pv::Random random(recipe.seed);
    for (int i = 0; i < recipe.stars; ++i)
    {
        const int x = random.Range(0, recipe.width);
        const int y = random.Range(0, recipe.height);
        // Most stars are faint; a few are bright.
        const float level = std::pow(random.Value(), 2.5f);
        // Alpha runs from a quarter of the brightness up to all of it; a draw of 0.5 gives a level
        // of about 0.18 and so about 0.38 of the brightness.
        const float alpha = recipe.brightness * (0.25f + 0.75f * level);
        canvas.Add(x, y, alpha);
        if (random.Value() < recipe.largeShare)
        {
            for (int d = 1; d <= 2; ++d)
            {
                const float arm = alpha * (d == 1 ? 0.45f : 0.15f);
                canvas.Add(x + d, y, arm);
                canvas.Add(x - d, y, arm);
                canvas.Add(x, y + d, arm);
                canvas.Add(x, y - d, arm);
            }
        }
    }
}
} // namespace

const pv::Sprite* StarField::Get(pv::RenderSystem& render, const std::string& name, const Recipe& recipe)
{
    pv::SpriteLibrary& sprites = render.GetSprites();
    // The name alone is the key, so a different recipe under a used name still returns the first
    // picture.
    if (const pv::Sprite* painted = sprites.Find(name))
        return painted;
    // At least one pixel each way, because Add takes remainders by these sizes.
    Canvas canvas(std::max(1, recipe.width), std::max(1, recipe.height));
    PaintStars(canvas, recipe);
    const pv::SurfacePtr surface = canvas.ToSurface();
    if (!surface)
        return nullptr;
    pv::TexturePtr texture(SDL_CreateTextureFromSurface(render.GetSdlRenderer(), surface.get()));
    if (!texture)
        return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return sprites.Add(name, std::move(texture));
}
