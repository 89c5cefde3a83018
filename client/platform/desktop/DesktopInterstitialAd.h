#pragma once

#include "client/platform/IInterstitialAd.h"
#include "client/platform/desktop/DesktopAdChannel.h"

#include <memory>
#include <string>

/// A placeholder interstitial of the desktop's main service: a marked full-screen panel whose close button
/// appears after a countdown.
class DesktopInterstitialAd : public IInterstitialAd
{
public:
    DesktopInterstitialAd(std::shared_ptr<DesktopAdChannel> channel, std::string unitId);
    ~DesktopInterstitialAd() override;

    std::uint64_t Id() const override { return m_channel->Id(); }
    void LoadAd(const AdRequest& request) override;
    bool IsLoaded() const override { return m_channel->IsLoaded(); }
    void Show() override;
    void Destroy() override { m_channel->Close(); }

    int LoadCount() const { return m_channel->LoadCount(); }

private:
    std::shared_ptr<DesktopAdChannel> m_channel;
    std::string m_unitId;
};
