#pragma once

#include <cstdint>
#include <string>

namespace pv::server
{

/// One row of a ranking list as the page shows it.
struct RankingsRow
{
    int rank = 0;             ///< place on the list, from 1
    std::int64_t userSeq = 0; ///< the player's user number
    std::int32_t score = 0;   ///< the player's best on the list
    std::string nick;         ///< empty while the player has chosen none
    std::string country;      ///< two-letter code of the last login; may be empty or anything at all
};

} // namespace pv::server
