#pragma once
// Paints the engine's shapes into textures at start-up. Sizes are in design pixels and multiplied by the
// pixel density, so a sprite stays crisp on a dense display. Shapes are white (tinted when drawn) unless
// their look needs colours of their own (medals).

#include "engine/core/Color.h"
#include "engine/render/SdlHandles.h"

namespace pv
{

/// Medal colours for ranks 1 to 3.
enum class MedalKind
{
    Gold,
    Silver,
    Bronze
};

/// Draws anti-aliased shapes into new textures for one renderer.
class SpriteFactory
{
public:
    /// `renderer` must outlive the factory; `density` is output pixels per design pixel (>= 0.25).
    SpriteFactory(SDL_Renderer* renderer, float density);

    /// Texture pixels per design pixel.
    float Density() const { return m_density; }

    /// A solid white square, size x size.
    TexturePtr Solid(int size) const;
    /// A white box with rounded corners.
    TexturePtr RoundedBox(int width, int height, float radius) const;
    /// A white disc.
    TexturePtr Circle(int diameter) const;
    /// A white ring of the given thickness.
    TexturePtr Ring(int diameter, float thickness) const;
    /// A white glow, opaque in the middle and fading to nothing at the edge (smooth falloff).
    TexturePtr Glow(int width, int height) const;
    /// A white arrow pointing up.
    TexturePtr Arrow(int size) const;
    /// A white capsule lying along x (round ends).
    TexturePtr Capsule(int width, int height) const;
    /// A medal: a coloured disc with a rim and a star.
    TexturePtr Medal(int diameter, MedalKind kind) const;
    /// A button face: a rounded box, lighter at the top, with a darker rim (white tones, tinted when drawn).
    TexturePtr Button(int width, int height, float radius) const;

private:
    int Px(float designPixels) const;

    SDL_Renderer* m_renderer;
    float m_density;
};

} // namespace pv
