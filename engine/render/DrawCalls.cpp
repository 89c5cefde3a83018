/*
 * Passes drawing on to SDL and, while a FrameDigest is active for the renderer, first adds a hash
 * of each call to it. The hash covers the kind of call, its arguments and the texture or draw
 * state SDL would use. When the digest does not draw, drawing calls end there and report success.
 * Otherwise the Copy overloads try CopyKnown, which blits unstretched pictures straight into the
 * surface registered with SetSoftwareOutput, and fall back to SDL when it declines.
 */
#include "engine/render/DrawCalls.h"

#include "engine/render/FrameDigest.h"
#include "engine/render/SoftwareCopies.h"
#include "engine/render/TexturePixels.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace pv
{

namespace
{
// One tag per kind of call, so two kinds with equal arguments never hash alike.
enum class Call : std::uint64_t
{
    CopyF = 1,
    CopyI,
    CopyEx,
    Fill,
    Fills,
    Geometry,
    Clear,
    Clip,
    Write,
};

std::uint64_t Start(Call call)
{
    return FrameDigest::Mix(0x9E3779B97F4A7C15ull, static_cast<std::uint64_t>(call));
}

// A null pointer mixes in a 0, so "the whole area" still leaves its mark in the hash. CopyEx also
// passes its centre point through here.
template <class Rect>
std::uint64_t MixRect(std::uint64_t hash, const Rect* rect)
{
    return rect != nullptr ? FrameDigest::MixValue(hash, *rect) : FrameDigest::Mix(hash, 0);
}

// Made on first use. SetSoftwareOutput keeps at most one entry per renderer, so a search may stop
// at the first match.
std::vector<std::pair<SDL_Renderer*, std::function<SDL_Surface*()>>>& Outputs()
{
    static std::vector<std::pair<SDL_Renderer*, std::function<SDL_Surface*()>>> outputs;
    return outputs;
}

/// The software output of a renderer drawing to it as it is (no target, the whole output its viewport, no
/// scale), or null.
SDL_Surface* PlainSoftwareOutput(SDL_Renderer* renderer)
{
    for (const auto& [known, output] : Outputs())
    {
        if (known != renderer)
        {
            continue;
        }
        // The surface is asked for at each copy, so the callback may return another one over time.
        SDL_Surface* surface = output();
        if (surface == nullptr || SDL_GetRenderTarget(renderer) != nullptr)
        {
            return nullptr;
        }
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        SDL_RenderGetScale(renderer, &scaleX, &scaleY);
        SDL_Rect viewport{};
        SDL_RenderGetViewport(renderer, &viewport);
        // CopyKnown uses the destination as surface pixels without any transform. With a viewport
        // at (10, 0) or a scale of 2 SDL would draw elsewhere, so those cases are left to SDL.
        const bool plain = scaleX == 1.0f && scaleY == 1.0f && viewport.x == 0 && viewport.y == 0 &&
                           viewport.w == surface->w && viewport.h == surface->h;
        return plain ? surface : nullptr;
    }
    return nullptr;
}
} // namespace

// Replaces the renderer's earlier entry; an empty function only removes it. Whatever the callback
// captures must live until then.
void DrawCalls::SetSoftwareOutput(SDL_Renderer* renderer, std::function<SDL_Surface*()> output)
{
    auto& outputs = Outputs();
    std::erase_if(outputs, [renderer](const auto& entry) { return entry.first == renderer; });
    if (output)
    {
        outputs.emplace_back(renderer, std::move(output));
    }
}

// Returns false before anything is drawn or flushed, so the caller can hand the same copy to SDL.
bool DrawCalls::CopyKnown(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                          const SDL_Rect& dst)
{
    const TexelView* texels = texture != nullptr ? TexturePixels::Find(texture) : nullptr;
    if (texels == nullptr)
    {
        return false;
    }
    // SDL cuts the region to the texture, and draws 1:1 when what is left has the destination's size.
    const SDL_Rect whole{0, 0, texels->w, texels->h};
    SDL_Rect region = whole;
    // On a 64 x 64 texture a source of {48, 0, 32, 32} is cut to {48, 0, 16, 32}: a 16 x 32
    // destination is copied here, a 32 x 32 one goes to SDL. A source wholly outside the texture
    // leaves no region and goes to SDL too.
    if (src != nullptr && SDL_IntersectRect(src, &whole, &region) == SDL_FALSE)
    {
        return false;
    }
    if (region.w != dst.w || region.h != dst.h)
    {
        return false; // stretched: SDL's
    }
    SDL_Surface* output = PlainSoftwareOutput(renderer);
    SoftwareCopies::Look look;
    SDL_GetTextureColorMod(texture, &look.r, &look.g, &look.b);
    SDL_GetTextureAlphaMod(texture, &look.a);
    SDL_GetTextureBlendMode(texture, &look.blend);
    // The blit writes to the pixels directly, so a surface that must be locked first is refused.
    if (output == nullptr || SDL_MUSTLOCK(output) || !SoftwareCopies::Handles(*output, look))
    {
        return false;
    }
    // SDL gives the clip relative to the viewport; the plain output has its viewport at (0, 0), so
    // the numbers are surface pixels as they stand.
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    if (clipped)
    {
        SDL_RenderGetClipRect(renderer, &clip);
    }
    // Without the flush, draws queued earlier would land on top of this copy.
    SDL_RenderFlush(renderer); // what SDL still holds goes first
    SoftwareCopies::Blit(*output, *texels, region, dst, clipped ? &clip : nullptr, look);
    return true;
}

// The texture counts by its address, not its pixels, so equal hashes mean something only within
// one run. The modulation, blend and scale modes are added because they change the result without
// being arguments of the call.
std::uint64_t DrawCalls::TextureHash(std::uint64_t hash, SDL_Texture* texture)
{
    hash = FrameDigest::Mix(hash, reinterpret_cast<std::uintptr_t>(texture));
    if (texture == nullptr)
    {
        return hash;
    }
    Uint8 mod[4] = {255, 255, 255, 255};
    SDL_GetTextureColorMod(texture, &mod[0], &mod[1], &mod[2]);
    SDL_GetTextureAlphaMod(texture, &mod[3]);
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &scale);
    hash = FrameDigest::MixValue(hash, mod);
    // The shift leaves the low byte to the scale mode: blend 1 with scale 1 gives 257.
    return FrameDigest::Mix(hash,
                            (static_cast<std::uint64_t>(blend) << 8) | static_cast<std::uint64_t>(scale));
}

