/*
 * Brings a mute button into step at creation and on each press: m_Enabled is settled first, stored
 * through the subclass, then shown as a sprite.
 */
#include "client/effects/SwitchImage.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"

void SwitchImage::OnCreate()
{
    m_Enabled = ReadSwitch();
    StoreSwitch(m_Enabled);
    ShowState();
}

void SwitchImage::Toggle()
{
    m_Enabled = !m_Enabled;
    StoreSwitch(m_Enabled);
    ShowState();
}

void SwitchImage::ShowState() const
{
    if (pv::UIImage* image = GetObject().GetComponent<pv::UIImage>())
        image->SetSprite(m_Enabled ? OffSprite : OnSprite);
}
