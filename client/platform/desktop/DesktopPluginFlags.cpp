/*
 * Picks the desktop plug-in's flags out of a command line in one pass, writing their values
 * straight into the settings. Arguments it does not know come back in their order for another
 * reader, while a missing value or a bad number becomes a message in problems.
 */
#include "client/platform/desktop/DesktopPluginFlags.h"

#include "engine/core/FloatChars.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace DesktopPluginFlags
{
std::vector<std::string> Apply(const std::vector<std::string>& args, DesktopPluginSettings& settings,
                               std::vector<std::string>& problems)
{
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string_view arg = args[i];
        // A flag with a value: "--name value" or "--name=value".
        const auto value = [&](std::string_view name) -> std::optional<std::string>
        {
            if (arg == name)
            {
                // Taking the next argument moves the loop's index on, so it is not read again as
                // an argument of its own: from "--data-dir", "out", "level" only "level" reaches
                // rest.
                if (i + 1 < args.size())
                    return args[++i];
                problems.push_back(std::string(name) + " needs a value");
                // An empty text, not nullopt, marks the flag as recognised, which keeps it out of
                // rest.
                return std::string();
            }
            // The '=' must follow the name directly: "--data-dirs=x" has an 's' there and stays
            // unknown.
            if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=')
                return std::string(arg.substr(name.size() + 1));
            return std::nullopt;
        };
        if (arg == "--fail-sign-in")
            settings.failSignIn = true;
        else if (arg == "--no-network")
            settings.noNetwork = true;
        else if (arg == "--no-opener")
            settings.launchOpener = false;
        else if (const auto dir = value("--data-dir"))
        {
            if (!dir->empty())
                settings.dataDir = *dir;
        }
        else if (const auto delay = value("--sign-in-delay"))
        {
            float seconds = 0.0f;
            const auto [ptr, ec] = pv::FloatFromChars(delay->data(), delay->data() + delay->size(), seconds);
            // The number must use up the whole text, so "1.5s" is refused because reading stops at
            // the 's'; negative, infinite and NaN values are refused too.
            if (ec != std::errc() || ptr != delay->data() + delay->size() || !std::isfinite(seconds) ||
                seconds < 0.0f)
                problems.push_back("--sign-in-delay takes seconds, not \"" + *delay + "\"");
            else
                settings.signInDelaySeconds = seconds;
        }
        else
            rest.push_back(args[i]);
    }
    return rest;
}

const char* Help()
{
    return "  --data-dir DIR          data folder (device id, alarms, achievements, shares)\n"
           "  --fail-sign-in          the game-service sign-in always fails\n"
           "  --no-network            the network check always answers false\n"
           "  --sign-in-delay SEC     seconds a game-service sign-in takes (default 0.8)\n"
           "  --no-opener             write shares without opening them\n";
}
} // namespace DesktopPluginFlags
