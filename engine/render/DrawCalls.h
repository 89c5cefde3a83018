#pragma once
// The drawing calls of the engine, over SDL's: each reports itself to the frame digest of the frame being
// drawn (FrameDigest) and is made unless that frame is only being digested. Every call that puts pixels into
// the output goes through here, so a frame that repeats the last one is known before it is drawn; a call made
// to SDL directly would be neither seen nor held back. Calls into a render target (the copy caches build
// their textures so) are made as they are. Each returns what SDL's call returns (0 when held back).

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>

namespace pv
{

/// SDL's drawing calls, reported to the frame digest (see the file comment).
class DrawCalls
{
public:
    static int Copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst);
    static int Copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst);
    static int CopyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst,
                      double angle, const SDL_FPoint* center, SDL_RendererFlip flip);
    static int FillRect(SDL_Renderer* renderer, const SDL_FRect* rect);
    static int FillRects(SDL_Renderer* renderer, const SDL_FRect* rects, int count);
    static int Geometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                        int vertexCount, const int* indices, int indexCount);
    static int Clear(SDL_Renderer* renderer);
    /// Sets (or, with null, removes) the clip rectangle; always made, since later calls depend on it.
    static int SetClipRect(SDL_Renderer* renderer, const SDL_Rect* rect);
    /// Pixels written into the output surface by the engine itself (the software triangles): true when
    /// they are to be written, false in a digest pass. `hash` stands for what is written.
    static bool WriteOutput(SDL_Renderer* renderer, std::uint64_t hash);

    /// The surface a software renderer draws into (null while a render target is set). With it, a copy at
    /// its own size of a texture whose pixels are known (TexturePixels) is blitted by the engine
    /// (SoftwareCopies), the same pixels sooner. An empty function forgets the renderer.
    static void SetSoftwareOutput(SDL_Renderer* renderer, std::function<SDL_Surface*()> output);

private:
    /// Blits a copy itself when it can; true when it did.
    static bool CopyKnown(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                          const SDL_Rect& dst);
    static std::uint64_t TextureHash(std::uint64_t hash, SDL_Texture* texture);
    static std::uint64_t DrawStateHash(std::uint64_t hash, SDL_Renderer* renderer);
};

} // namespace pv
