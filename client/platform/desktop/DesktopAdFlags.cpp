/*
 * Ties the --ads word to the placeholder ad settings: DesktopAdFillFromName translates it, and the
 * handler returns either an error text or nullopt for success.
 */
#include "client/platform/desktop/DesktopAdFlags.h"

#include "engine/app/CommandLine.h"

#include <CLI/CLI.hpp>

namespace DesktopAdFlags
{
void AddTo(CLI::App& app, DesktopAdSettings& settings)
{
    // The handler keeps a reference to settings, so that object must outlive the parsing. An
    // unknown word returns before the assignment and leaves the earlier mode in force.
    pv::CommandLine::AddValue(app, "--ads", "MODE",
                              "placeholder ads: fill (default), fail (no fill), slow (long loads),\n"
                              "skip (every video is skipped before its reward)",
                              [&settings](const std::string& word) -> std::optional<std::string>
                              {
                                  const std::optional<DesktopAdFill> fill = DesktopAdFillFromName(word);
                                  if (!fill)
                                      return "--ads takes fill, fail, slow or skip, not \"" + word + "\"";
                                  settings.fill = *fill;
                                  return std::nullopt;
                              });
}
} // namespace DesktopAdFlags
