/*
 * Advances the sprite's texture offset by game time, starting from the offset the sprite already
 * has.
 */
#include "client/effects/ScrollBackground.h"

#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"

#include <cmath>

void ScrollBackground::OnStart()
{
    m_renderer = GetObject().GetComponent<pv::SpriteRenderer>();
    if (const pv::SpriteRenderer* renderer = m_renderer.Get())
        m_offset = renderer->GetTextureOffset();
}

void ScrollBackground::OnUpdate()
{
    pv::SpriteRenderer* renderer = m_renderer.Get();
    if (renderer == nullptr || scrollSpeed == 0.0f)
        return;
    m_offset.y += GetEngine().GetClock().GetDeltaTime() / scrollSpeed;
    // Keeps y within one texture height for either sign of scrollSpeed: 1.02 becomes 0.02, and
    // -0.1 becomes 0.9.
    m_offset.y -= std::floor(m_offset.y);
    renderer->SetTextureOffset(m_offset);
}
