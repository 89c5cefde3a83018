#pragma once
// Command-line flags of the desktop's placeholder ads:
//   --ads fill|fail|slow|skip (or --ads=MODE)   how loads and videos go (default fill)

#include "client/platform/desktop/DesktopAdSettings.h"

namespace CLI
{
class App;
}

namespace DesktopAdFlags
{
/// Registers the flags above on a command line, under the heading in force; a mode read is set in
/// `settings`, an unknown one refused.
void AddTo(CLI::App& app, DesktopAdSettings& settings);
} // namespace DesktopAdFlags
