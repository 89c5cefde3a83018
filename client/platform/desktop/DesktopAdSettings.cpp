/*
 * Turns a fill mode into its flag word and back through one table, so both directions agree.
 */
#include "client/platform/desktop/DesktopAdSettings.h"

#include <array>
#include <utility>

namespace
{
constexpr std::array<std::pair<DesktopAdFill, std::string_view>, 4> kNames = {{
    {DesktopAdFill::Fill, "fill"},
    {DesktopAdFill::Fail, "fail"},
    {DesktopAdFill::Slow, "slow"},
    {DesktopAdFill::Skip, "skip"},
}};
} // namespace

std::string_view DesktopAdFillName(DesktopAdFill fill)
{
    for (const auto& [value, name] : kNames)
        if (value == fill)
            return name;
    // Only a value missing from the table gets here.
    return "fill";
}

std::optional<DesktopAdFill> DesktopAdFillFromName(std::string_view name)
{
    for (const auto& [value, word] : kNames)
        if (word == name)
            return value;
    // Matching is exact: "Slow" ends here although "slow" is known.
    return std::nullopt;
}
