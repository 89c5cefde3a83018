/*
 * Runs an ad's loading and full-screen showing as steps on the stage and hands its events to the
 * worker. Load schedules EndLoad, which sets the loaded flag that PresentLoaded later uses up.
 * Closing is final: nothing is raised afterwards and steps still waiting are skipped.
 */
#include "client/platform/desktop/DesktopAdChannel.h"

#include "engine/core/Log.h"

DesktopAdChannel::DesktopAdChannel(std::shared_ptr<DesktopAdStage> stage,
                                   std::shared_ptr<DesktopAdWorker> worker, std::string name,
                                   AdEventHandler handler)
    : m_stage(std::move(stage)), m_worker(std::move(worker)), m_name(std::move(name)),
      m_handler(std::move(handler)), m_id(m_stage->NextId())
{
}

void DesktopAdChannel::Raise(AdEventKind kind, AdEventArgs args)
{
    if (m_closed || !m_handler)
        return;
    // A copy, because the handler may replace or clear m_handler while it runs, for example
    // through Close.
    const AdEventHandler handler = m_handler;
    const AdEvent event{kind, m_id, std::move(args)};
    // Capturing locals by reference depends on RunAndWait not returning before the task has
    // finished.
    m_worker->RunAndWait([&handler, &event] { handler(event); });
}

void DesktopAdChannel::Close()
{
    m_closed = true;
    m_loaded = false;
    m_handler = nullptr;
}

void DesktopAdChannel::Load(std::function<void()> onLoaded)
{
    if (m_closed)
        return;
    ++m_loads;
    pv::Log::Info("ads (placeholder): " + m_name + " load #" + std::to_string(m_loads));
    After(m_stage->LoadSeconds(),
          [onLoaded = std::move(onLoaded)](DesktopAdChannel& self) { self.EndLoad(onLoaded); });
}

void DesktopAdChannel::EndLoad(const std::function<void()>& onLoaded)
{
    if (m_stage->LoadsFail())
    {
        pv::Log::Info("ads (placeholder): " + m_name + " failed to load (no fill)");
        Raise(AdEventKind::FailedToLoad,
              AdEventArgs{"No fill (desktop placeholder ads, --ads fail)", "", 0.0});
        return;
    }
    // Set before onLoaded runs and Loaded is raised, so onLoaded already finds IsLoaded true.
    m_loaded = true;
    pv::Log::Info("ads (placeholder): " + m_name + " loaded");
    if (onLoaded)
        onLoaded();
    Raise(AdEventKind::Loaded);
}

bool DesktopAdChannel::TakeLoaded()
{
    const bool was = IsLoaded();
    m_loaded = false;
    return was;
}

bool DesktopAdChannel::PresentLoaded(DesktopFullScreenAd ad)
{
    if (!IsLoaded())
    {
        pv::Log::Info("ads (placeholder): " + m_name + " not loaded; nothing to show");
        return false;
    }
    // Overwrites an onClosed set by the caller. The weak pointer lets the stage hold the callback
    // without keeping the channel alive.
    ad.onClosed = [weak = weak_from_this()](DesktopAdOutcome)
    {
        if (const auto self = weak.lock())
            self->Raise(AdEventKind::Closed);
    };
    // The ad is used up only after the stage accepts it, so a refusal leaves it loaded for another
    // try.
    if (!m_stage->Present(std::move(ad)))
        return false;
    TakeLoaded();
    Raise(AdEventKind::Opening);
    return true;
}

void DesktopAdChannel::After(double seconds, std::function<void(DesktopAdChannel&)> step)
{
    m_stage->After(seconds,
                   [weak = weak_from_this(), step = std::move(step)]
                   {
                       // Checked when the step comes due, since the ad may close meanwhile; the
                       // locked pointer keeps the channel alive while step runs.
                       if (const auto self = weak.lock(); self && !self->m_closed)
                           step(*self);
                   });
}
