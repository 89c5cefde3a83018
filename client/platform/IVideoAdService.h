#pragma once
// The second advertising service: rewarded videos only, by placement name. Results are delivered on the main
// thread, so a result handler may change the screen at once.

#include <cstdint>
#include <functional>
#include <string>

/// How a video of the second service ended.
enum class VideoShowResult : std::uint8_t
{
    Finished, ///< watched to the end: the reward is earned
    Skipped,  ///< closed before the end
    Failed,   ///< could not be shown
};

class IVideoAdService
{
public:
    virtual ~IVideoAdService() = default;
    /// Starts the service with the game identifier; test mode shows test ads. Repeated calls do nothing.
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    /// True when the placement has a video ready to show.
    virtual bool IsReady(const std::string& placementId) const = 0;
    /// Shows the placement's video; onResult is called once, on the main thread, when it ends (Failed when
    /// nothing was ready).
    virtual void Show(const std::string& placementId, std::function<void(VideoShowResult)> onResult) = 0;
    /// True while one of this service's videos covers the game.
    virtual bool IsCoveringScreen() const = 0;
};
