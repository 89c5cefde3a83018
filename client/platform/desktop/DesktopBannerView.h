#pragma once

#include "client/platform/IBannerView.h"
#include "client/platform/desktop/DesktopAdChannel.h"
#include "client/platform/desktop/DesktopBannerSlot.h"

#include <memory>

/// A placeholder banner of the desktop's main service: a marked strip the ad stage draws at the bottom of
/// the screen once an ad has loaded into it. A press raises Opening, LeavingApplication and Closed, as a
/// visit to the advertiser's page would.
class DesktopBannerView : public IBannerView
{
public:
    DesktopBannerView(std::shared_ptr<DesktopAdChannel> channel, std::shared_ptr<DesktopBannerSlot> slot);
    ~DesktopBannerView() override;

    std::uint64_t Id() const override { return m_channel->Id(); }
    void LoadAd(const AdRequest& request) override;
    void Show() override;
    void Hide() override;
    void Destroy() override;

    const DesktopBannerSlot& Slot() const { return *m_slot; }

private:
    std::shared_ptr<DesktopAdChannel> m_channel;
    std::shared_ptr<DesktopBannerSlot> m_slot;
};
