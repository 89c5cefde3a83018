/*
 * Keeps a smoothed frame time and draws its inverse as text. DrawOverlay feeds itself from the
 * engine clock, so registering the overlay is enough.
 */
#include "engine/render/FpsOverlay.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

#include <cmath>
#include <cstdio>

namespace pv
{

void FpsOverlay::AddFrame(float realSeconds)
{
    // Moves a tenth of the way to the new value: 0.020 s followed by a 0.030 s frame gives 0.021
    // s.
    m_deltaTime += (realSeconds - m_deltaTime) * 0.1f;
}

void FpsOverlay::DrawOverlay(RenderSystem& system)
{
    const Clock& clock = system.GetEngine().GetClock();
    // The frame number check keeps a second draw within one frame from counting its time twice.
    if (clock.GetFrameCount() != m_lastFrame)
    {
        m_lastFrame = static_cast<long>(clock.GetFrameCount());
        AddFrame(clock.GetRealDeltaTime());
    }
    if (m_deltaTime <= 0.0f)
    {
        return;
    }
    const int w = system.GetScreenWidth();
    const int h = system.GetScreenHeight();
    // Integer division: a height of 1080 gives 21 pixels, and heights below 50 would give 0
    // without the minimum.
    const int size = std::max(1, h * 2 / 100);
    std::snprintf(m_text, sizeof(m_text), " %.0f fps", 1.0 / m_deltaTime);
    const TextTexture* text = system.GetTextCache().Get(m_text, {.face = FontFace::Latin, .sizePx = size});
    if (text == nullptr)
    {
        return;
    }
    (void)w;
    // Lower-left anchored in the rectangle (0, h/2, w, 2h/100): the text's bottom sits at h/2 + size.
    const float bottom = static_cast<float>(h / 2 + size);
    const SDL_FRect dst{0.0f, bottom - static_cast<float>(text->height), static_cast<float>(text->width),
                        static_cast<float>(text->height)};
    TextCache::Draw(system.GetSdlRenderer(), *text, dst, {255, 255, 0, 255});
}

} // namespace pv
