/*
 * Joins a slot, which holds what is to be drawn, to a channel, which carries loads and events.
 * Loading and pressing go through the channel, while showing and hiding only set a flag in the
 * slot.
 */
#include "client/platform/desktop/DesktopBannerView.h"

DesktopBannerView::DesktopBannerView(std::shared_ptr<DesktopAdChannel> channel,
                                     std::shared_ptr<DesktopBannerSlot> slot)
    : m_channel(std::move(channel)), m_slot(std::move(slot))
{
    // A weak reference, so a slot held elsewhere does not keep the channel alive through its
    // handler.
    m_slot->onPressed = [weak = std::weak_ptr<DesktopAdChannel>(m_channel)]
    {
        if (const auto channel = weak.lock())
        {
            channel->Raise(AdEventKind::Opening);
            channel->Raise(AdEventKind::LeavingApplication);
            channel->Raise(AdEventKind::Closed);
        }
    };
}

DesktopBannerView::~DesktopBannerView()
{
    Destroy();
}

void DesktopBannerView::LoadAd(const AdRequest&)
{
    if (m_slot->destroyed)
        return;
    ++m_slot->loads;
    // The slot may be gone when the load completes; the callback then does nothing.
    m_channel->Load(
        [slot = std::weak_ptr<DesktopBannerSlot>(m_slot)]
        {
            if (const auto shown = slot.lock())
                shown->loaded = true;
        });
}

void DesktopBannerView::Show()
{
    m_slot->visible = true;
}

void DesktopBannerView::Hide()
{
    m_slot->visible = false;
}

void DesktopBannerView::Destroy()
{
    // The destructor comes here again after an explicit Destroy. From now on IsShown is false and
    // LoadAd returns at once.
    m_slot->destroyed = true;
    m_slot->onPressed = nullptr;
    m_channel->Close();
}
