/*
 * Takes the --ads option out of the argument list and turns its mode into the fill setting,
 * leaving the other arguments in order. Apply walks the list once, while ModeWord moves the index
 * past a mode given as a separate argument. An unknown mode is noted as a problem and parsing goes
 * on.
 */
#include "client/platform/desktop/DesktopAdFlags.h"

#include <optional>
#include <string_view>

namespace DesktopAdFlags
{
namespace
{
constexpr std::string_view kFlag = "--ads";

/// The mode word of "--ads WORD" or "--ads=WORD" at args[i] (advancing i past a separate word), or nullopt
/// when args[i] is another argument.
std::optional<std::string> ModeWord(const std::vector<std::string>& args, std::size_t& i,
                                    std::vector<std::string>& problems)
{
    const std::string_view arg = args[i];
    if (arg == kFlag)
    {
        // The next argument is taken whatever it looks like: in --ads --help the mode word is
        // --help.
        if (i + 1 < args.size())
            return args[++i];
        problems.push_back("--ads needs a mode: fill, fail, slow or skip");
        // Empty rather than nullopt, so Apply knows the option was recognised and keeps it out of
        // rest.
        return std::string();
    }
    // Testing for the equals sign leaves an argument such as --adsize alone, while --ads=slow
    // gives slow.
    if (arg.starts_with(kFlag) && arg.size() > kFlag.size() && arg[kFlag.size()] == '=')
        return std::string(arg.substr(kFlag.size() + 1));
    return std::nullopt;
}
} // namespace

std::vector<std::string> Apply(const std::vector<std::string>& args, DesktopAdSettings& settings,
                               std::vector<std::string>& problems)
{
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::optional<std::string> word = ModeWord(args, i, problems);
        if (!word)
        {
            rest.push_back(args[i]);
            continue;
        }
        if (word->empty())
            continue;
        // The last valid mode wins: --ads fail --ads=slow ends as slow. An unknown word leaves the
        // setting as it was.
        if (const auto fill = DesktopAdFillFromName(*word))
            settings.fill = *fill;
        else
            problems.push_back("--ads takes fill, fail, slow or skip, not \"" + *word + "\"");
    }
    return rest;
}

const char* Help()
{
    return "  --ads MODE              placeholder ads: fill (default), fail (no fill), slow (long loads),\n"
           "                          skip (every video is skipped before its reward)\n";
}
} // namespace DesktopAdFlags
