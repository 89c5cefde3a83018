#pragma once
// The main advertising service of the desktop: placeholder banners, interstitials and rewarded videos drawn
// by the engine on the shared ad stage, with load times, countdowns and outcomes set by DesktopAdSettings.
// Like the phone's service it raises its events on a thread of its own (DesktopAdWorker).

#include "client/platform/IAdService.h"
#include "client/platform/desktop/DesktopAdStage.h"
#include "client/platform/desktop/DesktopAdWorker.h"
#include "client/platform/desktop/DesktopRewardBasedVideoAd.h"

#include <memory>
#include <string>

class DesktopAdService : public IAdService
{
public:
    explicit DesktopAdService(std::shared_ptr<DesktopAdStage> stage);

    void Initialize(const std::string& appId) override;
    void SetiOSAppPauseOnBackground(bool pause) override { m_pauseOnBackground = pause; }
    std::unique_ptr<IBannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position,
                                              AdEventHandler events) override;
    std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& unitId,
                                                        AdEventHandler events) override;
    IRewardBasedVideoAd& RewardBasedVideo() override { return m_video; }
    bool IsCoveringScreen() const override { return m_stage->Showing() != nullptr; }

    const std::shared_ptr<DesktopAdStage>& Stage() const { return m_stage; }
    /// The thread the events are raised on.
    std::thread::id WorkerThread() const { return m_worker->ThreadId(); }
    const std::string& AppId() const { return m_appId; }
    bool PausesOnBackground() const { return m_pauseOnBackground; }
    int VideoLoadCount() const { return m_video.LoadCount(); }

private:
    std::shared_ptr<DesktopAdChannel> NewChannel(std::string name, AdEventHandler events);

    std::shared_ptr<DesktopAdStage> m_stage;
    std::shared_ptr<DesktopAdWorker> m_worker;
    DesktopRewardBasedVideoAd m_video;
    std::string m_appId;
    bool m_pauseOnBackground = false;
};
