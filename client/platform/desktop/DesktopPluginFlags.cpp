/*
 * Binds the plug-in's command-line flags to a settings object that parsing fills in place. The
 * object is captured by reference, so it must outlive parsing, and the plug-in, which takes its
 * settings by value, must be built afterwards.
 */
#include "client/platform/desktop/DesktopPluginFlags.h"

#include "engine/app/CommandLine.h"
#include "engine/core/FloatChars.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>

namespace DesktopPluginFlags
{
namespace
{
/// Seconds of a sign-in: a finite number, 0 or more (else the sign-in would wait for ever).
std::optional<float> Seconds(const std::string& text)
{
    float seconds = 0.0f;
    const auto [ptr, ec] = pv::FloatFromChars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be used up: "0.5s" stops at the "s" and is refused, as are "-1" and
    // infinity.
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0.0f)
        return std::nullopt;
    return seconds;
}
} // namespace

void AddTo(CLI::App& app, DesktopPluginSettings& settings)
{
    // Applies only to options added after it, so it has to come first.
    app.option_defaults()->group(kHeading);
    app.add_flag("--fail-sign-in", settings.failSignIn, "the game-service sign-in always fails");
    app.add_flag("--no-network", settings.noNetwork, "the network check always answers false");
    pv::CommandLine::AddValue(app, "--sign-in-delay", "SEC",
                              "seconds a game-service sign-in takes (default 0.8)",
                              [&settings](const std::string& text) -> std::optional<std::string>
                              {
                                  const std::optional<float> seconds = Seconds(text);
                                  // Returning a message refuses the value and leaves the delay
                                  // untouched.
                                  if (!seconds)
                                      return "--sign-in-delay takes seconds, not \"" + text + "\"";
                                  settings.signInDelaySeconds = *seconds;
                                  return std::nullopt;
                              });
    // A plain flag would set the field to true; this one has to clear it.
    app.add_flag_callback(
        "--no-opener", [&settings] { settings.launchOpener = false; }, "write shares without opening them");
}
} // namespace DesktopPluginFlags