// Colour and blend mode are set on the renderer beforehand, so two fills with equal rectangles can
// differ only here.
std::uint64_t DrawCalls::DrawStateHash(std::uint64_t hash, SDL_Renderer* renderer)
{
    Uint8 colour[4] = {0, 0, 0, 0};
    SDL_GetRenderDrawColor(renderer, &colour[0], &colour[1], &colour[2], &colour[3]);
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &blend);
    hash = FrameDigest::MixValue(hash, colour);
    return FrameDigest::Mix(hash, static_cast<std::uint64_t>(blend));
}

int DrawCalls::Copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst)
{
    if (FrameDigest* digest = FrameDigest::ActiveFor(renderer))
    {
        digest->Add(MixRect(MixRect(TextureHash(Start(Call::CopyF), texture), src), dst));
        // The 0 is SDL's success code, so callers see no difference when drawing is left out.
        if (!digest->Draws())
        {
            return 0;
        }
    }
    // SDL's software renderer cuts the destination to whole pixels so.
    if (dst != nullptr && CopyKnown(renderer, texture, src,
                                    {static_cast<int>(dst->x), static_cast<int>(dst->y),
                                     static_cast<int>(dst->w), static_cast<int>(dst->h)}))
    {
        return 0;
    }
    return SDL_RenderCopyF(renderer, texture, src, dst);
}

int DrawCalls::Copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst)
{
    if (FrameDigest* digest = FrameDigest::ActiveFor(renderer))
    {
        digest->Add(MixRect(MixRect(TextureHash(Start(Call::CopyI), texture), src), dst));
        if (!digest->Draws())
        {
            return 0;
        }
    }
    if (dst != nullptr && CopyKnown(renderer, texture, src, *dst))
    {
        return 0;
    }
    return SDL_RenderCopy(renderer, texture, src, dst);
}

