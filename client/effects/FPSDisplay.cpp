/*
 * Ties the overlay to the component's enabled state; m_registered records that a render system
 * took it, so a disable without a registration does nothing.
 */
#include "client/effects/FPSDisplay.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

void FPSDisplay::OnEnable()
{
    if (pv::RenderSystem* render = GetEngine().GetSystem<pv::RenderSystem>())
    {
        render->AddOverlay(m_overlay);
        m_registered = true;
    }
}

void FPSDisplay::OnDisable()
{
    if (!m_registered)
        return;
    if (pv::RenderSystem* render = GetEngine().GetSystem<pv::RenderSystem>())
        render->RemoveOverlay(m_overlay);
    m_registered = false;
}
