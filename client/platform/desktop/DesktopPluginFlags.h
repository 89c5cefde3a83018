#pragma once
// Command-line flags of the desktop plug-in:
//   --data-dir DIR (or --data-dir=DIR)   the data folder
//   --fail-sign-in                       every game-service sign-in fails
//   --no-network                         the network check answers false
//   --sign-in-delay SECONDS              how long a sign-in takes (default 0.8)
//   --no-opener                          shares are written but not opened

#include "client/platform/desktop/DesktopPlugin.h"

#include <string>
#include <vector>

namespace DesktopPluginFlags
{
/// Applies the flags above to settings and returns the other arguments in order. A flag whose value is
/// missing or not a number is reported in problems and left out.
std::vector<std::string> Apply(const std::vector<std::string>& args, DesktopPluginSettings& settings,
                               std::vector<std::string>& problems);

/// One line per flag, for a usage text.
const char* Help();
} // namespace DesktopPluginFlags