int DrawCalls::CopyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst,
                      double angle, const SDL_FPoint* center, SDL_RendererFlip flip)
{
    if (FrameDigest* digest = FrameDigest::ActiveFor(renderer))
    {
        std::uint64_t hash = MixRect(MixRect(TextureHash(Start(Call::CopyEx), texture), src), dst);
        hash = FrameDigest::MixValue(hash, angle);
        hash = MixRect(hash, center);
        digest->Add(FrameDigest::Mix(hash, static_cast<std::uint64_t>(flip)));
        if (!digest->Draws())
        {
            return 0;
        }
    }
    // Goes to SDL even at angle 0 without a flip; CopyKnown has no rotation or flipping.
    return SDL_RenderCopyExF(renderer, texture, src, dst, angle, center, flip);
}

int DrawCalls::FillRect(SDL_Renderer* renderer, const SDL_FRect* rect)
{
    if (FrameDigest* digest = FrameDigest::ActiveFor(renderer))
    {
        digest->Add(MixRect(DrawStateHash(Start(Call::Fill), renderer), rect));
        if (!digest->Draws())
        {
            return 0;
        }
    }
    return SDL_RenderFillRectF(renderer, rect);
}

int DrawCalls::FillRects(SDL_Renderer* renderer, const SDL_FRect* rects, int count)
{
    if (FrameDigest* digest = FrameDigest::ActiveFor(renderer))
    {
        const std::uint64_t hash = DrawStateHash(Start(Call::Fills), renderer);
        // The length is in bytes, 3 rectangles being 48, so count must not be negative.
        digest->Add(FrameDigest::MixBytes(hash, rects, static_cast<std::size_t>(count) * sizeof(SDL_FRect)));
        if (!digest->Draws())
        {
            return 0;
        }
    }
    return SDL_RenderFillRectsF(renderer, rects, count);
}

int DrawCalls::Geometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                        int vertexCount, const int* indices, int indexCount)
{
    if (FrameDigest* digest = FrameDigest::ActiveFor(renderer))
    {
        std::uint64_t hash = DrawStateHash(TextureHash(Start(Call::Geometry), texture), renderer);
        hash =
            FrameDigest::MixBytes(hash, vertices, static_cast<std::size_t>(vertexCount) * sizeof(SDL_Vertex));
        // Without indices SDL takes the vertices in order, and the vertex bytes alone describe the
        // shape.
        if (indices != nullptr)
        {
            hash = FrameDigest::MixBytes(hash, indices, static_cast<std::size_t>(indexCount) * sizeof(int));
        }
        digest->Add(hash);
        if (!digest->Draws())
        {
            return 0;
        }
    }
    return SDL_RenderGeometry(renderer, texture, vertices, vertexCount, indices, indexCount);
}

int DrawCalls::Clear(SDL_Renderer* renderer)
{
    if (FrameDigest* digest = FrameDigest::ActiveFor(renderer))
    {
        // SDL clears with the current draw colour, so the draw state stands in for arguments.
        digest->Add(DrawStateHash(Start(Call::Clear), renderer));
        if (!digest->Draws())
        {
            return 0;
        }
    }
    return SDL_RenderClear(renderer);
}

int DrawCalls::SetClipRect(SDL_Renderer* renderer, const SDL_Rect* rect)
{
    if (FrameDigest* digest = FrameDigest::ActiveFor(renderer))
    {
        // No early return here: the clip is renderer state, and it is set even when the digest
        // does not draw.
        digest->Add(MixRect(Start(Call::Clip), rect));
    }
    return SDL_RenderSetClipRect(renderer, rect);
}

// For callers that write the output's pixels themselves: they pass a hash of what they would
// write, and write only when this returns true. With no active digest the answer is true and the
// hash is ignored.
bool DrawCalls::WriteOutput(SDL_Renderer* renderer, std::uint64_t hash)
{
    FrameDigest* digest = FrameDigest::ActiveFor(renderer);
    if (digest == nullptr)
    {
        return true;
    }
    digest->Add(FrameDigest::Mix(Start(Call::Write), hash));
    return digest->Draws();
}

} // namespace pv
