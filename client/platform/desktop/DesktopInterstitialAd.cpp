/*
 * Passes loading, showing and closing on to a shared ad channel and keeps only that channel and
 * its unit name; the request given to LoadAd plays no part.
 */
#include "client/platform/desktop/DesktopInterstitialAd.h"

DesktopInterstitialAd::DesktopInterstitialAd(std::shared_ptr<DesktopAdChannel> channel, std::string unitId)
    : m_channel(std::move(channel)), m_unitId(std::move(unitId))
{
}

DesktopInterstitialAd::~DesktopInterstitialAd()
{
    m_channel->Close();
}

void DesktopInterstitialAd::LoadAd(const AdRequest&)
{
    m_channel->Load();
}

void DesktopInterstitialAd::Show()
{
    DesktopFullScreenAd ad;
    ad.kind = DesktopFullScreenAd::Kind::Interstitial;
    ad.service = "main service";
    ad.unit = m_unitId;
    m_channel->PresentLoaded(std::move(ad));
}
