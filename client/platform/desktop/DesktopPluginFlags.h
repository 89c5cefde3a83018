#pragma once
// Command-line flags of the desktop plug-in (its data folder is the engine's --data-dir):
//   --fail-sign-in                       every game-service sign-in fails
//   --no-network                         the network check answers false
//   --sign-in-delay SECONDS              how long a sign-in takes (default 0.8)
//   --no-opener                          shares are written but not opened

#include "client/platform/desktop/DesktopPlugin.h"

namespace CLI
{
class App;
}

namespace DesktopPluginFlags
{
/// Heading of the plug-in's flags in the usage text.
inline constexpr const char* kHeading = "Desktop plug-in";

/// Registers the flags above on a command line; each sets its field of `settings` when read, a delay that
/// is no number of seconds is refused.
void AddTo(CLI::App& app, DesktopPluginSettings& settings);
} // namespace DesktopPluginFlags
