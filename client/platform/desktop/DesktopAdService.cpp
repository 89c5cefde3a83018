/*
 * Hands out placeholder ads that share one stage and one worker. NewChannel joins those two with a
 * name and the caller's handler, and the ad built around the channel belongs to the caller. The
 * rewarded video is made once with the service, without a handler.
 */
#include "client/platform/desktop/DesktopAdService.h"

#include "client/platform/desktop/DesktopBannerView.h"
#include "client/platform/desktop/DesktopInterstitialAd.h"
#include "engine/core/Log.h"

// m_video is built from m_stage and m_worker, so both must stay declared before it.
DesktopAdService::DesktopAdService(std::shared_ptr<DesktopAdStage> stage)
    : m_stage(std::move(stage)), m_worker(std::make_shared<DesktopAdWorker>()),
      m_video(std::make_shared<DesktopAdChannel>(m_stage, m_worker, "rewarded video", nullptr))
{
}

void DesktopAdService::Initialize(const std::string& appId)
{
    m_appId = appId;
    pv::Log::Info("ads (placeholder): main service started for " + appId + ", mode " +
                  std::string(DesktopAdFillName(m_stage->Settings().fill)));
}

std::shared_ptr<DesktopAdChannel> DesktopAdService::NewChannel(std::string name, AdEventHandler events)
{
    return std::make_shared<DesktopAdChannel>(m_stage, m_worker, std::move(name), std::move(events));
}

std::unique_ptr<IBannerView> DesktopAdService::CreateBanner(const std::string& unitId, AdSize size,
                                                            AdPosition position, AdEventHandler events)
{
    // The stage holds the slot weakly, so this pointer has to reach the view or the banner
    // vanishes.
    auto slot = m_stage->AddBanner(size, position, unitId);
    const char* kind = size == AdSize::SmartBanner ? "banner " : "medium rectangle ";
    return std::make_unique<DesktopBannerView>(NewChannel(kind + unitId, std::move(events)), std::move(slot));
}

std::unique_ptr<IInterstitialAd> DesktopAdService::CreateInterstitial(const std::string& unitId,
                                                                      AdEventHandler events)
{
    return std::make_unique<DesktopInterstitialAd>(NewChannel("interstitial " + unitId, std::move(events)),
                                                   unitId);
}
