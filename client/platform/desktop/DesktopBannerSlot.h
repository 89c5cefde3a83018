#pragma once

#include "client/platform/IBannerView.h"

#include <cstdint>
#include <functional>
#include <string>

/// What the desktop's ad stage draws of one placeholder banner.
struct DesktopBannerSlot
{
    std::uint64_t id = 0;
    AdSize size = AdSize::SmartBanner;
    AdPosition position = AdPosition::Bottom;
    std::string unit;
    bool loaded = false;    ///< an ad has loaded into it
    bool visible = true;    ///< not hidden
    bool destroyed = false; ///< gone for good
    int loads = 0;          ///< loads asked for
    int clicks = 0;         ///< presses on it
    /// Run when the drawn banner is pressed (main thread).
    std::function<void()> onPressed;

    /// Drawn now.
    bool IsShown() const { return loaded && visible && !destroyed; }
};
