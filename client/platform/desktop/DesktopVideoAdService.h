#pragma once
// The second advertising service of the desktop: one placement of placeholder rewarded videos, drawn on the
// shared ad stage. A video gets ready a load time after Initialize and again after each showing; results
// arrive on the main thread, in the stage's tick.

#include "client/platform/IVideoAdService.h"
#include "client/platform/desktop/DesktopAdStage.h"

#include <functional>
#include <memory>
#include <string>

class DesktopVideoAdService : public IVideoAdService
{
public:
    /// The placement this service fills.
    static constexpr const char* kPlacement = "rewardedVideo";

    explicit DesktopVideoAdService(std::shared_ptr<DesktopAdStage> stage);

    /// Starts loading the placement's first video; a later call retries a load that failed and otherwise
    /// does nothing.
    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(const std::string& placementId) const override;
    void Show(const std::string& placementId, std::function<void(VideoShowResult)> onResult) override;
    bool IsCoveringScreen() const override { return m_state->stage->Showing() != nullptr; }

    bool IsInitialized() const { return m_state->initialized; }
    const std::string& GameId() const { return m_state->gameId; }
    bool IsTestMode() const { return m_state->testMode; }
    int LoadCount() const { return m_state->loads; }

private:
    /// Shared with the timed steps, which hold it weakly.
    struct State
    {
        std::shared_ptr<DesktopAdStage> stage;
        std::string gameId;
        bool testMode = false;
        bool initialized = false;
        bool loading = false;
        bool ready = false;
        int loads = 0;
    };
    static void StartLoad(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
};
