#pragma once
// The event side of one placeholder ad of the desktop's main service: its identity, the handler its events
// go to, the worker thread it raises them on, and its load state. The ad object owns it; the timed steps it
// starts on the stage hold it weakly, so a step that comes due after the ad is gone does nothing.

#include "client/platform/AdEvent.h"
#include "client/platform/desktop/DesktopAdStage.h"
#include "client/platform/desktop/DesktopAdWorker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class DesktopAdChannel : public std::enable_shared_from_this<DesktopAdChannel>
{
public:
    DesktopAdChannel(std::shared_ptr<DesktopAdStage> stage, std::shared_ptr<DesktopAdWorker> worker,
                     std::string name, AdEventHandler handler);

    std::uint64_t Id() const { return m_id; }
    DesktopAdStage& Stage() const { return *m_stage; }
    /// What the ad is, for log lines ("banner desktop-banner").
    const std::string& Name() const { return m_name; }

    /// Replaces the handler (none drops the events). Main thread.
    void SetHandler(AdEventHandler handler) { m_handler = std::move(handler); }
    /// Raises an event on the worker thread and returns once the handler has taken it. Main thread.
    void Raise(AdEventKind kind, AdEventArgs args = {});
    /// No more events from now on.
    void Close();
    bool IsClosed() const { return m_closed; }

    /// Starts a load: after the stage's load time it fails (--ads fail) or marks the ad loaded, calls
    /// onLoaded and raises Loaded. Main thread.
    void Load(std::function<void()> onLoaded = {});
    /// True once a load succeeded (cleared by TakeLoaded).
    bool IsLoaded() const { return m_loaded && !m_closed; }
    /// Uses up the loaded ad: true when there was one.
    bool TakeLoaded();
    /// Loads asked for so far.
    int LoadCount() const { return m_loads; }

    /// Shows the loaded ad full-screen on the stage: raises Opening, and Closed when it goes. False when
    /// nothing is loaded or another full-screen ad is up.
    bool PresentLoaded(DesktopFullScreenAd ad);

    /// Runs step after seconds unless the ad is gone or closed by then.
    void After(double seconds, std::function<void(DesktopAdChannel&)> step);

private:
    void EndLoad(const std::function<void()>& onLoaded);

    std::shared_ptr<DesktopAdStage> m_stage;
    std::shared_ptr<DesktopAdWorker> m_worker;
    std::string m_name;
    AdEventHandler m_handler;
    std::uint64_t m_id = 0;
    bool m_closed = false;
    bool m_loaded = false;
    int m_loads = 0;
};
