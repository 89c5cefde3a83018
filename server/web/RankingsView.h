#pragma once

#include "server/web/RankingsBoard.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace pv::server
{

/// Everything one rankings page shows: this week of both modes on the overview, one board on a list page.
struct RankingsView
{
    bool overview = false;                           ///< the page of both modes
    int mode = 0;                                    ///< the mode of a list page
    RankingsList list = RankingsList::ThisWeek;      ///< the list of a list page
    std::vector<RankingsBoard> boards;               ///< what the page shows, in order
    std::int64_t me = 0;                             ///< the player whose row is highlighted (0: none)
    std::chrono::system_clock::time_point now;       ///< the server's moment of the page
    std::chrono::system_clock::time_point nextReset; ///< when this week's list starts anew
    bool playLink = false;                           ///< the server also serves the game: link to it
};

} // namespace pv::server
