#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// How the desktop's placeholder ads behave, chosen with --ads.
enum class DesktopAdFill : std::uint8_t
{
    Fill, ///< every load succeeds after a short delay; videos play to the end unless the player skips
    Fail, ///< every load fails ("no fill")
    Slow, ///< every load succeeds, but only after a long delay
    Skip, ///< loads succeed; every video is skipped by the viewer before its reward
};

/// The mode's flag word ("fill", "fail", "slow", "skip").
std::string_view DesktopAdFillName(DesktopAdFill fill);
/// The mode of a flag word, or nullopt.
std::optional<DesktopAdFill> DesktopAdFillFromName(std::string_view name);

/// Timings of the placeholder ads, real seconds.
struct DesktopAdSettings
{
    DesktopAdFill fill = DesktopAdFill::Fill;
    /// Close finished videos and closable interstitials by themselves after autoCloseSeconds (headless
    /// runs, where nobody presses the close button).
    bool autoClose = false;
    float loadSeconds = 1.0f;         ///< a load under Fill and Fail
    float slowLoadSeconds = 8.0f;     ///< a load under Slow
    float videoSeconds = 5.0f;        ///< a rewarded video's length: the reward comes at its end
    float interstitialSeconds = 3.0f; ///< an interstitial's close button appears after this
    float skipSeconds = 1.5f;         ///< under Skip, the viewer skips a video after this
    float autoCloseSeconds = 0.5f;    ///< with autoClose, the pause before the ad closes itself
};
