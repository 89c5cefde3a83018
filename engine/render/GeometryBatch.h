#pragma once
// Triangles gathered across renderers and drawn with one SDL_RenderGeometry call per run of the same texture
// and blend mode. The render system owns one batch: trails, particles and rotated sprites add to it, and it
// is flushed whenever the key changes, before any renderer that draws on its own and at the end of the world
// pass, so the draw order stays exactly that of the sorted renderers.
//
// Untextured additive triangles are drawn with a solid white texture, sampled at a texel centre: colour x
// white is the colour, so the pixels are the same, but SDL's software renderer draws textured triangles
// straight into the target, where it draws each blended untextured triangle through a temporary surface of
// its bounding box (allocated, cleared and blended again for every triangle). Alpha-blended untextured
// triangles stay untextured: SDL blends the temporary surface with other rounding than a textured triangle,
// so a white texture would move some pixels by one step.
//
// On SDL's software renderer, additive triangles of the white texture (trails, the warping grid's lines) are
// written straight into the output surface (SoftwareTriangles): the same pixels, without SDL's per-triangle
// commands and general per-pixel blitter.
//
// Buffers grow to the largest frame seen and are then reused: a steady frame allocates nothing.

#include "engine/render/BlendMode.h"

#include <SDL2/SDL.h>

#include <functional>
#include <vector>

namespace pv
{

struct Sprite;

/// Draws gathered triangles in as few SDL_RenderGeometry calls as the order allows (see the file comment).
class GeometryBatch
{
public:
    /// The surface SDL's software renderer draws the output into, or null (RenderDevice::SoftwareOutput).
    using SoftwareOutput = std::function<SDL_Surface*()>;

    /// `white` is a sprite of solid white texels, used for untextured triangles; both must outlive the batch.
    /// With `output`, additive white triangles go straight into the surface it gives when there is one.
    GeometryBatch(SDL_Renderer* renderer, const Sprite* white, SoftwareOutput output = {});

    /// Texture coordinate of the white texture's first texel centre: give it to untextured vertices.
    SDL_FPoint SolidUv() const { return m_solidUv; }
    bool IsSolid(const SDL_Texture* texture) const { return texture != nullptr && texture == m_white; }

    /// Room for `vertexCount` vertices and `indexCount` indices of a triangle list drawn with `texture`
    /// (null: untextured) and `blend`. The caller fills every vertex and index; indices count from the
    /// first returned vertex. Flushes first when the texture or blend differ from the pending triangles.
    struct Span
    {
        SDL_Vertex* vertices;
        int* indices;
        int firstIndex; ///< add to every index: the number of vertices already pending
    };
    Span Reserve(SDL_Texture* texture, BlendMode blend, int vertexCount, int indexCount);

    /// Appends quads: four vertices each (corners in order around the quad), drawn as two triangles.
    /// Returns where to write the 4 x quadCount vertices.
    SDL_Vertex* ReserveQuads(SDL_Texture* texture, BlendMode blend, int quadCount);

    /// Draws what is pending (no effect when nothing is).
    void Flush();
    /// Drops what is pending without drawing it.
    void Discard();
    /// Indices of the pending triangles.
    const std::vector<int>& PendingIndices() const { return m_indices; }

    /// SDL_RenderGeometry calls since the last ResetCounts().
    int Calls() const { return m_calls; }
    /// Triangles drawn since the last ResetCounts().
    int Triangles() const { return m_triangles; }
    void ResetCounts();

private:
    void Switch(SDL_Texture* texture, BlendMode blend);
    /// Writes the pending triangles straight into the software output; false when it cannot.
    bool DrawStraight();
    void DrawWithSdl();

    SDL_Renderer* m_renderer;
    SDL_Texture* m_white;
    SoftwareOutput m_output;
    SDL_FPoint m_solidUv{0.5f, 0.5f};
    SDL_Texture* m_texture = nullptr;
    BlendMode m_blend = BlendMode::Alpha;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    int m_calls = 0;
    int m_triangles = 0;
};

} // namespace pv
