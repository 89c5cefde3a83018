#pragma once

#include <optional>
#include <string_view>

namespace pv::server
{

/// The three lists of a mode's rankings, as the page names them in its addresses.
enum class RankingsList
{
    ThisWeek,
    LastWeek,
    AllTime,
};

/// The address segment of a list ("this-week", "last-week", "all-time").
constexpr std::string_view RankingsListSlug(RankingsList list)
{
    switch (list)
    {
    case RankingsList::ThisWeek:
        return "this-week";
    case RankingsList::LastWeek:
        return "last-week";
    case RankingsList::AllTime:
        return "all-time";
    }
    return "this-week";
}

/// The list of an address segment; empty for any other text.
constexpr std::optional<RankingsList> RankingsListFromSlug(std::string_view slug)
{
    for (const RankingsList list : {RankingsList::ThisWeek, RankingsList::LastWeek, RankingsList::AllTime})
        if (RankingsListSlug(list) == slug)
            return list;
    return std::nullopt;
}

/// The address segment of a mode (0 "challenge", 1 "time-attack").
constexpr std::string_view RankingsModeSlug(int mode)
{
    return mode == 0 ? "challenge" : "time-attack";
}

/// The mode of an address segment; empty for any other text.
constexpr std::optional<int> RankingsModeFromSlug(std::string_view slug)
{
    if (slug == "challenge")
        return 0;
    if (slug == "time-attack")
        return 1;
    return std::nullopt;
}

} // namespace pv::server
