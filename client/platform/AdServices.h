#pragma once
// Which advertising services this run uses: the main service (banners, interstitials, rewarded videos) and
// the second service (rewarded videos by placement). Both default to the desktop's placeholder ads, made on
// first use; start-up or a test may set others. Main thread.

#include "client/platform/IAdService.h"
#include "client/platform/IVideoAdService.h"
#include "client/platform/desktop/DesktopAdSettings.h"

#include <memory>
#include <string>

class AdServices
{
public:
    /// The second service's placement of rewarded videos.
    static inline const std::string kRewardedVideoPlacement = "rewardedVideo";

    /// The main service: the one set, else desktop placeholders with the settings of UseDesktop.
    static IAdService& Main();
    /// The second service: the one set, else desktop placeholders with the settings of UseDesktop.
    static IVideoAdService& Video();
    /// The main service, shared (for holders that must keep it alive).
    static std::shared_ptr<IAdService> SharedMain();
    /// Sets the main service (nullptr: back to the desktop placeholders).
    static void SetMain(std::shared_ptr<IAdService> service);
    /// Sets the second service (nullptr: back to the desktop placeholders).
    static void SetVideo(std::shared_ptr<IVideoAdService> service);
    /// Makes both services desktop placeholders sharing one ad stage with these settings (replacing the
    /// services set before).
    static void UseDesktop(const DesktopAdSettings& settings);
    /// Forgets both services and the desktop settings: the next use makes fresh desktop placeholders.
    static void Reset();
    /// True while a full-screen ad of either service covers the game (the game then leaves the back key
    /// alone).
    static bool IsCoveringScreen();
};
