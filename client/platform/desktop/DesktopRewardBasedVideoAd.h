#pragma once

#include "client/platform/IRewardBasedVideoAd.h"
#include "client/platform/desktop/DesktopAdChannel.h"

#include <memory>
#include <string>

/// The placeholder rewarded video of the desktop's main service: a marked full-screen "video" with a
/// countdown to its reward and a skip / close button. Its events are raised on the service's worker thread.
class DesktopRewardBasedVideoAd : public IRewardBasedVideoAd
{
public:
    explicit DesktopRewardBasedVideoAd(std::shared_ptr<DesktopAdChannel> channel);

    std::uint64_t Id() const override { return m_channel->Id(); }
    void SetEventHandler(AdEventHandler handler) override { m_channel->SetHandler(std::move(handler)); }
    void LoadAd(const AdRequest& request, const std::string& unitId) override;
    bool IsLoaded() const override { return m_channel->IsLoaded(); }
    void Show() override;

    int LoadCount() const { return m_channel->LoadCount(); }

private:
    std::shared_ptr<DesktopAdChannel> m_channel;
    std::string m_unitId;
};
