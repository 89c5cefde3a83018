#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

/// How a placeholder full-screen ad ended.
enum class DesktopAdOutcome : std::uint8_t
{
    Finished, ///< a video watched to the end, then closed
    Skipped,  ///< a video closed before its end
    Failed,   ///< nothing could be shown
    Closed,   ///< an interstitial closed
};

/// Readable name of an outcome ("finished", "skipped", "failed", "closed").
std::string_view DesktopAdOutcomeName(DesktopAdOutcome outcome);

/// A placeholder full-screen ad on the desktop's ad stage.
struct DesktopFullScreenAd
{
    enum class Kind : std::uint8_t
    {
        Interstitial,
        RewardedVideo,
    };
    Kind kind = Kind::Interstitial;
    std::string service; ///< which service shows it, for its caption
    std::string unit;    ///< ad unit or placement, for its caption
    /// Called once when a video has played to its end (main thread).
    std::function<void()> onReward;
    /// Called once when the ad goes, with how it ended (main thread).
    std::function<void(DesktopAdOutcome)> onClosed;

    // Kept by the stage.
    double shownAt = 0.0; ///< real time it appeared
    bool rewarded = false;
};
