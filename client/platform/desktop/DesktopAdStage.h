#pragma once
// What the desktop's placeholder ads share: their settings, the real-time clock they run on, the timed steps
// of loads in flight, the banners to draw and the one full-screen ad showing. The DesktopAdView component
// draws it and ticks it once per frame on the main thread; every timed step and every outcome runs in that
// tick, so the placeholder ads follow the engine's real-time clock (a fake, fixed one when headless).

#include "client/platform/desktop/DesktopAdSettings.h"
#include "client/platform/desktop/DesktopBannerSlot.h"
#include "client/platform/desktop/DesktopFullScreenAd.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DesktopAdView;

class DesktopAdStage : public std::enable_shared_from_this<DesktopAdStage>
{
public:
    explicit DesktopAdStage(DesktopAdSettings settings);

    const DesktopAdSettings& Settings() const { return m_settings; }
    /// Real seconds a load takes under the fill mode.
    float LoadSeconds() const;
    /// True when every load fails.
    bool LoadsFail() const { return m_settings.fill == DesktopAdFill::Fail; }

    /// The running engine's real-time clock (the last tick's time when no engine runs). Main thread.
    double Now() const;
    /// A new identity for an ad.
    std::uint64_t NextId() { return ++m_lastId; }

    /// Runs action in the first tick at least seconds of real time from now, after the actions due
    /// earlier (or as early, when added before it). Makes sure a view ticks the stage. Main thread.
    void After(double seconds, std::function<void()> action);
    /// Timed actions waiting.
    std::size_t PendingCount() const { return m_actions.size(); }
    /// Runs the actions that are due and moves the full-screen ad on (its reward, the viewer's skip under
    /// --ads skip, the close by itself with autoClose). Main thread, once per frame.
    void Tick(double realNow);

    // ---- full-screen ad ---------------------------------------------------------------------------
    /// Shows ad over everything. False (nothing shown) while another full-screen ad is up.
    bool Present(DesktopFullScreenAd ad);
    /// The full-screen ad showing, or nullptr.
    const DesktopFullScreenAd* Showing() const { return m_showing ? &*m_showing : nullptr; }
    /// Real seconds the full-screen ad has been up (0 when none).
    double Elapsed() const;
    /// Seconds left of the countdown: to the reward for a video, to the close button for an interstitial
    /// (0 when reached or no ad).
    double CountdownLeft() const;
    /// Whether the close button is offered now: always on a video (before the reward it skips), on an
    /// interstitial once its countdown has run.
    bool CanClose() const;
    /// The close button: ends the full-screen ad when it can close (a video before its reward as
    /// skipped, after it as finished; an interstitial as closed).
    void Close();

    // ---- banners ------------------------------------------------------------------------------------
    /// A new banner to draw; the stage keeps it weakly (it goes when the banner object goes).
    std::shared_ptr<DesktopBannerSlot> AddBanner(AdSize size, AdPosition position, std::string unit);
    /// The first banner of that size drawn now, or nullptr.
    const DesktopBannerSlot* ShownBanner(AdSize size) const;
    /// A press on the drawn banner of that size (it would open the advertiser's page).
    void PressBanner(AdSize size);

private:
    void EnsureView();
    void RunDueActions(double now);
    void Finish(DesktopAdOutcome outcome);

    DesktopAdSettings m_settings;
    std::uint64_t m_lastId = 0;
    double m_now = 0.0;
    std::multimap<double, std::function<void()>> m_actions; // by due time; equal times keep their order
    std::optional<DesktopFullScreenAd> m_showing;
    std::vector<std::weak_ptr<DesktopBannerSlot>> m_banners;
    pv::Ref<DesktopAdView> m_view;
};
