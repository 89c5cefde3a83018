#pragma once
// Command-line flags of the desktop's placeholder ads:
//   --ads fill|fail|slow|skip (or --ads=MODE)   how loads and videos go (default fill)

#include "client/platform/desktop/DesktopAdSettings.h"

#include <string>
#include <vector>

namespace DesktopAdFlags
{
/// Applies the flags above to settings and returns the other arguments in order. A missing or unknown mode
/// is reported in problems and left out.
std::vector<std::string> Apply(const std::vector<std::string>& args, DesktopAdSettings& settings,
                               std::vector<std::string>& problems);

/// One line per flag, for a usage text.
const char* Help();
} // namespace DesktopAdFlags
