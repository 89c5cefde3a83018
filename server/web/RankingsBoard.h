#pragma once

#include "server/web/RankingsList.h"
#include "server/web/RankingsRow.h"

#include <optional>
#include <vector>

namespace pv::server
{

/// One list of one mode, ready to draw.
struct RankingsBoard
{
    int mode = 0; ///< 0 Challenge, 1 Time Attack
    RankingsList list = RankingsList::ThisWeek;
    std::vector<RankingsRow> rows;  ///< best first
    std::optional<RankingsRow> own; ///< the visitor's own place when it lies below the rows shown
};

} // namespace pv::server
