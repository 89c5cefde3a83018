/*
 * Compares the renderer's current clip, scale and viewport with its output size, without changing
 * any of them.
 */
#include "engine/render/PlainOutput.h"

namespace pv
{

bool IsPlainOutput(SDL_Renderer* renderer)
{
    if (SDL_RenderIsClipEnabled(renderer) == SDL_TRUE)
    {
        return false;
    }
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // Both the origin and the size must match, since a shifted viewport moves pixels too.
    return scaleX == 1.0f && scaleY == 1.0f && viewport.x == 0 && viewport.y == 0 && viewport.w == w &&
           viewport.h == h;
}

} // namespace pv
