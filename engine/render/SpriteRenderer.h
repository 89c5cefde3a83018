#pragma once

#include "engine/core/Color.h"
#include "engine/core/ColorTarget.h"
#include "engine/core/Vector2.h"
#include "engine/render/Renderer.h"

#include <string_view>

namespace pv
{

struct Sprite;

/// Draws a sprite centred on its object: a texture region stretched to a size in world units (times the
/// object's world scale; a negative scale mirrors), rotated with the object, tinted with a colour whose alpha
/// is its opacity. Without a sprite it draws nothing but keeps its bounds (visibility still works).
class SpriteRenderer : public Renderer, public ColorTarget
{
public:
    /// The sprite drawn (null: none).
    const Sprite* GetSprite() const { return m_sprite; }
    void SetSprite(const Sprite* sprite) { m_sprite = sprite; }
    /// Sets the sprite by name from the render system's library (none when the name is unknown).
    void SetSprite(std::string_view name);
    /// Sets the sprite by name, or the sprite called `fallback` when there is none (art with a plain shape
    /// to fall back to).
    void SetSprite(std::string_view name, std::string_view fallback);

    /// Size in world units before the object's scale (1 x 1 by default).
    Vector2 GetSize() const { return m_size; }
    void SetSize(Vector2 size) { m_size = size; }

    /// Tint and opacity (white, opaque by default).
    Color GetColor() const override { return m_color; }
    void SetColor(const Color& color) override { m_color = color; }

    /// Mirror along x or y.
    bool GetFlipX() const { return m_flipX; }
    void SetFlipX(bool flip) { m_flipX = flip; }
    bool GetFlipY() const { return m_flipY; }
    void SetFlipY(bool flip) { m_flipY = flip; }

    /// Blending (alpha by default).
    BlendMode GetBlendMode() const { return m_blend; }
    void SetBlendMode(BlendMode mode) { m_blend = mode; }

    /// Nine-slice drawing for sprites with a border: the corners keep their size, `worldPerPixel` world
    /// units per sprite texture pixel (0: off, the default). Only for unrotated sprites; rotated ones
    /// stretch.
    void SetSliced(float worldPerPixel) { m_sliceWorldPerPixel = worldPerPixel; }
    float GetSliced() const { return m_sliceWorldPerPixel; }

    /// Texture offset in whole-sprite units (v upwards; (0, 0) by default). With an offset or a tiling other
    /// than (1, 1) the sprite is drawn repeated across its size, wrapping around (scrolling backgrounds).
    /// Only for unrotated sprites.
    Vector2 GetTextureOffset() const { return m_offset; }
    void SetTextureOffset(Vector2 offset) { m_offset = offset; }
    /// How many times the sprite repeats across the size ((1, 1) by default; at most 64 each way).
    Vector2 GetTiling() const { return m_tiling; }
    void SetTiling(Vector2 tiling) { m_tiling = tiling; }

    WorldRect GetBounds() const override;
    void Draw(RenderSystem& system, const CameraView& view) override;
    /// On a GPU renderer turned sprites go into the render system's GeometryBatch (a turned sprite is a
    /// textured quad, and neighbouring ones of the same texture and blend mode are drawn in one call). SDL's
    /// software renderer turns a copied sprite faster than it fills the two triangles' bounding boxes, and
    /// smooths its edges as before, so there every sprite flushes the batch and copies its texture region;
    /// only turned solid white sprites (the warping grid's lines) go into the batch, and white sprites that
    /// stand upright or unturned are filled rectangles, the same pixels as a copy.
    bool DrawsIntoBatch() const override { return true; }

private:
    void DrawTurned(RenderSystem& system, const CameraView& view, Vector2 position, float screenDegrees,
                    float w, float h, SDL_Color color) const;

    const Sprite* m_sprite = nullptr;
    Vector2 m_size{1.0f, 1.0f};
    Color m_color = Color::White();
    bool m_flipX = false;
    bool m_flipY = false;
    BlendMode m_blend = BlendMode::Alpha;
    float m_sliceWorldPerPixel = 0.0f;
    Vector2 m_offset{0.0f, 0.0f};
    Vector2 m_tiling{1.0f, 1.0f};

    /// What GetBounds worked from last time and what it found: most sprites stand still from one frame to
    /// the next, and a turned one would work out a sine and a cosine again.
    struct BoundsMemo
    {
        Vector2 position{};
        float rotation = 0.0f;
        Vector2 scale{};
        Vector2 size{};
        WorldRect bounds;
        bool known = false;
    };
    mutable BoundsMemo m_boundsMemo;
};

} // namespace pv
