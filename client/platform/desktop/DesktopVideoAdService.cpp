/*
 * Runs a small cycle of loading, ready and showing for one placement, with all progress kept in a
 * shared State. Initialize starts the first load, the stage's timer ends it, and closing a shown
 * video starts the next. Timer and close callbacks hold the State weakly, so they do nothing to it
 * once the service is gone.
 */
#include "client/platform/desktop/DesktopVideoAdService.h"

#include "engine/core/Log.h"

DesktopVideoAdService::DesktopVideoAdService(std::shared_ptr<DesktopAdStage> stage)
    : m_state(std::make_shared<State>())
{
    m_state->stage = std::move(stage);
}

void DesktopVideoAdService::Initialize(const std::string& gameId, bool testMode)
{
    // The first call's game id and test mode are kept; later calls only reach StartLoad.
    if (!m_state->initialized)
    {
        m_state->initialized = true;
        m_state->gameId = gameId;
        m_state->testMode = testMode;
        pv::Log::Info("ads (placeholder): second service started for " + gameId +
                      (testMode ? " in test mode" : ""));
    }
    StartLoad(m_state);
}

void DesktopVideoAdService::StartLoad(const std::shared_ptr<State>& state)
{
    // At most one load runs at a time, and a ready video is not loaded again. After a failed load
    // both flags are false, so a new call gets through.
    if (state->loading || state->ready)
        return;
    state->loading = true;
    ++state->loads;
    pv::Log::Info("ads (placeholder): second service video load #" + std::to_string(state->loads));
    state->stage->After(state->stage->LoadSeconds(),
                        [weak = std::weak_ptr<State>(state)]
                        {
                            const auto self = weak.lock();
                            if (!self)
                                return;
                            self->loading = false;
                            // Failure is decided when the load time is over, not when the load
                            // starts.
                            self->ready = !self->stage->LoadsFail();
                            pv::Log::Info(self->ready ? "ads (placeholder): second service video ready"
                                                      : "ads (placeholder): second service has no fill");
                        });
}

bool DesktopVideoAdService::IsReady(const std::string& placementId) const
{
    return m_state->ready && placementId == kPlacement;
}

void DesktopVideoAdService::Show(const std::string& placementId,
                                 std::function<void(VideoShowResult)> onResult)
{
    // The failure goes through the stage with no delay instead of being called here, so the caller
    // gets its result after Show has handed it over, as with a shown video.
    auto fail = [this, &onResult]
    {
        m_state->stage->After(0.0,
                              [onResult = std::move(onResult)]
                              {
                                  if (onResult)
                                      onResult(VideoShowResult::Failed);
                              });
    };
    if (!IsReady(placementId))
    {
        pv::Log::Info("ads (placeholder): second service has no video ready for " + placementId);
        fail();
        return;
    }
    DesktopFullScreenAd ad;
    ad.kind = DesktopFullScreenAd::Kind::RewardedVideo;
    ad.service = "second service";
    ad.unit = placementId;
    // onResult is copied, not moved, because fail still needs it when the stage refuses the ad.
    ad.onClosed = [weak = std::weak_ptr<State>(m_state), onResult](DesktopAdOutcome outcome)
    {
        if (const auto state = weak.lock())
            StartLoad(state);
        if (onResult)
            onResult(outcome == DesktopAdOutcome::Finished ? VideoShowResult::Finished
                                                           : VideoShowResult::Skipped);
    };
    if (!m_state->stage->Present(std::move(ad)))
    {
        fail();
        return;
    }
    // Clearing this lets the load started on closing pass the check in StartLoad.
    m_state->ready = false;
}
