/*
 * Hands loading and showing of the rewarded video to the shared channel, keeping the unit of the
 * latest LoadAd for Show.
 */
#include "client/platform/desktop/DesktopRewardBasedVideoAd.h"

DesktopRewardBasedVideoAd::DesktopRewardBasedVideoAd(std::shared_ptr<DesktopAdChannel> channel)
    : m_channel(std::move(channel))
{
}

void DesktopRewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& unitId)
{
    m_unitId = unitId;
    m_channel->Load();
}

void DesktopRewardBasedVideoAd::Show()
{
    DesktopFullScreenAd ad;
    ad.kind = DesktopFullScreenAd::Kind::RewardedVideo;
    ad.service = "main service";
    ad.unit = m_unitId;
    // Held weakly, so the callback does not keep the channel alive; once it is gone, the reward is
    // dropped.
    ad.onReward = [weak = std::weak_ptr<DesktopAdChannel>(m_channel)]
    {
        if (const auto channel = weak.lock())
            channel->Raise(AdEventKind::Rewarded, AdEventArgs{"", "Reward", 1.0});
    };
    if (m_channel->PresentLoaded(std::move(ad)))
        m_channel->Raise(AdEventKind::Started);
}
