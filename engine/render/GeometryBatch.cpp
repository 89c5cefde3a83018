/*
 * Gathers triangles in one pair of vertex and index arrays and draws them as runs that share a
 * texture and blend mode. Reserve and ReserveQuads pass through Switch, which draws the pending
 * run when that key changes, and then hand out raw pointers into the arrays. Flush tries
 * DrawStraight first, falls back to DrawWithSdl, and empties the arrays afterwards. Callers must
 * fill their span before the next reservation, since growth can move the arrays.
 */
#include "engine/render/GeometryBatch.h"
#include "engine/render/DrawCalls.h"
#include "engine/render/FrameDigest.h"

#include "engine/render/PlainOutput.h"
#include "engine/render/SoftwareTriangles.h"
#include "engine/render/Sprite.h"

#include <utility>

namespace pv
{

GeometryBatch::GeometryBatch(SDL_Renderer* renderer, const Sprite* white, SoftwareOutput output)
    : m_renderer(renderer), m_white(white != nullptr ? white->texture : nullptr), m_output(std::move(output))
{
    if (m_white != nullptr)
    {
        int w = 0;
        int h = 0;
        SDL_QueryTexture(m_white, nullptr, nullptr, &w, &h);
        const SDL_Rect& r = white->region;
        // Half a texel is added to aim at the centre of the region's first texel: r.x = 4 in a
        // texture 64 wide gives u = 4.5 / 64. Without a white texture the default of (0.5, 0.5)
        // stays.
        m_solidUv = {(static_cast<float>(r.x) + 0.5f) / static_cast<float>(w),
                     (static_cast<float>(r.y) + 0.5f) / static_cast<float>(h)};
    }
    m_vertices.reserve(16384);
    m_indices.reserve(24576);
}

void GeometryBatch::Switch(SDL_Texture* texture, BlendMode blend)
{
    // The swap to white comes before the key is compared, so untextured additive triangles and
    // ones that name the white texture join the same run.
    if (texture == nullptr && blend == BlendMode::Additive)
    {
        texture = m_white;
    }
    if (!m_indices.empty() && (texture != m_texture || blend != m_blend))
    {
        Flush();
    }
    m_texture = texture;
    m_blend = blend;
}

GeometryBatch::Span GeometryBatch::Reserve(SDL_Texture* texture, BlendMode blend, int vertexCount,
                                           int indexCount)
{
    Switch(texture, blend);
    // The sizes are read after Switch, because a flush there empties both arrays.
    const std::size_t firstVertex = m_vertices.size();
    const std::size_t firstIndex = m_indices.size();
    m_vertices.resize(firstVertex + static_cast<std::size_t>(vertexCount));
    m_indices.resize(firstIndex + static_cast<std::size_t>(indexCount));
    return {m_vertices.data() + firstVertex, m_indices.data() + firstIndex, static_cast<int>(firstVertex)};
}

SDL_Vertex* GeometryBatch::ReserveQuads(SDL_Texture* texture, BlendMode blend, int quadCount)
{
    const Span span = Reserve(texture, blend, quadCount * 4, quadCount * 6);
    for (int q = 0; q < quadCount; ++q)
    {
        int* idx = span.indices + q * 6;
        // Vertices already pending shift the indices: with 4 pending, the quad q = 1 has v = 8 and
        // gets 8, 9, 10 and 10, 11, 8.
        const int v = span.firstIndex + q * 4;
        idx[0] = v;
        idx[1] = v + 1;
        idx[2] = v + 2;
        idx[3] = v + 2;
        idx[4] = v + 3;
        idx[5] = v;
    }
    return span.vertices;
}

void GeometryBatch::Flush()
{
    if (m_indices.empty())
    {
        m_vertices.clear();
        return;
    }
    if (!DrawStraight())
    {
        DrawWithSdl();
    }
    ++m_calls;
    m_triangles += static_cast<int>(m_indices.size() / 3);
    Discard();
}

bool GeometryBatch::DrawStraight()
{
    // An empty m_output function tests false, so a batch made without one is drawn through SDL.
    if (m_texture == nullptr || m_texture != m_white || m_blend != BlendMode::Additive || !m_output)
    {
        return false;
    }
    SDL_Surface* const surface = m_output();
    if (surface == nullptr || !SoftwareTriangles::CanDraw(*surface) || !IsPlainOutput(m_renderer) ||
        !SoftwareTriangles::Reaches(m_vertices))
    {
        return false;
    }
    std::uint64_t hash = FrameDigest::MixBytes(0, m_vertices.data(), m_vertices.size() * sizeof(SDL_Vertex));
    hash = FrameDigest::MixBytes(hash, m_indices.data(), m_indices.size() * sizeof(int));
    if (!DrawCalls::WriteOutput(m_renderer, hash))
    {
        return true; // a digest pass: counted, not written
    }
    // SDL queues its draws, so the earlier ones must reach the surface before these triangles are
    // added on top of them.
    SDL_RenderFlush(m_renderer);
    const bool lock = SDL_MUSTLOCK(surface);
    // Nothing has been written to the surface at this point, so returning false lets Flush draw
    // the same triangles through SDL.
    if (lock && SDL_LockSurface(surface) != 0)
    {
        return false;
    }
    SoftwareTriangles::DrawAdded(*surface, m_vertices, m_indices);
    if (lock)
    {
        SDL_UnlockSurface(surface);
    }
    return true;
}

void GeometryBatch::DrawWithSdl()
{
    if (m_texture != nullptr)
    {
        // Geometry takes its colour from the vertices and its blending from the texture.
        SDL_SetTextureColorMod(m_texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(m_texture, 255);
        SDL_SetTextureBlendMode(m_texture,
                                m_blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    }
    else
    {
        // Untextured geometry takes its blending from the renderer's draw blend mode, which is
        // state shared with other drawing; it is set to alpha blending again after the call.
        SDL_SetRenderDrawBlendMode(m_renderer,
                                   m_blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    }
    DrawCalls::Geometry(m_renderer, m_texture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                        m_indices.data(), static_cast<int>(m_indices.size()));
    if (m_texture == nullptr)
    {
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    }
}

void GeometryBatch::Discard()
{
    // Clearing a vector keeps its capacity, which is what lets later frames reuse the memory.
    m_vertices.clear();
    m_indices.clear();
}

void GeometryBatch::ResetCounts()
{
    m_calls = 0;
    m_triangles = 0;
}

} // namespace pv
